#include "eval/criteria_in_place.h"

#include <algorithm>
#include <span>
#include <vector>

#include "eval/lookup_primitives.h"
#include "eval/mirror_context.h"
#include "functions/column_index.h"
#include "functions/criteria.h"
#include "functions/criteria_key.h"
#include "functions/function_caches.h"
#include "functions/collect.h"
#include "functions/sumifs_cache.h"

namespace eval {
namespace {

namespace n = formula::node;
using functions::CriteriaAggregateKind;
using functions::RowBitset;

// One single-column range cut to the sheet's value extent, exactly as a
// range read cuts it, with its stored cells from the first row on.
struct CriteriaColumn {
  functions::ColumnRangeId id;
  std::uint32_t rows = 0;             // height after the cut
  std::span<const CellValue> slice;  // stored cells, at most `rows`
  std::uint64_t version = 0;
  std::uint64_t store = 0;  // the mirror's instance
};

std::optional<CriteriaColumn> resolve_single_column_range(const EvalContext& context, const mirror::CellMirror& mirror,
                                                          const formula::ASTNode& arg) {
  const formula::ASTNode* node = &arg;
  if (const auto* p = node->get_if<n::Paren>()) node = p->inner.get();
  else if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  const auto* range = node->get_if<n::Range>();
  if (!range) return std::nullopt;
  // A reference error, an oversized read or a range past the values is left
  // to the registered function, which reads the same cut.
  auto clipped = clip_range(context.access(), range->range.start, range->range.end, range->range.range_type);
  if (!clipped || clipped->empty || !clipped->known_sheet) return std::nullopt;
  const Rect& r = clipped->rect;
  if (r.first_col != r.last_col) return std::nullopt;
  auto column = mirror.column_slice(r.sheet, r.first_col);
  if (!column) return std::nullopt;
  std::span<const CellValue> stored = column->stored();
  const std::size_t begin = std::min<std::size_t>(r.first_row, stored.size());
  const std::size_t end = std::min<std::size_t>(stored.size(), std::size_t{r.last_row} + 1);
  CriteriaColumn out;
  out.id = functions::ColumnRangeId{r.sheet, r.first_col, r.first_row, r.last_row, mirror.instance_id()};
  out.rows = r.last_row - r.first_row + 1;
  out.slice = stored.subspan(begin, std::max(begin, end) - begin);
  out.version = mirror.column_version(r.sheet, r.first_col);
  out.store = mirror.instance_id();
  return out;
}

bool is_multi(const CellValue& criterion) { return criterion.is_array() && criterion.as_array().size() > 1; }

// The rows of one column that a criterion selects, built the way the
// registered function builds them: plain criteria by key equality through
// the column's index, the others through their matcher.
RowBitset criterion_rows(const CriteriaColumn& column, const CellValue& criterion, bool plain) {
  if (!plain) return functions::criterion_match_bitset(column.slice, criterion);
  if (!functions::function_caches_enabled()) return functions::scan_column_bitset(column.slice, criterion);
  functions::SharedColumnIndex index = functions::column_index_for_range(column.id, column.version, column.slice);
  return functions::build_column_bitset(*index, criterion);
}

// Whether the criterion selects an empty cell, by the same rule as
// criterion_rows.
bool accepts_empty(const CellValue& criterion, bool plain) {
  if (!plain) return functions::parse_criteria(criterion)(CellValue());
  const functions::CriteriaKey key = functions::criteria_key(criterion);
  return key.kind() == functions::CriteriaKey::Kind::Empty ||
         (key.kind() == functions::CriteriaKey::Kind::Text && key.text().empty());
}

// A criterion that is not a multi-element array, evaluated; an error of
// the evaluation ends the call with it.
std::optional<ValueResult> eval_criterion(Evaluator& ev, const formula::ASTNode& node) {
  if (node.is<n::Omitted>()) return std::nullopt;
  ValueResult criterion = ev.eval_value(node);
  if (criterion && is_multi(*criterion)) return std::nullopt;
  return criterion;
}

// Rows past the stored cells are empty cells of the range; an index or a
// matcher pass over the stored cells never selects them.
bool reaches_past_stored(const CriteriaColumn& column, const CellValue& criterion, bool plain) {
  return column.slice.size() < column.rows && accepts_empty(criterion, plain);
}

// A sum over plain criteria, none the empty text (which also takes the
// empty cells past the stored ones) nor empty: answered by the thread's
// table of the ranges (built once per run, or warmed ahead of the level),
// whose group sums are the rows' own sums in row order.
std::optional<CellValue> sum_from_table(std::span<const CriteriaColumn> columns, std::span<const CellValue> criteria,
                                        const CriteriaColumn& values, std::uint32_t height) {
  if (!functions::function_caches_enabled()) return std::nullopt;
  std::vector<functions::StoredRange> ranges;
  std::vector<functions::CriteriaKey> query;
  ranges.reserve(columns.size());
  query.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!functions::criterion_is_plain_value(criteria[c])) return std::nullopt;
    functions::CriteriaKey key = functions::criteria_key(criteria[c]);
    if (key.kind() == functions::CriteriaKey::Kind::Empty ||
        (key.kind() == functions::CriteriaKey::Kind::Text && key.text().empty()))
      return std::nullopt;
    ranges.push_back({columns[c].slice, columns[c].version, columns[c].store});
    query.push_back(std::move(key));
  }
  const functions::SumifsResult r = functions::sumifs_cached(ranges, {values.slice, values.version, values.store}, height, query);
  if (r.is_error) return CellValue::error(r.error);
  return functions::number_result(r.value);
}

}  // namespace

