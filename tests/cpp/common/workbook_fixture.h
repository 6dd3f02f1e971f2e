// A small workbook built from cell texts, for evaluating formulas against a
// real CellMirror before the engine's construction exists:
//   Workbook wb({{"A1", "1"}, {"B1", "=A1*2"}});
//   wb.recalc();  wb.eval("=B1+1")  wb.value("B1")
// Texts starting with "=" are formulas, numbers are numbers, TRUE/FALSE are
// booleans, error texts are errors, "'x" is the text x, anything else text.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/col_letters.h"
#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "eval/override_context.h"
#include "formula/identity.h"
#include "functions/function_caches.h"
#include "formula/parser.h"
#include "mirror/cell_mirror.h"
#include "mirror/resolvers.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "values/compare.h"
#include "values/number_display.h"

namespace eval_test {

using base::CellId;
using base::SheetId;
using values::CellErrorKind;
using values::CellValue;

struct SheetCells {
  std::string name;
  std::vector<std::pair<std::string, std::string>> cells;
  // Seeds of the sheet's value extent (the mirror raises them as cells land).
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
};

struct Place {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

class Workbook {
 public:
  struct FormulaCell {
    CellId id;
    SheetId sheet;
    std::string text;
    formula::NodePtr tree;
  };

  explicit Workbook(std::vector<SheetCells> sheets) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const SheetId id(0x5EE7, i + 1);
      sheet_ids_.push_back(id);
      mirror_.insert_sheet(id, sheets[i].name, sheets[i].rows, sheets[i].cols);
    }
    for (std::size_t i = 0; i < sheets.size(); ++i)
      for (const auto& [ref, text] : sheets[i].cells) place(sheet_ids_[i], ref, text);
    for (FormulaCell& f : formulas_) f.tree = parse(f.text, f.sheet);
  }
  Workbook(std::initializer_list<std::pair<std::string, std::string>> cells)
      : Workbook(std::vector<SheetCells>{SheetCells{"Sheet1", {cells.begin(), cells.end()}}}) {}
  Workbook() : Workbook(std::vector<SheetCells>{SheetCells{"Sheet1", {}}}) {}

  mirror::CellMirror& mirror() { return mirror_; }
  SheetId sheet(std::size_t index = 0) const { return sheet_ids_.at(index); }
  const std::vector<FormulaCell>& formulas() const { return formulas_; }

