#include <algorithm>
#include <cmath>
#include <optional>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "eval/internal/handlers.h"
#include "eval/reference.h"
#include "eval/subtotal.h"
#include "eval/support.h"
#include "formula/identity.h"
#include "values/coerce.h"

namespace eval {

namespace n = formula::node;
using formula::NodeKind;

bool is_nested_subtotal_formula(std::string_view text) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = base::trim_white_space(text);
  auto starts_with = [text](std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[i]) return false;
    }
    return true;
  };
  return starts_with("SUBTOTAL(") || starts_with("AGGREGATE(");
}

bool is_nested_subtotal_cell(const mirror::CellMirror& mirror, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto cell = mirror.cell_id_at(sheet, row, col);
  if (!cell) return false;
  const formula::IdentityFormula* f = mirror.formula_of(*cell);
  return f && is_nested_subtotal_formula(f->template_text);
}

namespace {

// The nested test with the column slot's hint first: a slot that is free or
// a plain constant holds no formula, and past a column's slots there is no
// cell unless the sheet placed some without one.
bool nested_in_sheet(const mirror::CellMirror& mirror, const mirror::SheetMirror& sm, std::uint32_t row,
                     std::uint32_t col) {
  const mirror::ColumnVec* cv = sm.column(col);
  if (cv && row < cv->kinds.size()) {
    if (cv->kinds[row] != mirror::SlotKind::Record) return false;
  } else if (!sm.unslotted_cells) {
    return false;
  }
  return is_nested_subtotal_cell(mirror, sm.id, row, col);
}

// A range, also inside parentheses or behind a sheet prefix.
bool is_range_node(const ASTNode& node) {
  if (node.is<n::Paren>()) return is_range_node(*node.as<n::Paren>().inner);
  if (node.is<n::SheetRef>()) return is_range_node(*node.as<n::SheetRef>().inner);
  return node.is<n::Range>();
}

// A range read gives an array; a lone #CALC! from one is a read past the cap.
bool range_over_cap(const ASTNode& node, const CellValue& v) {
  return v.is_error() && v.error_kind() == CellErrorKind::Calc && is_range_node(node);
}

void push_value_flattened(const CellValue& v, std::vector<CellValue>& out) {
  if (!v.is_array()) {
    out.push_back(v);
    return;
  }
  const auto& data = v.as_array().data();
  out.insert(out.end(), data.begin(), data.end());
}

class SubtotalCollector {
 public:
  SubtotalCollector(Evaluator& ev, bool ignore_hidden_rows) : ev_(ev), ignore_hidden_(ignore_hidden_rows) {}

  std::expected<void, ComputeError> argument(const ASTNode& node) {
    if (auto counted = ev_.count_operation(); !counted) return counted;
    switch (node.kind()) {
      case NodeKind::SheetRef: {
        const auto& s = node.as<n::SheetRef>();
        // A sheet-qualified name is evaluated like any name.
        if (s.inner->is<n::Identifier>()) break;
        return argument(*s.inner);
      }
      case NodeKind::Range: {
        const formula::RangeRef& r = node.as<n::Range>().range;
        range(r);
        return {};
      }
      case NodeKind::CellReference: {
        const CellRefTarget& target = node.as<n::CellReference>().ref.reference;
        // A name that LET or a lambda bound under a cell's text is a value.
        if (!ev_.scopes().empty() && ev_.scopes().lookup_reference(reference_text(target))) break;
        cell(target);
        return {};
      }
      case NodeKind::StructuredRef:
        table(node.as<n::StructuredRef>().ref);
        return {};
      default:
        break;
    }
    ValueResult v = ev_.eval_value(node);
    if (!v) return std::unexpected(std::move(v.error()));
    if (range_over_cap(node, *v)) out_.over_cap = true;
    push_value_flattened(*v, out_.values);
    return {};
  }

  SubtotalValues take() { return std::move(out_); }
  bool over_cap() const { return out_.over_cap; }

 private:
  // Counts cells to visit against the cap; false once past it.
  bool admit(std::uint64_t cells) {
    visited_ += cells;
    if (visited_ > kMaxRangeCells) out_.over_cap = true;
    return !out_.over_cap;
  }

  bool skip_row(const mirror::SheetMirror& sm, std::uint32_t row) const {
    return ignore_hidden_ && !sm.hidden_rows.empty() && sm.hidden_rows.contains(row);
  }

  CellValue read(SheetId sheet, std::uint32_t row, std::uint32_t col) {
    return ev_.context().cell_value(formula::PositionalTarget{sheet, row, col});
  }

