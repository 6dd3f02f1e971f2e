#include "scheduler/data_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "base/col_letters.h"
#include "base/id.h"
#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "functions/function_caches.h"
#include "graph/topo.h"
#include "mirror/cell_binding.h"

namespace scheduler {
namespace {

using Clock = std::chrono::steady_clock;
using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;

std::string sheet_text(SheetId id) { return fmt::format("{:016x}{:016x}", id.v.hi, id.v.lo); }

void reset_caches() {
  clear_subexpr_cache();
  functions::clear_function_caches();
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(ch));
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

constexpr std::string_view kErrorNames[] = {"Div0", "Na",    "Name", "Null",        "Num", "Ref",
                                            "Value", "Spill", "Calc", "GettingData", "Circ"};

struct ChainFormula {
  const formula::ASTNode* tree;
  CellId cell;
  SheetId sheet;
};

// Cells whose values a region overwrites, with what they showed and what
// their record held (an array formula shows its top-left element).
struct Saved {
  CellId cell;
  CellValue shown;
  CellValue record;
};

struct PointContext {
  std::uint32_t counter = 0;
  mirror::CellMirror& mirror;
  std::vector<std::vector<ChainFormula>> chain;
  CellId formula_cell;
  SheetId sheet;
  const formula::ASTNode* formula;
  Clock::time_point deadline;
};

CellValue evaluate_as(mirror::CellMirror& mirror, const formula::ASTNode& tree, CellId cell, SheetId sheet,
                      Clock::time_point deadline) {
  eval::MirrorContext context(eval::MirrorAccess{cell, sheet, &mirror});
  eval::EvalOptions options;
  options.deadline = deadline;
  auto r = eval::evaluate_sync(tree, context, options);
  return r ? std::move(*r) : CellValue::error(values::CellErrorKind::Calc);
}

CellValue evaluate_point(PointContext& ctx, const std::vector<std::pair<CellId, CellValue>>& overrides) {
  const std::uint32_t n = ++ctx.counter;
  if (n <= 3) {
    std::string list;
    for (const auto& [cell, value] : overrides) {
      if (!list.empty()) list += ", ";
      list += quoted(fmt::format("CellId({})={}", base::uuid_hyphenated(cell.v), cell_value_debug_text(value)));
    }
    std::fprintf(stderr, "[DT-EVAL] eval #%u, overrides: [%s]\n", n, list.c_str());
  }
  for (const auto& [cell, value] : overrides) ctx.mirror.set_value(cell, value);
  reset_caches();
  for (const auto& level : ctx.chain)
    for (const ChainFormula& f : level) {
      CellValue v = evaluate_as(ctx.mirror, *f.tree, f.cell, f.sheet, ctx.deadline);
      if (v.is_array()) {
        // Stored as a recalculation stores it: top-left shown, array in the record.
        const auto& a = v.as_array();
        ctx.mirror.set_value(f.cell, a.size() > 0 ? a.at(0, 0) : CellValue());
        ctx.mirror.set_record_value(f.cell, std::move(v));
      } else {
        ctx.mirror.set_value(f.cell, std::move(v));
      }
      reset_caches();
    }
  CellValue result = evaluate_as(ctx.mirror, *ctx.formula, ctx.formula_cell, ctx.sheet, ctx.deadline);
  if (n <= 3) std::fprintf(stderr, "[DT-EVAL] result=%s\n", cell_value_debug_text(result).c_str());
  return result;
}

const formula::ASTNode* formula_tree(const Scheduler& s, CellId cell) {
  auto it = s.formulas.find(cell);
  return it == s.formulas.end() ? nullptr : it->second.tree.get();
}

using Results = std::vector<std::pair<CellId, CellValue>>;
using Pos = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// A TABLE argument's (row, column): by place, or where the mirror has the cell.
Pos argument_position(const mirror::CellMirror& mirror, const formula::ASTNode& call, std::size_t index) {
  const auto& args = call.get_if<formula::node::Function>()->args;
  if (index >= args.size() || !args[index]) return std::nullopt;
  const auto* ref = args[index]->get_if<formula::node::CellReference>();
  if (!ref) return std::nullopt;
  if (const auto* p = std::get_if<formula::PositionalTarget>(&ref->ref.reference)) return std::pair{p->row, p->col};
  auto loc = mirror.locate(std::get<formula::ResolvedTarget>(ref->ref.reference).id);
  if (!loc) return std::nullopt;
  return std::pair{loc->row, loc->col};
}

void evaluate_region(Scheduler& s, mirror::CellMirror& mirror, const model::DataTableRegionDef& def,
                     Clock::time_point deadline, Results& out) {
  auto sheet_id = base::parse_uuid(def.sheet);
  if (!sheet_id) return;
  const SheetId sheet{*sheet_id};
  const std::uint32_t r0 = def.start_row, c0 = def.start_col, r1 = def.end_row, c1 = def.end_col;
  if (r0 == 0 || c0 == 0) return;

  const std::pair<std::uint32_t, std::uint32_t> candidates[] = {{r0 - 1, c0 - 1}, {r0 - 1, c0}, {r0, c0 - 1}};
  std::optional<CellId> formula_cell;
  const formula::ASTNode* tree = nullptr;
  for (auto [r, c] : candidates) {
    auto id = mirror.cell_id_at(sheet, r, c);
    if (!id) continue;
    const formula::ASTNode* t = formula_tree(s, *id);
    if (t && !is_table_call(*t)) {
      formula_cell = id;
      tree = t;
      break;
    }
  }
  if (!formula_cell) return;

  auto input_cell = [&](const std::optional<std::string>& ref) -> std::optional<CellId> {
    if (!ref) return std::nullopt;
    auto pos = parse_input_cell_ref(*ref);
    if (!pos) return std::nullopt;
    return mirror.cell_id_at(sheet, pos->first, pos->second);
  };
  const std::optional<CellId> row_input = input_cell(def.row_input_ref);
  const std::optional<CellId> col_input = input_cell(def.col_input_ref);
  if (!row_input && !col_input) return;

  auto value_at = [&](std::uint32_t r, std::uint32_t c) {
    const CellValue* v = mirror.value_at(sheet, r, c);
    return v ? *v : CellValue();
  };
  std::vector<CellValue> row_values, col_values;
  if (row_input)
    for (std::uint32_t r = r0; r <= r1 && r1 >= r0; ++r) row_values.push_back(value_at(r, c0 - 1));
  if (col_input)
    for (std::uint32_t c = c0; c <= c1 && c1 >= c0; ++c) col_values.push_back(value_at(r0 - 1, c));

  // Result cells; empty positions get identities through the engine's record.
  std::vector<std::vector<CellId>> grid;
  for (std::uint32_t r = r0; r <= r1 && r1 >= r0; ++r) {
    auto& row = grid.emplace_back();
    for (std::uint32_t c = c0; c <= c1 && c1 >= c0; ++c) {
      auto id = mirror::cell_id_at_or_create(mirror, sheet, r, c, *s.id_allocator, s.identity_record);
      if (!id) break;
      row.push_back(*id);
    }
  }

  std::vector<CellId> seeds;
  if (row_input) seeds.push_back(*row_input);
  if (col_input) seeds.push_back(*col_input);
  graph::LocateContext locate{mirror};
  graph::Closure closure = graph::dependents_closure(s.graph, seeds, locate);
  graph::FullTopoResult topo = graph::topo_levels_full(s.graph, closure.cells, locate);
  std::vector<std::vector<CellId>> levels = std::move(topo.levels);
  for (auto& l : topo.after_cycle_levels) levels.push_back(std::move(l));
  std::vector<CellId> cyclic;
  for (auto& l : topo.cycles) cyclic.insert(cyclic.end(), l.begin(), l.end());
  if (!cyclic.empty()) {
    auto key = [&](CellId c) {
      auto loc = mirror.locate(c);
      return loc ? std::optional(std::tuple(loc->sheet.v.hi, loc->sheet.v.lo, loc->row, loc->col)) : std::nullopt;
    };
    std::stable_sort(cyclic.begin(), cyclic.end(), [&](CellId a, CellId b) {
      auto ka = key(a), kb = key(b);
      if (ka && kb) return *ka < *kb;
      return ka.has_value() && !kb.has_value();
    });
    levels.push_back(std::move(cyclic));
  }
  PointContext ctx{0, mirror, {}, *formula_cell, sheet, tree, deadline};
  IdSet chain_cells;
  for (const auto& level : levels) {
    std::vector<ChainFormula> chain_level;
    for (CellId c : level) {
      if (std::ranges::find(seeds, c) != seeds.end()) continue;
      const formula::ASTNode* t = formula_tree(s, c);
      if (!t || is_table_call(*t)) continue;
      auto loc = mirror.locate(c);
      if (!loc) continue;
      chain_level.push_back({t, c, loc->sheet});
      chain_cells.insert(c);
    }
    if (!chain_level.empty()) ctx.chain.push_back(std::move(chain_level));
  }

  std::vector<Saved> saved;
  auto save = [&](CellId c) {
    const CellValue* rec = mirror.record_value(c);
    auto loc = mirror.locate(c);
    const CellValue* shown = loc ? mirror.value_in_sheet(loc->sheet, c) : nullptr;
    saved.push_back({c, shown ? *shown : (rec ? *rec : CellValue()), rec ? *rec : CellValue()});
  };
  for (const auto& level : ctx.chain)
    for (const ChainFormula& f : level) save(f.cell);
  for (CellId c : seeds) save(c);
  if (!chain_cells.contains(*formula_cell)) save(*formula_cell);

  // Every way out puts the saved values back, the deadline included.
  struct Restore {
    mirror::CellMirror& mirror;
    std::vector<Saved>& saved;
    ~Restore() {
      for (const Saved& v : saved) {
        mirror.set_value(v.cell, v.shown);
        if (v.record.is_array()) mirror.set_record_value(v.cell, v.record);
      }
      reset_caches();
    }
  } restore{mirror, saved};

  std::vector<std::vector<CellValue>> results;
  auto out_of_time = [&] { return Clock::now() >= deadline; };
  if (row_input && col_input) {
    for (const CellValue& a : row_values) {
      auto& row = results.emplace_back();
      for (const CellValue& b : col_values) {
        if (out_of_time()) return;
        std::vector<std::pair<CellId, CellValue>> ov;
        if (*row_input == *col_input) ov = {{*col_input, b}};
        else ov = {{*row_input, a}, {*col_input, b}};
        row.push_back(evaluate_point(ctx, ov));
      }
    }
  } else if (col_input) {
    auto& row = results.emplace_back();
    for (const CellValue& b : col_values) {
      if (out_of_time()) return;
      row.push_back(evaluate_point(ctx, {{*col_input, b}}));
    }
  } else {
    for (const CellValue& a : row_values) {
      if (out_of_time()) return;
      results.push_back({evaluate_point(ctx, {{*row_input, a}})});
    }
  }
  for (std::size_t i = 0; i < results.size() && i < grid.size(); ++i)
    for (std::size_t j = 0; j < results[i].size() && j < grid[i].size(); ++j)
      out.emplace_back(grid[i][j], std::move(results[i][j]));
}

}  // namespace

std::string cell_ref_to_a1(std::uint32_t row, std::uint32_t col) {
  return base::col_to_letter_string(col) + std::to_string(static_cast<std::uint64_t>(row) + 1);
}

bool is_table_call(const formula::ASTNode& root) {
  const auto* f = root.get_if<formula::node::Function>();
  if (!f) return false;
  std::string_view name = f->name.view();
  if (name.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "TABLE"[i]) return false;
  return true;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_input_cell_ref(std::string_view text) {
  std::string t;
  for (char ch : text)
    if (ch != '$') t += ch;
  std::size_t d = t.find_first_of("0123456789");
  if (d == std::string::npos || d == 0) return std::nullopt;
  std::uint64_t col = 0;
  for (std::size_t i = 0; i < d; ++i) {
    const char ch = t[i];
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return std::nullopt;
    col = col * 26 + static_cast<std::uint64_t>(std::toupper(static_cast<unsigned char>(ch)) - 'A' + 1);
    if (col > 0xFFFFFFFFull) return std::nullopt;
  }
  std::string_view rest = std::string_view(t).substr(d);
  std::uint32_t row = 0;
  auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), row);
  if (ec != std::errc() || p != rest.data() + rest.size() || row == 0) return std::nullopt;
  return std::pair{row - 1, static_cast<std::uint32_t>(col - 1)};
}

