#include "eval/aggregates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "values/compensated_sum.h"
#include "eval/dense_aggregate.h"
#include "eval/internal/handlers.h"
#include "eval/lookup_primitives.h"
#include "eval/operators.h"

namespace eval {

namespace n = formula::node;

namespace {

// The number an item contributes to SUM, AVERAGE, MIN and MAX, if any.
std::optional<double> numeric_item(const AggregateItem& item, bool null_counts) {
  const CellValue& v = item.value;
  if (v.is_number()) return v.as_number();
  if (item.direct && v.is_boolean()) return v.as_boolean() ? 1.0 : 0.0;
  if (item.direct && null_counts && v.is_null()) return 0.0;
  return std::nullopt;
}

bool is_blank(const CellValue& v) { return v.is_null() || (v.is_text() && v.text_view().empty()); }

// The one range of a single-range argument: the node inside at most one
// parenthesis or sheet prefix, located; none when the fast path cannot take it.
struct LocatedRange {
  SheetId sheet;
  std::uint32_t first_row, last_row, col;
};
std::optional<LocatedRange> single_column_range(Evaluator& ev, const ASTNode& arg) {
  const ASTNode* node = &arg;
  if (const auto* p = node->get_if<n::Paren>()) node = p->inner.get();
  else if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  const auto* range = node->get_if<n::Range>();
  if (!range) return std::nullopt;
  const MirrorAccess& access = ev.context().access();
  auto a = access.resolve_target(range->range.start);
  auto b = access.resolve_target(range->range.end);
  if (!a || !b || a->sheet != b->sheet || a->col != b->col) return std::nullopt;
  std::uint32_t first = std::min(a->row, b->row), last = std::max(a->row, b->row);
  if (range->range.range_type == formula::RangeType::ColumnRange) {
    first = 0;
    last = std::numeric_limits<std::uint32_t>::max();
  } else if (range->range.range_type == formula::RangeType::RowRange) {
    return std::nullopt;
  }
  return LocatedRange{a->sheet, first, last, a->col};
}

// A range node (through parentheses and sheet prefixes): its value is an
// array unless the read itself failed.
bool reads_range(const ASTNode& node) {
  const ASTNode* n = &node;
  while (true) {
    if (const auto* p = n->get_if<n::Paren>()) n = p->inner.get();
    else if (const auto* s = n->get_if<n::SheetRef>()) n = s->inner.get();
    else break;
  }
  return n->is<n::Range>();
}

// A range too large to materialise, read over the values its sheet holds, in
// the row-major order of a materialised read: the empty places between them
// change no aggregate, and COUNTBLANK adds them as `blanks`. False when the
// values held are themselves past the cap.
bool append_stored_part(Evaluator& ev, const ASTNode& arg, std::vector<AggregateItem>& items, double& blanks) {
  const mirror::CellMirror* m = ev.context().direct_mirror();
  if (!m) return false;
  auto rect = lookup::resolve_range_rect(arg, ev.context());
  if (!rect) return false;
  const double area = (double(rect->last_row) - rect->first_row + 1) * (double(rect->last_col) - rect->first_col + 1);
  const mirror::SheetMirror* sm = m->sheet(rect->sheet);
  struct Held {
    std::uint32_t row, col;
    const CellValue* value;
  };
  std::vector<Held> held;
  if (sm) {
    for (std::uint64_t c = rect->first_col; c <= rect->last_col && c < sm->columns.size(); ++c) {
      const mirror::ColumnVec* cv = sm->column(static_cast<std::uint32_t>(c));
      if (!cv) continue;
      const std::size_t end = std::min<std::size_t>(cv->values.size(), rect->last_row + std::size_t{1});
      for (std::size_t r = rect->first_row; r < end; ++r) {
        if (cv->values[r].is_null()) continue;
        if (held.size() == kMaxRangeCells) return false;
        held.push_back({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), &cv->values[r]});
      }
    }
  }
  std::ranges::sort(held, [](const Held& a, const Held& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  for (const Held& h : held) items.push_back({*h.value, false});
  blanks += area - static_cast<double>(held.size());
  return true;
}

}  // namespace

bool is_reference_argument(const ASTNode& node) {
  const ASTNode* n = &node;
  while (true) {
    if (const auto* p = n->get_if<n::Paren>()) n = p->inner.get();
    else if (const auto* s = n->get_if<n::SheetRef>()) n = s->inner.get();
    else break;
  }
  switch (n->kind()) {
    case formula::NodeKind::CellReference:
    case formula::NodeKind::Range:
    case formula::NodeKind::StructuredRef:
    case formula::NodeKind::Identifier:
      return true;
    default:
      return false;
  }
}

CellValue fold_aggregate(AggregateKind kind, std::span<const AggregateItem> items) {
  switch (kind) {
    case AggregateKind::Count: {
      double count = 0;
      for (const AggregateItem& i : items) count += i.value.is_number() ? 1 : 0;
      return CellValue::number(count);
    }
    case AggregateKind::CountA: {
      double count = 0;
      for (const AggregateItem& i : items) count += i.value.is_null() ? 0 : 1;
      return CellValue::number(count);
    }
    case AggregateKind::CountBlank: {
      double count = 0;
      for (const AggregateItem& i : items) count += is_blank(i.value) ? 1 : 0;
      return CellValue::number(count);
    }
    default:
      break;
  }
  const bool null_counts = kind != AggregateKind::Sum;
  values::KahanSum sum;
  double best = 0;
  std::size_t taken = 0;
  for (const AggregateItem& item : items) {
    if (item.value.is_error()) return CellValue::error(item.value.error_kind());
    auto x = numeric_item(item, null_counts);
    if (!x) continue;
    if (kind == AggregateKind::Min) best = taken == 0 ? *x : std::min(best, *x);
    else if (kind == AggregateKind::Max) best = taken == 0 ? *x : std::max(best, *x);
    else sum.add(*x);
    ++taken;
  }
  switch (kind) {
    case AggregateKind::Average:
      if (taken == 0) return CellValue::error(CellErrorKind::Div0);
      return finish_number(sum.s / static_cast<double>(taken));
    case AggregateKind::Min:
    case AggregateKind::Max:
      return finish_number(best);
    default:
      return finish_number(sum.s);
  }
}

ValueResult aggregate_arguments(Evaluator& ev, const NodeList& args, AggregateKind kind) {
  // Column read: one single-column range straight from the mirror's column,
  // cut to the sheet's rows like every range read.
  if (args.size() == 1 && ev.context().direct_mirror()) {
    if (auto dense = dense_range_aggregate(ev, *args[0], kind)) return std::move(*dense);
    if (auto r = single_column_range(ev, *args[0])) {
      if (auto slice = ev.context().direct_mirror()->column_slice(r->sheet, r->col)) {
        if (auto counted = ev.count_operation(); !counted) return std::unexpected(std::move(counted.error()));
        std::vector<AggregateItem> items;
        if (r->first_row < slice->size()) {
          const std::uint32_t last = std::min(r->last_row, slice->size() - 1);
          items.reserve(std::size_t{last - r->first_row} + 1);
          for (std::uint64_t row = r->first_row; row <= last; ++row)
            items.push_back({(*slice)[static_cast<std::uint32_t>(row)], false});
        }
        return fold_aggregate(kind, items);
      }
    }
  }
  std::vector<AggregateItem> items;
  double blanks = 0;  // empty places of ranges read by their stored part
  for (const auto& arg : args) {
    const bool direct = !is_reference_argument(*arg);
    ValueResult v = ev.eval_value(*arg);
    if (!v) return std::unexpected(std::move(v.error()));
    // A range too large to read is read by its stored part; past the cap even
    // there it ends every aggregate, the counting ones too.
    if (v->is_error() && v->error_kind() == CellErrorKind::Calc && reads_range(*arg)) {
      if (append_stored_part(ev, *arg, items, blanks)) continue;
      return std::move(*v);
    }
    if (v->is_array()) {
      const auto& data = v->as_array().data();
      items.reserve(items.size() + data.size());
      // Only a scalar argument is direct: the Booleans and texts inside an
      // array (a constant or a function's result, such as IF's FALSE) are
      // passed over like those of a range.
      for (const CellValue& e : data) items.push_back({e, false});
    } else {
      items.push_back({std::move(*v), direct});
    }
  }
  CellValue out = fold_aggregate(kind, items);
  if (kind == AggregateKind::CountBlank && blanks > 0) return CellValue::number(out.as_number() + blanks);
  return out;
}

std::expected<std::vector<CellValue>, ComputeError> collect_argument_values(Evaluator& ev, const NodeList& args) {
  std::vector<CellValue> out;
  for (const auto& arg : args) {
    ValueResult v = ev.eval_value(*arg);
    if (!v) return std::unexpected(std::move(v.error()));
    if (v->is_array()) {
      const auto& data = v->as_array().data();
      out.insert(out.end(), data.begin(), data.end());
    } else {
      out.push_back(std::move(*v));
    }
  }
  return out;
}

namespace internal {

ValueResult fn_sum(std::string_view, const NodeList& a, Evaluator& ev) { return aggregate_arguments(ev, a, AggregateKind::Sum); }
ValueResult fn_average(std::string_view, const NodeList& a, Evaluator& ev) {
  return aggregate_arguments(ev, a, AggregateKind::Average);
}
ValueResult fn_count(std::string_view, const NodeList& a, Evaluator& ev) {
  return aggregate_arguments(ev, a, AggregateKind::Count);
}
ValueResult fn_counta(std::string_view, const NodeList& a, Evaluator& ev) {
  return aggregate_arguments(ev, a, AggregateKind::CountA);
}
ValueResult fn_countblank(std::string_view, const NodeList& a, Evaluator& ev) {
  return aggregate_arguments(ev, a, AggregateKind::CountBlank);
}
ValueResult fn_min(std::string_view, const NodeList& a, Evaluator& ev) { return aggregate_arguments(ev, a, AggregateKind::Min); }
ValueResult fn_max(std::string_view, const NodeList& a, Evaluator& ev) { return aggregate_arguments(ev, a, AggregateKind::Max); }

}  // namespace internal

}  // namespace eval