  void range(const formula::RangeRef& r) {
    auto rect = range_rect(ev_.context().access(), r.start, r.end, r.range_type);
    if (!rect) {
      out_.values.push_back(CellValue::error(rect.error()));
      return;
    }
    const mirror::CellMirror& m = ev_.mirror();
    const mirror::SheetMirror* sm = m.sheet(rect->sheet);
    // Every cell of an unknown sheet reads as empty, which no summary sees.
    if (!sm) return;
    // Past both extents no position holds a cell or a value, and the empty
    // values there change no summary: a whole column costs its stored part.
    const std::uint32_t rows = std::max(sm->value_rows, sm->cell_rows);
    const std::uint32_t cols = std::max(sm->value_cols, sm->cell_cols);
    if (rect->first_row >= rows || rect->first_col >= cols) return;
    const std::uint32_t last_row = std::min(rect->last_row, rows - 1);
    const std::uint32_t last_col = std::min(rect->last_col, cols - 1);
    if (!admit((std::uint64_t{last_row} - rect->first_row + 1) * (std::uint64_t{last_col} - rect->first_col + 1)))
      return;
    // Every placed cell has a slot (unless the sheet says otherwise), so rows
    // past the longest column of the rectangle hold only empty places.
    std::uint32_t walk_rows = last_row;
    if (!sm->unslotted_cells) {
      std::uint64_t slots = 0;
      for (std::uint64_t col = rect->first_col; col <= last_col; ++col)
        if (const mirror::ColumnVec* cv = sm->column(static_cast<std::uint32_t>(col)))
          slots = std::max<std::uint64_t>(slots, cv->values.size());
      if (slots <= rect->first_row) return;
      walk_rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(last_row, slots - 1));
    }
    for (std::uint64_t row = rect->first_row; row <= walk_rows; ++row) {
      const auto r32 = static_cast<std::uint32_t>(row);
      if (skip_row(*sm, r32)) continue;
      for (std::uint64_t col = rect->first_col; col <= last_col; ++col) {
        const auto c32 = static_cast<std::uint32_t>(col);
        if (nested_in_sheet(m, *sm, r32, c32)) continue;
        out_.values.push_back(read(sm->id, r32, c32));
      }
    }
  }

  void cell(const CellRefTarget& target) {
    const mirror::CellMirror& m = ev_.mirror();
    std::optional<Position> pos;
    if (const auto* resolved = std::get_if<formula::ResolvedTarget>(&target)) {
      if (auto loc = m.locate(resolved->id)) pos = Position{loc->sheet, loc->row, loc->col};
    } else {
      pos = ev_.context().access().resolve_target(target);
    }
    if (pos) {
      if (is_nested_subtotal_cell(m, pos->sheet, pos->row, pos->col)) return;
      if (ignore_hidden_ && m.row_hidden(pos->sheet, pos->row)) return;
    }
    out_.values.push_back(ev_.context().cell_value(target));
  }

  void table(const formula::StructuredRef& ref) {
    auto area = resolve_structured_reference(ev_.context().access(), ref);
    if (!area) {
      out_.values.push_back(CellValue::error(CellErrorKind::Ref));
      return;
    }
    const SheetId sheet = area->table->sheet;
    for (const ::table::StructuredRefSpan& span : area->spans) {
      if (!admit((std::uint64_t{span.last_row} - span.first_row + 1) * span.columns.size())) return;
      for (std::uint64_t row = span.first_row; row <= span.last_row; ++row)
        for (std::uint32_t c : span.columns) out_.values.push_back(read(sheet, static_cast<std::uint32_t>(row), c));
    }
  }

  Evaluator& ev_;
  bool ignore_hidden_;
  std::uint64_t visited_ = 0;
  SubtotalValues out_;
};

// A numeric argument (function number, options, k): the number, or the
// error value to answer with. `refused` is the answer to a value that reads
// as no number; none keeps the conversion's own kind.
struct NumberArg {
  double number = 0;
  std::optional<CellValue> answer;
};

std::expected<NumberArg, ComputeError> number_argument(Evaluator& ev, const ASTNode& node,
                                                       std::optional<CellErrorKind> refused) {
  ValueResult v = ev.eval_value(node);
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->is_error()) return NumberArg{0, internal::kind_error(*v)};
  auto x = values::coerce_to_number(*v);
  if (!x) return NumberArg{0, CellValue::error(refused.value_or(x.error()))};
  return NumberArg{*x, std::nullopt};
}

}  // namespace

std::expected<SubtotalValues, ComputeError> collect_subtotal_values(Evaluator& ev,
                                                                    std::span<const formula::NodePtr> args,
                                                                    bool ignore_hidden_rows) {
  SubtotalCollector collector(ev, ignore_hidden_rows);
  for (const formula::NodePtr& arg : args) {
    if (auto r = collector.argument(*arg); !r) return std::unexpected(std::move(r.error()));
    if (collector.over_cap()) break;
  }
  return collector.take();
}