std::optional<ValueResult> eval_in_place_single_criterion(Evaluator& ev, const NodeList& args,
                                                          CriteriaAggregateKind kind) {
  const std::size_t max_args = kind == CriteriaAggregateKind::Count ? 2 : 3;
  if (args.size() < 2 || args.size() > max_args) return std::nullopt;
  if (kind == CriteriaAggregateKind::Max || kind == CriteriaAggregateKind::Min) return std::nullopt;
  const mirror::CellMirror* mirror = ev.context().direct_mirror();
  if (!mirror) return std::nullopt;
  auto column = resolve_single_column_range(ev.context(), *mirror, *args[0]);
  if (!column) return std::nullopt;
  auto criterion = eval_criterion(ev, *args[1]);
  if (!criterion || !*criterion) return criterion;
  CriteriaColumn values = *column;
  if (args.size() == 3) {
    auto value_column = resolve_single_column_range(ev.context(), *mirror, *args[2]);
    if (!value_column) return std::nullopt;
    values = *value_column;
  }
  if (reaches_past_stored(*column, **criterion, functions::criterion_is_plain_value(**criterion))) return std::nullopt;
  if (auto counted = ev.count_operation(); !counted) return std::nullopt;
  if (kind == CriteriaAggregateKind::Sum)
    if (auto sum = sum_from_table(std::span(&*column, 1), std::span(&**criterion, 1), values, column->rows)) return *sum;
  return functions::single_criterion_aggregate(kind, column->slice, values.slice, **criterion);
}

namespace {

// Rows and columns of an argument as the formula writes it, or none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> written_shape(const formula::ASTNode& arg,
                                                                     const EvalContext& context) {
  if (auto rect = lookup::resolve_range_rect(arg, context))
    return std::pair{std::uint64_t{rect->last_row} - rect->first_row + 1,
                     std::uint64_t{rect->last_col} - rect->first_col + 1};
  const formula::ASTNode* node = &arg;
  if (const auto* p = node->get_if<n::Paren>()) node = p->inner.get();
  else if (const auto* s = node->get_if<n::SheetRef>()) node = s->inner.get();
  if (node->is<n::CellReference>()) return std::pair<std::uint64_t, std::uint64_t>{1, 1};
  if (const auto* a = node->get_if<n::Array>(); a && !a->rows.empty())
    return std::pair<std::uint64_t, std::uint64_t>{a->rows.size(), a->rows.front().size()};
  return std::nullopt;
}

}  // namespace

bool multi_criteria_shapes_differ(Evaluator& ev, const NodeList& args, CriteriaAggregateKind kind) {
  const std::size_t leading = kind == CriteriaAggregateKind::Count ? 0 : 1;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> first;
  auto differs = [&](std::size_t i) {
    auto shape = written_shape(*args[i], ev.context());
    if (!shape) return false;
    if (!first) first = shape;
    return *shape != *first;
  };
  if (leading == 1 && !args.empty() && differs(0)) return true;
  for (std::size_t i = leading; i < args.size(); i += 2)
    if (differs(i)) return true;
  return false;
}

std::optional<ValueResult> eval_in_place_multi_criteria(Evaluator& ev, const NodeList& args,
                                                        CriteriaAggregateKind kind) {
  const std::size_t leading = kind == CriteriaAggregateKind::Count ? 0 : 1;
  if (args.size() < leading + 2 || (args.size() - leading) % 2 != 0) return std::nullopt;
  if (multi_criteria_shapes_differ(ev, args, kind)) return ValueResult(CellValue::error(CellErrorKind::Value));
  const mirror::CellMirror* mirror = ev.context().direct_mirror();
  if (!mirror) return std::nullopt;

  std::uint32_t height = 0;
  std::vector<CriteriaColumn> columns;
  std::vector<CellValue> criteria;
  columns.reserve((args.size() - leading) / 2);
  criteria.reserve(columns.capacity());
  for (std::size_t i = leading; i < args.size(); i += 2) {
    auto column = resolve_single_column_range(ev.context(), *mirror, *args[i]);
    if (!column) return std::nullopt;
    if (columns.empty()) height = column->rows;
    else if (column->rows != height) return std::nullopt;
    auto criterion = eval_criterion(ev, *args[i + 1]);
    if (!criterion || !*criterion) return criterion;
    columns.push_back(*column);
    criteria.push_back(std::move(**criterion));
  }

  CriteriaColumn values;
  if (leading == 1) {
    auto column = resolve_single_column_range(ev.context(), *mirror, *args[0]);
    if (!column) return std::nullopt;
    values = *column;
  }

  if (kind == CriteriaAggregateKind::Sum) {
    bool past_stored = false;
    for (std::size_t c = 0; c < columns.size(); ++c)
      past_stored = past_stored || reaches_past_stored(columns[c], criteria[c], functions::criterion_is_plain_value(criteria[c]));
    if (!past_stored)
      if (auto sum = sum_from_table(columns, criteria, values, height)) {
        if (auto counted = ev.count_operation(); !counted) return std::nullopt;
        return *sum;
      }
  }
  RowBitset rows = functions::all_ones_bitset(height);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const bool plain = functions::criterion_is_plain_value(criteria[c]);
    if (reaches_past_stored(columns[c], criteria[c], plain)) return std::nullopt;
    rows.and_with(criterion_rows(columns[c], criteria[c], plain));
  }
  if (auto counted = ev.count_operation(); !counted) return std::nullopt;
  return functions::aggregate_bitset_rows(kind, values.slice, rows);
}

}  // namespace eval
