// Spread, shape and means: the variance and standard-deviation family,
// DEVSQ, AVEDEV, KURT, SKEW, SKEW.P, GEOMEAN, HARMEAN, AVERAGEA, MAXA, MINA.
#include <cmath>

#include "functions/internal/common.h"

namespace functions::internal {

namespace {

using Sample = std::vector<double>;

// The flattened arguments as numbers (A-variants: by their rule); an error
// among them is the function's result.
std::expected<Sample, CellValue> sample_of(Args args, bool a_variant) {
  const std::vector<CellValue> flat = flatten_values(args);
  auto xs = a_variant ? collect_numbers_a(flat) : collect_numbers(flat);
  if (!xs) return std::unexpected(CellValue::error(xs.error()));
  return std::move(*xs);
}

// Variance or standard deviation; `minimum` is 2 for the sample forms.
CellValue spread(Args args, const char* name, bool a_variant, bool sample, bool root) {
  auto xs = sample_of(args, a_variant);
  if (!xs) return xs.error();
  const std::size_t n = xs->size();
  if (sample && n < 2) return fail(CellErrorKind::Div0, "{}: need at least 2 data points", name);
  if (n < 1) return fail(CellErrorKind::Div0, "{}: need at least 1 data point", name);
  const double var = sum_squared_deviations(*xs) / static_cast<double>(sample ? n - 1 : n);
  return number_result(root ? std::sqrt(var) : var);
}

double mean(const Sample& xs) { return plain_sum(xs) / static_cast<double>(xs.size()); }

double sample_sd(const Sample& xs) {
  return std::sqrt(sum_squared_deviations(xs) / static_cast<double>(xs.size() - 1));
}

// Sum over the sample of ((x - m) / s) raised to `power` (3 or 4).
double standardised_moment_sum(const Sample& xs, double m, double s, int power) {
  double total = 0;
  for (double x : xs) {
    const double t = (x - m) / s;
    total += power == 4 ? (t * t) * (t * t) : t * t * t;
  }
  return total;
}

}  // namespace

CellValue fn_var_s(Args args) { return spread(args, "VAR.S", false, true, false); }
CellValue fn_var_p(Args args) { return spread(args, "VAR.P", false, false, false); }
CellValue fn_vara(Args args) { return spread(args, "VARA", true, true, false); }
CellValue fn_varpa(Args args) { return spread(args, "VARPA", true, false, false); }
CellValue fn_stdev_s(Args args) { return spread(args, "STDEV.S", false, true, true); }
CellValue fn_stdev_p(Args args) { return spread(args, "STDEV.P", false, false, true); }
CellValue fn_stdeva(Args args) { return spread(args, "STDEVA", true, true, true); }
CellValue fn_stdevpa(Args args) { return spread(args, "STDEVPA", true, false, true); }

CellValue fn_devsq(Args args) {
  auto xs = sample_of(args, false);
  if (!xs) return xs.error();
  if (xs->empty()) return fail(CellErrorKind::Num, "DEVSQ: no numeric values in data");
  return number_result(sum_squared_deviations(*xs));
}

CellValue fn_avedev(Args args) {
  auto xs = sample_of(args, false);
  if (!xs) return xs.error();
  if (xs->empty()) return fail(CellErrorKind::Num, "AVEDEV: no numeric values in data");
  const double m = mean(*xs);
  double total = 0;
  for (double x : *xs) total += std::fabs(x - m);
  return number_result(total / static_cast<double>(xs->size()));
}

CellValue fn_kurt(Args args) {
  auto xs = sample_of(args, false);
  if (!xs) return xs.error();
  const double n = static_cast<double>(xs->size());
  if (xs->size() < 4) return fail(CellErrorKind::Div0, "KURT: need at least 4 data points, got {}", xs->size());
  const double m = mean(*xs);
  const double s = sample_sd(*xs);
  if (s < 1e-15) return fail(CellErrorKind::Div0, "KURT: standard deviation is zero (all values identical)");
  const double s4 = standardised_moment_sum(*xs, m, s, 4);
  return number_result((n + 1) * n * s4 / ((n - 1) * (n - 2) * (n - 3)) -
                       3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

CellValue fn_skew(Args args) {
  auto xs = sample_of(args, false);
  if (!xs) return xs.error();
  const double n = static_cast<double>(xs->size());
  if (xs->size() < 3) return fail(CellErrorKind::Div0, "SKEW: need at least 3 data points, got {}", xs->size());
  const double m = mean(*xs);
  const double s = sample_sd(*xs);
  if (s < 1e-15) return fail(CellErrorKind::Div0, "SKEW: standard deviation is zero (all values identical)");
  return number_result(standardised_moment_sum(*xs, m, s, 3) * n / ((n - 1) * (n - 2)));
}

CellValue fn_skew_p(Args args) {
  auto xs = sample_of(args, false);
  if (!xs) return xs.error();
  if (xs->empty()) return fail(CellErrorKind::Div0, "SKEW.P: need at least 1 data point");
  const double n = static_cast<double>(xs->size());
  const double m = mean(*xs);
  const double sigma = std::sqrt(sum_squared_deviations(*xs) / n);
  if (sigma < 1e-15) {
    if (xs->size() == 1) return fail(CellErrorKind::Div0, "SKEW.P: need at least 2 data points");
    return CellValue::number(0);
  }
  return number_result(standardised_moment_sum(*xs, m, sigma, 3) / n);
}

namespace {

template <class Body>
CellValue positive_mean(Args args, const char* name, Body body) {
  auto xs = sample_of(args, false);
  if (!xs) return xs.error();
  if (xs->empty()) return fail(CellErrorKind::Num, "{}: no numeric values in data", name);
  for (double x : *xs)
    if (x <= 0) return fail(CellErrorKind::Num, "{}: all values must be positive", name);
  return number_result(body(*xs));
}

}  // namespace

CellValue fn_geomean(Args args) {
  return positive_mean(args, "GEOMEAN", [](const Sample& xs) {
    double logs = 0;
    for (double x : xs) logs += std::log(x);
    return std::exp(logs / static_cast<double>(xs.size()));
  });
}

CellValue fn_harmean(Args args) {
  return positive_mean(args, "HARMEAN", [](const Sample& xs) {
    double inverses = 0;
    for (double x : xs) inverses += 1 / x;
    return static_cast<double>(xs.size()) / inverses;
  });
}

CellValue fn_averagea(Args args) {
  auto xs = sample_of(args, true);
  if (!xs) return xs.error();
  if (xs->empty()) return fail(CellErrorKind::Div0, "AVERAGEA: no values to average");
  return number_result(mean(*xs));
}

CellValue fn_maxa(Args args) {
  auto xs = sample_of(args, true);
  if (!xs) return xs.error();
  if (xs->empty()) return CellValue::number(0);
  double best = -INFINITY;
  for (double x : *xs) best = std::fmax(best, x);
  return number_result(best);
}

CellValue fn_mina(Args args) {
  auto xs = sample_of(args, true);
  if (!xs) return xs.error();
  if (xs->empty()) return CellValue::number(0);
  double best = INFINITY;
  for (double x : *xs) best = std::fmin(best, x);
  return number_result(best);
}

}  // namespace functions::internal
