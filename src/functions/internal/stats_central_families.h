// Bodies of the order statistics (median, mode, ranks, k-th values,
// frequency, percentiles) and of the conditional aggregates.
#pragma once
#include <expected>
#include <vector>

#include "functions/internal/families.h"
#include "values/cell_value.h"

namespace functions::internal {

// Central tendency, ranks and frequency.
CellValue fn_median(Args args);
CellValue fn_mode(Args args);
CellValue fn_mode_mult(Args args);
CellValue fn_trimmean(Args args);
CellValue fn_rank(Args args);
CellValue fn_rank_avg(Args args);
CellValue fn_large(Args args);
CellValue fn_small(Args args);
CellValue fn_frequency(Args args);
CellValue fn_prob(Args args);

// Percentiles, quartiles and percent ranks.
CellValue fn_percentile_inc(Args args);
CellValue fn_percentile_exc(Args args);
CellValue fn_quartile_inc(Args args);
CellValue fn_quartile_exc(Args args);
CellValue fn_percentrank_inc(Args args);
CellValue fn_percentrank_exc(Args args);

// Conditional aggregates.
CellValue fn_sumif(Args args);
CellValue fn_countif(Args args);
CellValue fn_averageif(Args args);
CellValue fn_sumifs(Args args);
CellValue fn_countifs(Args args);
CellValue fn_averageifs(Args args);
CellValue fn_maxifs(Args args);
CellValue fn_minifs(Args args);

}  // namespace functions::internal

namespace functions::internal::stats_order {

// The Number values of one data argument in ascending order, or the kind of
// its first error value.
std::expected<std::vector<double>, values::CellErrorKind> sorted_numbers(const CellValue& data);

}  // namespace functions::internal::stats_order