std::string cell_value_debug_text(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number: {
      double x = v.as_number();
      std::string n = fmt::format("{}", x);
      if (n.find_first_of(".eEni") == std::string::npos) n += ".0";
      return "Number(" + n + ")";
    }
    case values::ValueTag::Text: return "Text(" + quoted(v.text_view()) + ")";
    case values::ValueTag::Boolean: return v.as_boolean() ? "Boolean(true)" : "Boolean(false)";
    case values::ValueTag::Error: {
      const auto k = static_cast<std::size_t>(v.error_kind());
      std::string_view name = k < std::size(kErrorNames) ? kErrorNames[k] : "Value";
      std::string msg = v.has_error_message() ? "Some(" + quoted(v.error_message()) + ")" : "None";
      return fmt::format("Error({}, {})", name, msg);
    }
    case values::ValueTag::Array: {
      const auto& a = v.as_array();
      std::string data;
      for (const CellValue& e : a.data()) {
        if (!data.empty()) data += ", ";
        data += cell_value_debug_text(e);
      }
      return fmt::format("Array(CellArray {{ data: [{}], cols: {} }})", data, a.cols());
    }
    default: return "Null";
  }
}

std::vector<std::pair<CellId, CellValue>> evaluate_data_tables(Scheduler& s, mirror::CellMirror& mirror,
                                                               const IdSet& cells, Clock::time_point deadline) {
  Results out;
  if (s.data_table_active || cells.empty()) return out;
  s.data_table_active = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{s.data_table_active};

  std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, model::DataTableRegionDef> groups;
  std::set<std::tuple<SheetId, Pos, Pos>> inferred;
  for (CellId cell : cells) {
    const formula::ASTNode* t = formula_tree(s, cell);
    if (!t || !is_table_call(*t)) continue;
    auto loc = mirror.locate(cell);
    if (!loc) continue;
    const std::string text = sheet_text(loc->sheet);
    bool covered = false;
    for (const auto& def : mirror.data_table_regions()) {
      if (def.sheet != text || loc->row < def.start_row || loc->row > def.end_row || loc->col < def.start_col ||
          loc->col > def.end_col)
        continue;
      groups.try_emplace({def.sheet, def.start_row, def.start_col}, def);
      covered = true;
      break;
    }
    if (covered) continue;
    auto a = argument_position(mirror, *t, 0), b = argument_position(mirror, *t, 1);
    if (a || b) inferred.insert({loc->sheet, a, b});
  }
  // Uncovered TABLE cells with the same inputs form one region: the bounding
  // box of every such formula on the sheet, not only the recalculated ones.
  for (const auto& [sheet, a, b] : inferred) {
    std::optional<model::DataTableRegionDef> def;
    for (const auto& [cell, entry] : s.formulas) {
      if (!entry.tree || !is_table_call(*entry.tree)) continue;
      if (argument_position(mirror, *entry.tree, 0) != a || argument_position(mirror, *entry.tree, 1) != b) continue;
      auto loc = mirror.locate(cell);
      if (!loc || loc->sheet != sheet) continue;
      if (!def) {
        def.emplace();
        def->sheet = sheet_text(sheet);
        if (a) def->row_input_ref = cell_ref_to_a1(a->first, a->second);
        if (b) def->col_input_ref = cell_ref_to_a1(b->first, b->second);
        def->start_row = def->end_row = loc->row;
        def->start_col = def->end_col = loc->col;
      }
      def->start_row = std::min(def->start_row, loc->row);
      def->end_row = std::max(def->end_row, loc->row);
      def->start_col = std::min(def->start_col, loc->col);
      def->end_col = std::max(def->end_col, loc->col);
    }
    if (def) groups.try_emplace({def->sheet, def->start_row, def->start_col}, *def);
  }
  for (const auto& [key, def] : groups) {
    if (Clock::now() >= deadline) break;
    evaluate_region(s, mirror, def, deadline, out);
  }
  return out;
}

}  // namespace scheduler