CellValue aggregate_order_statistic(std::uint8_t index, std::span<const CellValue> values, double k) {
  if (std::none_of(values.begin(), values.end(), [](const CellValue& v) { return v.is_number(); }))
    return CellValue::error(CellErrorKind::Num);
  // The registered functions truncate LARGE's and SMALL's k themselves; the
  // quartile is truncated before their range check.
  switch (index) {
    case 13: return registered_over_numbers("LARGE", values, k);
    case 14: return registered_over_numbers("SMALL", values, k);
    case 15: return registered_over_numbers("PERCENTILE.INC", values, k);
    case 16: return registered_over_numbers("QUARTILE.INC", values, std::trunc(k));
    case 17: return registered_over_numbers("PERCENTILE.EXC", values, k);
    case 18: return registered_over_numbers("QUARTILE.EXC", values, std::trunc(k));
    default: return CellValue::error(CellErrorKind::Value);
  }
}

namespace internal {

ValueResult fn_subtotal(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() < 2) return CellValue::error(CellErrorKind::Value);
  auto number = number_argument(ev, *args[0], CellErrorKind::Value);
  if (!number) return std::unexpected(std::move(number.error()));
  if (number->answer) return std::move(*number->answer);
  const auto fn = base::saturating_cast<std::int64_t>(number->number);
  const bool ignore_hidden = fn >= 101 && fn <= 111;
  const std::int64_t index = ignore_hidden ? fn - 101 : fn - 1;
  if (index < 0 || index > static_cast<std::int64_t>(SubtotalKind::VarP)) return CellValue::error(CellErrorKind::Value);
  auto collected = collect_subtotal_values(ev, std::span(args).subspan(1), ignore_hidden);
  if (!collected) return std::unexpected(std::move(collected.error()));
  if (collected->over_cap) return CellValue::error(CellErrorKind::Calc);
  return subtotal_kernel(static_cast<std::uint8_t>(index), collected->values);
}

ValueResult fn_aggregate(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() < 3) return CellValue::error(CellErrorKind::Value);
  auto number = number_argument(ev, *args[0], CellErrorKind::Value);
  if (!number) return std::unexpected(std::move(number.error()));
  if (number->answer) return std::move(*number->answer);
  const auto fn = base::saturating_cast<std::int64_t>(number->number);
  if (fn < 1 || fn > 19) return CellValue::error(CellErrorKind::Value);

  auto options = number_argument(ev, *args[1], std::nullopt);
  if (!options) return std::unexpected(std::move(options.error()));
  if (options->answer) return std::move(*options->answer);
  const auto o = base::saturating_cast<std::int64_t>(options->number);
  const bool ignore_hidden = o == 1 || o == 3 || o == 5 || o == 7;
  const bool ignore_errors = o == 2 || o == 3 || o == 6 || o == 7;
  const bool cell_by_cell = o > 3;

  std::span<const formula::NodePtr> refs = std::span(args).subspan(2);
  double k = 0;
  const bool takes_k = fn >= 14;
  if (takes_k) {
    if (args.size() < 4) return CellValue::error(CellErrorKind::Value);
    auto kv = number_argument(ev, *args.back(), std::nullopt);
    if (!kv) return std::unexpected(std::move(kv.error()));
    if (kv->answer) return std::move(*kv->answer);
    k = kv->number;
    refs = refs.first(refs.size() - 1);
  }

  std::vector<CellValue> values;
  if (cell_by_cell) {
    auto collected = collect_subtotal_values(ev, refs, ignore_hidden);
    if (!collected) return std::unexpected(std::move(collected.error()));
    if (collected->over_cap) return CellValue::error(CellErrorKind::Calc);
    values = std::move(collected->values);
  } else {
    for (const formula::NodePtr& arg : refs) {
      ValueResult v = ev.eval_value(*arg);
      if (!v) return std::unexpected(std::move(v.error()));
      // A range too large to read answers #CALC!, also where errors are dropped.
      if (range_over_cap(*arg, *v)) return CellValue::error(CellErrorKind::Calc);
      push_value_flattened(*v, values);
    }
  }

  if (ignore_errors) {
    std::erase_if(values, [](const CellValue& v) { return v.is_error(); });
  } else {
    auto err = std::find_if(values.begin(), values.end(), [](const CellValue& v) { return v.is_error(); });
    if (err != values.end()) return kind_error(*err);
  }
  const auto index = static_cast<std::uint8_t>(fn - 1);
  if (takes_k) return aggregate_order_statistic(index, values, k);
  return subtotal_kernel(index, values);
}

}  // namespace internal

}  // namespace eval