  // "B3" on the first sheet or "Sheet2!B3".
  Place place_of(std::string_view ref) {
    SheetId s = sheet_ids_.at(0);
    if (auto bang = ref.find('!'); bang != std::string_view::npos) {
      auto id = mirror_.sheet_id_by_name(ref.substr(0, bang));
      EXPECT_TRUE(id.has_value()) << ref;
      s = id.value_or(s);
      ref = ref.substr(bang + 1);
    }
    std::size_t i = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) ++i;
    const auto col = base::letter_to_col(ref.substr(0, i));
    const std::uint32_t row = static_cast<std::uint32_t>(std::stoul(std::string(ref.substr(i))));
    return Place{s, row - 1, col.value_or(0)};
  }

  // Hides (or shows) a row, 1-based, of the sheet at `index`.
  void hide_row(std::uint32_t row, std::size_t index = 0, bool hidden = true) {
    mirror_.set_row_hidden(sheet_ids_.at(index), row - 1, hidden);
  }

  std::optional<CellId> cell_at(std::string_view ref) {
    Place p = place_of(ref);
    return mirror_.cell_id_at(p.sheet, p.row, p.col);
  }

  formula::NodePtr parse(std::string_view text, SheetId sheet) {
    mirror::MirrorReferenceResolver resolver(mirror_, sheet);
    auto parsed = formula::parse_formula(text, &resolver);
    EXPECT_TRUE(parsed.has_value()) << text;
    if (!parsed) return formula::make_node(formula::node::Error{CellErrorKind::Value});
    return std::move(parsed->root);
  }

  // Evaluation as the formula of the cell at `at` (none: the first sheet, no cell).
  eval::MirrorAccess access_at(std::string_view at) {
    eval::MirrorAccess access{CellId(), sheet_ids_.at(0), &mirror_};
    if (!at.empty()) {
      Place p = place_of(at);
      access.sheet = p.sheet;
      access.cell = mirror_.cell_id_at(p.sheet, p.row, p.col).value_or(CellId());
    }
    return access;
  }

  // Evaluates as the formula of the cell at `at` (none: the first sheet, no cell).
  eval::ValueResult eval(std::string_view text, std::string_view at = {}, eval::EvalOptions options = {}) {
    const eval::MirrorAccess access = access_at(at);
    formula::NodePtr tree = parse(text, access.sheet);
    next_run();
    eval::MirrorContext context(access);
    return eval::evaluate_sync(*tree, context, options);
  }

  // The value, or the failure's text.
  CellValue value_of(std::string_view text, std::string_view at = {}) {
    auto r = eval(text, at);
    if (!r) return CellValue::text("failure: " + r.error().text());
    return *r;
  }

  // The registered formulas, for what-if evaluation.
  class Formulas final : public eval::FormulaSource {
   public:
    explicit Formulas(const Workbook& wb) : wb_(wb) {}
    const formula::ASTNode* formula_of(CellId cell) const override {
      for (const FormulaCell& f : wb_.formulas_)
        if (f.id == cell) return f.tree.get();
      return nullptr;
    }

   private:
    const Workbook& wb_;
  };

  // Evaluates under what-if values: {"A1", "5"} overrides the cell at A1.
  CellValue what_if(std::string_view text, std::vector<std::pair<std::string, std::string>> overrides,
                    std::string_view at = {}) {
    eval::OverrideMap map;
    for (const auto& [ref, literal_text] : overrides) {
      auto id = cell_at(ref);
      EXPECT_TRUE(id.has_value()) << ref;
      if (id) map.insert_or_assign(*id, literal(literal_text));
    }
    const eval::MirrorAccess access = access_at(at);
    formula::NodePtr tree = parse(text, access.sheet);
    Formulas formulas(*this);
    eval::WhatIfState state;
    eval::OverrideContext context(access, map, formulas, state);
    auto r = eval::evaluate_sync(*tree, context);
    if (!r) return CellValue::text("failure: " + r.error().text());
    return *r;
  }

  CellValue value(std::string_view ref) {
    Place p = place_of(ref);
    const CellValue* v = mirror_.value_at(p.sheet, p.row, p.col);
    return v ? *v : CellValue();
  }

  // A result as the recalculation stores it: an array's top-left element in
  // the anchor's slot, the whole array in its record, the rest spilled.
  void write_result(const FormulaCell& f, CellValue v) {
    if (!v.is_array()) {
      mirror_.set_value(f.id, std::move(v));
      return;
    }
    const values::CellArray& a = v.as_array();
    const CellValue* top_left = mirror::top_left_or_self(v);
    mirror_.set_value(f.id, top_left ? *top_left : CellValue());
    mirror_.set_record_value(f.id, v);
    if (auto pos = mirror_.position_of(f.id); pos && a.rows() > 0) {
      mirror_.write_spill_array(f.sheet, pos->row, pos->col, v);
      mirror_.projections().insert_projection(f.id, f.sheet, pos->row, pos->col, a.rows(), a.cols());
    }
  }

  // Evaluates every formula cell in passes until nothing changes (a stand-in
  // for the recalculation, enough for acyclic test workbooks).
  void recalc() {
    for (std::size_t pass = 0; pass <= formulas_.size(); ++pass) {
      bool changed = false;
      // Each pass is a run of its own: cached arrays never outlive the values they came from.
      next_run();
      for (const FormulaCell& f : formulas_) {
        eval::MirrorContext context(eval::MirrorAccess{f.id, f.sheet, &mirror_});
        auto r = eval::evaluate_sync(*f.tree, context);
        CellValue v = r ? *r : CellValue::error(CellErrorKind::Calc);
        const CellValue* old = mirror_.record_value(f.id);
        if (old && old->tag() == v.tag() && values::values_equal(*old, v)) continue;
        write_result(f, std::move(v));
        changed = true;
      }
      if (!changed) return;
    }
  }

 private:
  void place(SheetId sheet, const std::string& ref, const std::string& text) {
    Place p = place_of(ref);
    const CellId id(0xCE11, ++next_cell_);
    if (!text.empty() && text[0] == '=') {
      auto f = std::make_shared<formula::IdentityFormula>();
      f->template_text = text.substr(1);
      mirror_.write_cell(sheet, id, p.row, p.col, CellValue(), f);
      formulas_.push_back(FormulaCell{id, sheet, text, nullptr});
      return;
    }
    mirror_.write_cell(sheet, id, p.row, p.col, literal(text), nullptr);
  }


 public:
  static CellValue literal(const std::string& text) {
    if (text.empty()) return CellValue();
    if (text[0] == '\'') return CellValue::text(text.substr(1));
    if (text == "TRUE" || text == "FALSE") return CellValue::boolean(text == "TRUE");
    if (auto kind = values::error_kind_from_text(text)) return CellValue::error(*kind);
    if (auto n = values::parse_number_text(text)) return CellValue::number(*n);
    return CellValue::text(text);
  }

 private:
  void next_run() { functions::enter_cache_run({engine_id_, ++run_}); }

  mirror::CellMirror mirror_;
  std::uint64_t engine_id_ = functions::new_cache_engine_id();
  std::uint64_t run_ = 0;
  std::vector<SheetId> sheet_ids_;
  std::vector<FormulaCell> formulas_;
  std::uint64_t next_cell_ = 0;
};

