// Correlation, covariance, the least-squares line and the trend arrays built
// on it.
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "functions/internal/families.h"
#include "values/cell_value.h"

namespace functions::internal::regression {

using values::CellErrorKind;

// Two lists of equal length; position i of one belongs with position i of
// the other.
struct PairedSample {
  std::vector<double> first, second;
  std::size_t size() const { return first.size(); }
};

// Pairs the Number values of two arguments position by position; a
// non-number on either side drops the position. An error without message
// within the shorter length ends the walk with its kind (one with a message
// is passed over); otherwise lists of different lengths give #N/A.
std::expected<PairedSample, CellErrorKind> collect_paired_numbers(const CellValue& first, const CellValue& second);

// The least-squares line y = a + b·x from raw sums; nothing when the x values
// do not spread (|n·Sxx − Sx²| below 1e-15).
struct Line {
  double a, b;
};
std::optional<Line> least_squares_line(std::span<const double> xs, std::span<const double> ys);

CellValue fn_correl(Args args);
CellValue fn_rsq(Args args);
CellValue fn_covariance_p(Args args);
CellValue fn_covariance_s(Args args);
CellValue fn_slope(Args args);
CellValue fn_intercept(Args args);
CellValue fn_steyx(Args args);
CellValue fn_forecast_linear(Args args);
CellValue fn_fisher(Args args);
CellValue fn_fisherinv(Args args);
CellValue fn_forecast_ets(Args args);
CellValue fn_forecast_ets_confint(Args args);
CellValue fn_forecast_ets_seasonality(Args args);
CellValue fn_forecast_ets_stat(Args args);

CellValue fn_trend(Args args);
CellValue fn_growth(Args args);
CellValue fn_linest(Args args);
CellValue fn_logest(Args args);

}  // namespace functions::internal::regression
