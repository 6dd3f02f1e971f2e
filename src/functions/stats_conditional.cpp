// The conditional aggregates: SUMIF, COUNTIF, AVERAGEIF over one criterion
// and SUMIFS, COUNTIFS, AVERAGEIFS, MAXIFS, MINIFS over range/criteria
// pairs. Plain criteria go through the per-thread key caches; the others
// through their matchers.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/fault.h"
#include "base/saturating_cast.h"
#include "functions/bitmask_cache.h"
#include "functions/collect.h"
#include "functions/column_index.h"
#include "functions/criteria.h"
#include "functions/criteria_key.h"
#include "functions/criteria_rows.h"
#include "functions/frequency_cache.h"
#include "functions/function_caches.h"
#include "functions/internal/cache_support.h"
#include "functions/internal/common.h"
#include "functions/internal/stats_central_families.h"
#include "functions/registry.h"
#include "functions/row_bitset.h"

namespace functions::internal {
namespace {

using Cells = std::span<const CellValue>;


bool is_multi(const CellValue& criterion) { return criterion.is_array() && criterion.as_array().size() > 1; }

CellValue kind_only(const CellValue& v) { return CellValue::error(v.error_kind()); }

CellValue results_to_array(std::vector<CellValue> results, std::uint32_t cols) {
  return CellValue::array(std::move(results), cols);
}

// A single-criterion function over each element of a multi-element
// criterion; the route is chosen once for all elements.
template <typename One>
CellValue per_element(const CellValue& criterion, One one) {
  const auto& elements = criterion.as_array();
  bool all_plain = true;
  for (const CellValue& e : elements.data()) all_plain = all_plain && criterion_is_plain_value(e);
  std::vector<CellValue> results;
  results.reserve(elements.size());
  for (const CellValue& e : elements.data()) results.push_back(one(e, all_plain));
  return results_to_array(std::move(results), elements.cols());
}

// Numbers of `values` at the positions of `range` the matcher accepts,
// compensated; the first error there ends the walk.
SumAccumulator matcher_sum(Cells range, Cells values, const CellValue& criterion) {
  CriteriaMatcher matcher = parse_criteria(criterion);
  SumAccumulator acc;
  for (std::size_t i = 0; i < range.size() && !acc.has_error; ++i)
    if (i < values.size() && matcher(range[i])) acc.add(values[i]);
  return acc;
}

CellValue sumif_one(Cells range, Cells values, const CellValue& criterion, bool plain) {
  if (plain) {
    auto sum = sum_frequency_lookup(range, values, criterion);
    if (!sum) return CellValue::error(sum.error());
    return number_result(*sum);
  }
  SumAccumulator acc = matcher_sum(range, values, criterion);
  if (acc.has_error) return CellValue::error(acc.error);
  return number_result(acc.sum());
}

CellValue countif_one(Cells range, const CellValue& criterion, bool plain) {
  if (plain) return CellValue::number(static_cast<double>(count_frequency_lookup(range, criterion)));
  CriteriaMatcher matcher = parse_criteria(criterion);
  std::uint64_t n = 0;
  for (const CellValue& v : range) n += matcher(v) ? 1 : 0;
  return CellValue::number(static_cast<double>(n));
}

CellValue averageif_one(Cells range, Cells values, const CellValue& criterion, bool plain) {
  if (plain) {
    auto r = average_frequency_lookup(range, values, criterion);
    if (!r) return CellValue::error(r.error());
    if (r->second == 0) return CellValue::error(CellErrorKind::Div0, kAverageIfNoMatch);
    return number_result(r->first / static_cast<double>(r->second));
  }
  SumAccumulator acc = matcher_sum(range, values, criterion);
  if (acc.has_error) return CellValue::error(acc.error);
  if (acc.count == 0) return CellValue::error(CellErrorKind::Div0, kCriteriaAverageNoNumbers);
  return number_result(acc.sum() / static_cast<double>(acc.count));
}

// SUMIF and AVERAGEIF: range and the optional third range checked for
// errors, then one criterion or each element of a multi-element one.
template <typename One>
CellValue single_criterion_with_values(Args args, One one) {
  if (args[0].is_error()) return kind_only(args[0]);
  if (args.size() > 2 && args[2].is_error()) return kind_only(args[2]);
  Cells range = argument_values(args[0]);
  Cells values = args.size() > 2 ? argument_values(args[2]) : range;
  const CellValue& criterion = args[1];
  if (is_multi(criterion))
    return per_element(criterion, [&](const CellValue& e, bool plain) { return one(range, values, e, plain); });
  return one(range, values, criterion, criterion_is_plain_value(criterion));
}

// The result shape and, per result cell, the positions that satisfy every
// pair; `leading` is the number of arguments before the first pair.
struct MaskShape {
  std::uint32_t rows = 1;
  std::uint32_t cols = 1;
};

template <typename PerCell>
std::optional<MaskShape> criteria_match_masks(Args args, std::size_t leading, PerCell per_cell) {
  if (args.size() < leading + 2) return std::nullopt;
  const std::size_t pairs = (args.size() - leading) / 2;
  auto range_at = [&](std::size_t p) -> const CellValue& { return args[leading + 2 * p]; };
  auto criterion_at = [&](std::size_t p) -> const CellValue& { return args[leading + 2 * p + 1]; };

  MaskShape shape;
  for (std::size_t p = 0; p < pairs; ++p) {
    if (is_multi(criterion_at(p))) {
      shape = {criterion_at(p).as_array().rows(), criterion_at(p).as_array().cols()};
      break;
    }
  }
  std::size_t n = leading == 1 ? argument_values(args[0]).size() : 0;
  for (std::size_t p = 0; p < pairs; ++p) n = std::max(n, argument_values(range_at(p)).size());
  const auto bits = base::saturating_int<std::uint32_t>(n);

  const std::size_t cells = static_cast<std::size_t>(shape.rows) * shape.cols;
  static const CellValue kEmptyCriterion;
  for (std::size_t c = 0; c < cells; ++c) {
    RowBitset mask = all_ones_bitset(bits);
    for (std::size_t p = 0; p < pairs; ++p) {
      const CellValue& criterion = criterion_at(p);
      const CellValue& cell_criterion =
          !is_multi(criterion) ? criterion
          : c < criterion.as_array().size() ? criterion.as_array().data()[c]
                                            : kEmptyCriterion;
      const CellValue& range = range_at(p);
      if (range.is_array() && criterion_is_plain_value(cell_criterion) && !function_caches_enabled()) {
        mask.and_with(scan_column_bitset(range.as_array().data(), cell_criterion));
      } else if (range.is_array() && criterion_is_plain_value(cell_criterion)) {
        SharedColumnIndex index = column_index_for_array(range);
        mask.and_with(build_column_bitset(*index, cell_criterion));
      } else {
        apply_cached_criterion_mask(mask, range, cell_criterion);
      }
    }
    per_cell(c, mask);
  }
  return shape;
}

using Aggregate = CriteriaAggregateKind;

CellValue multi_criteria(Args args, std::string_view name, Aggregate how) {
  const std::size_t leading = how == Aggregate::Count ? 0 : 1;
  if ((args.size() - leading) % 2 != 0)
    return fail(CellErrorKind::Value, "{}: criteria arguments must come in range/criteria pairs", name);
  if (leading == 1 && args[0].is_error()) return kind_only(args[0]);
  for (std::size_t i = leading; i < args.size(); i += 2)
    if (args[i].is_error()) return kind_only(args[i]);

  if (how == Aggregate::Count && args.size() == 2 && !is_multi(args[1]) && criterion_is_plain_value(args[1]))
    return CellValue::number(static_cast<double>(count_frequency_lookup(argument_values(args[0]), args[1])));

  // Result cells are built one at a time, so memory stays one mask deep.
  std::uint64_t cells = 1;
  for (std::size_t i = leading + 1; i < args.size(); i += 2)
    if (is_multi(args[i])) {
      cells = args[i].as_array().size();
      break;
    }
  if (cells > kMaxArrayCells) return fail(CellErrorKind::Calc, "{}: array result exceeds {} cells", name, kMaxArrayCells);

  Cells target = leading == 1 ? argument_values(args[0]) : Cells();
  std::vector<CellValue> results;
  results.reserve(cells);
  auto shape = criteria_match_masks(args, leading, [&](std::size_t, const RowBitset& mask) {
    results.push_back(aggregate_bitset_rows(how, target, mask));
  });
  if (!shape) return fail(CellErrorKind::Value, "{}: failed to evaluate criteria", name);
  if (shape->rows == 1 && shape->cols == 1) return results.front();
  return results_to_array(std::move(results), shape->cols);
}

}  // namespace

CellValue fn_sumif(Args args) { return single_criterion_with_values(args, sumif_one); }
CellValue fn_averageif(Args args) { return single_criterion_with_values(args, averageif_one); }

CellValue fn_countif(Args args) {
  if (args[0].is_error()) return kind_only(args[0]);
  Cells range = argument_values(args[0]);
  const CellValue& criterion = args[1];
  if (is_multi(criterion))
    return per_element(criterion, [&](const CellValue& e, bool plain) { return countif_one(range, e, plain); });
  return countif_one(range, criterion, criterion_is_plain_value(criterion));
}

CellValue fn_sumifs(Args args) { return multi_criteria(args, "SUMIFS", Aggregate::Sum); }
CellValue fn_countifs(Args args) { return multi_criteria(args, "COUNTIFS", Aggregate::Count); }
CellValue fn_averageifs(Args args) { return multi_criteria(args, "AVERAGEIFS", Aggregate::Average); }
CellValue fn_maxifs(Args args) { return multi_criteria(args, "MAXIFS", Aggregate::Max); }
CellValue fn_minifs(Args args) { return multi_criteria(args, "MINIFS", Aggregate::Min); }

}  // namespace functions::internal

namespace functions {

CellValue single_criterion_aggregate(CriteriaAggregateKind kind, std::span<const CellValue> range,
                                     std::span<const CellValue> values, const CellValue& criterion) {
  const bool plain = criterion_is_plain_value(criterion);
  switch (kind) {
    case CriteriaAggregateKind::Count: return internal::countif_one(range, criterion, plain);
    case CriteriaAggregateKind::Sum: return internal::sumif_one(range, values, criterion, plain);
    case CriteriaAggregateKind::Average: return internal::averageif_one(range, values, criterion, plain);
    default: ZUV_ASSERT(false, "no single-criterion form of MAXIFS or MINIFS"); return CellValue();
  }
}

}  // namespace functions