// A value in a comparable form: numbers by their display, texts quoted,
// errors by their text, Null as <null>, arrays as {a,b;c,d}.
inline std::string show(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number: return values::format_number_display(v.as_number());
    case values::ValueTag::Text: return "\"" + std::string(v.text_view()) + "\"";
    case values::ValueTag::Boolean: return v.as_boolean() ? "TRUE" : "FALSE";
    case values::ValueTag::Error: return std::string(values::error_text(v.error_kind()));
    case values::ValueTag::Null: return "<null>";
    case values::ValueTag::Array: {
      const auto& a = v.as_array();
      std::string out = "{";
      for (std::uint32_t r = 0; r < a.rows(); ++r) {
        if (r) out += ";";
        for (std::uint32_t c = 0; c < a.cols(); ++c) {
          if (c) out += ",";
          out += show(a.at(r, c));
        }
      }
      return out + "}";
    }
  }
  return "?";
}

// A Workbook whose formulas are registered with a real Scheduler and
// recalculated by it:
//   RecalcBook book({{"A1", "1"}, {"B1", "=A1*2"}});   // full recalculation
//   auto report = book.set("A1", "5");                 // input + incremental
class RecalcBook {
 public:
  explicit RecalcBook(std::vector<SheetCells> sheets) : wb_(std::move(sheets)) { register_all(); }
  RecalcBook(std::initializer_list<std::pair<std::string, std::string>> cells) : wb_(cells) { register_all(); }

  Workbook& workbook() { return wb_; }
  mirror::CellMirror& mirror() { return wb_.mirror(); }
  scheduler::Scheduler& sched() { return sched_; }
  const scheduler::RecalcResult& first() const { return first_; }
  CellValue value(std::string_view ref) { return wb_.value(ref); }
  CellId id(std::string_view ref) {
    auto cell = cell_or_create(ref);
    return cell;
  }

  // A cell input as the edit service hands it over: "=..." is a formula,
  // anything else the typed literal of Workbook::literal.
  std::vector<CellId> input(std::string_view ref, const std::string& text) {
    Place p = wb_.place_of(ref);
    const CellId cell = cell_or_create(ref);
    scheduler::CellInput in;
    if (!text.empty() && text[0] == '=') in.formula = text;
    else in.value = Workbook::literal(text);
    return scheduler::register_cell_input(sched_, mirror(), p.sheet, cell, p.row, p.col, in);
  }

  // Input then the incremental recalculation of the cell and what it displaced.
  scheduler::RecalcResult set(std::string_view ref, const std::string& text) {
    std::vector<CellId> cells{cell_or_create(ref)};
    for (CellId extra : input(ref, text)) cells.push_back(extra);
    auto r = scheduler::recalc_incremental(sched_, mirror(), cells);
    EXPECT_TRUE(r.has_value());
    return r ? std::move(*r) : scheduler::RecalcResult{};
  }

  scheduler::RecalcResult full() {
    auto r = scheduler::recalc_full(sched_, mirror());
    EXPECT_TRUE(r.has_value());
    return r ? std::move(*r) : scheduler::RecalcResult{};
  }

  std::string hex(std::string_view ref) { return base::id_hex(cell_or_create(ref)); }

 private:
  CellId cell_or_create(std::string_view ref) {
    Place p = wb_.place_of(ref);
    if (auto id = mirror().cell_id_at(p.sheet, p.row, p.col)) return *id;
    auto made = mirror::cell_id_at_or_create(mirror(), p.sheet, p.row, p.col, *sched_.id_allocator, nullptr);
    EXPECT_TRUE(made.has_value());
    return made.value_or(CellId());
  }
  void register_all() {
    for (const auto& f : wb_.formulas()) scheduler::register_cell_formula(sched_, mirror(), f.id, f.sheet, f.text, true);
    first_ = full();
  }

  Workbook wb_;
  scheduler::Scheduler sched_;
  scheduler::RecalcResult first_;
};

}  // namespace eval_test
