// CORREL, RSQ, the covariances, SLOPE, INTERCEPT, STEYX, FORECAST.LINEAR,
// FISHER, FISHERINV and the exponential-smoothing names that are registered
// without a model behind them. Every sum is a plain left-to-right sum so that
// results do not depend on how the data were split.
#include "functions/internal/stats_regression.h"

#include <algorithm>
#include <cmath>

#include "functions/collect.h"
#include "functions/internal/common.h"

namespace functions::internal::regression {

std::expected<PairedSample, CellErrorKind> collect_paired_numbers(const CellValue& first, const CellValue& second) {
  const auto xs = flatten_value_refs(first);
  const auto ys = flatten_value_refs(second);
  const std::size_t m = std::min(xs.size(), ys.size());
  PairedSample out;
  for (std::size_t i = 0; i < m; ++i) {
    const CellValue& x = xs[i];
    const CellValue& y = ys[i];
    // An error carrying its own message is treated like text here: only bare
    // errors end the collection.
    if (x.is_error() && !x.has_error_message()) return std::unexpected(x.error_kind());
    if (y.is_error() && !y.has_error_message()) return std::unexpected(y.error_kind());
    if (x.is_number() && y.is_number()) {
      out.first.push_back(x.as_number());
      out.second.push_back(y.as_number());
    }
  }
  // Lists of different lengths have no pairing: pairing their overlap would
  // answer for data the user did not give. An error met first still decides.
  if (xs.size() != ys.size()) return std::unexpected(CellErrorKind::Na);
  return out;
}

std::optional<Line> least_squares_line(std::span<const double> xs, std::span<const double> ys) {
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    sx += xs[i];
    sy += ys[i];
    sxy += xs[i] * ys[i];
    sxx += xs[i] * xs[i];
  }
  const double n = static_cast<double>(xs.size());
  const double d = n * sxx - sx * sx;
  if (std::fabs(d) < 1e-15) return std::nullopt;
  const double b = (n * sxy - sx * sy) / d;
  return Line{(sy - sx * b) / n, b};
}

namespace {

double mean_of(std::span<const double> v) {
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

// Σ(x − mx)·(y − my) over the pairs.
double centred_cross(std::span<const double> xs, double mx, std::span<const double> ys, double my) {
  double s = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) s += (xs[i] - mx) * (ys[i] - my);
  return s;
}

// A paired function's data: known_ys first, known_xs second; a collection
// failure is the bare error.
template <typename Body>
CellValue with_pairs(const CellValue& first, const CellValue& second, Body&& body) {
  auto pairs = collect_paired_numbers(first, second);
  if (!pairs) return CellValue::error(pairs.error());
  return body(*pairs);
}

// The line through (known_xs, known_ys) with the shared checks: at least
// `min_pairs` pairs (else `few_kind` with the count) and spread in x.
template <typename Body>
CellValue with_line(const char* name, const CellValue& known_ys, const CellValue& known_xs, std::size_t min_pairs,
                    CellErrorKind few_kind, Body&& body) {
  return with_pairs(known_ys, known_xs, [&](const PairedSample& p) {
    if (p.size() < min_pairs)
      return fail(few_kind, "{}: need at least {} data points, got {}", name, min_pairs, p.size());
    auto line = least_squares_line(p.second, p.first);
    if (!line) return fail(CellErrorKind::Div0, "{}: all x values are identical", name);
    return body(p, *line);
  });
}

}  // namespace

CellValue fn_correl(Args args) {
  return with_pairs(args[0], args[1], [](const PairedSample& p) {
    if (p.size() <= 1) return fail(CellErrorKind::Div0, "CORREL: need at least 2 paired data points");
    const double mx = mean_of(p.first), my = mean_of(p.second);
    const double sxx = centred_cross(p.first, mx, p.first, mx);
    const double syy = centred_cross(p.second, my, p.second, my);
    const double sxy = centred_cross(p.first, mx, p.second, my);
    const double rx = std::sqrt(sxx), ry = std::sqrt(syy);
    if (rx < 1e-15 || ry < 1e-15) return fail(CellErrorKind::Div0, "CORREL: one or both arrays have zero variance");
    return number_result(sxy / (rx * ry));
  });
}

CellValue fn_rsq(Args args) {
  CellValue r = fn_correl(args);
  if (!r.is_number()) return r;
  return number_result(r.as_number() * r.as_number());
}

namespace {

CellValue covariance(Args args, bool sample) {
  return with_pairs(args[0], args[1], [&](const PairedSample& p) {
    if (sample && p.size() <= 1) return fail(CellErrorKind::Div0, "COVARIANCE.S: need at least 2 paired data points");
    if (!sample && p.size() == 0) return fail(CellErrorKind::Div0, "COVARIANCE.P: need at least 1 paired data point");
    const double c = centred_cross(p.first, mean_of(p.first), p.second, mean_of(p.second));
    const double n = static_cast<double>(p.size());
    return number_result(c / (sample ? n - 1 : n));
  });
}

}  // namespace

CellValue fn_covariance_p(Args args) { return covariance(args, false); }
CellValue fn_covariance_s(Args args) { return covariance(args, true); }

CellValue fn_slope(Args args) {
  return with_line("SLOPE", args[0], args[1], 2, CellErrorKind::Div0,
                   [](const PairedSample&, Line line) { return number_result(line.b); });
}

CellValue fn_intercept(Args args) {
  return with_line("INTERCEPT", args[0], args[1], 2, CellErrorKind::Div0,
                   [](const PairedSample&, Line line) { return number_result(line.a); });
}

CellValue fn_steyx(Args args) {
  return with_line("STEYX", args[0], args[1], 3, CellErrorKind::Div0, [](const PairedSample& p, Line line) {
    double sse = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const double r = p.first[i] - line.a - line.b * p.second[i];
      sse += r * r;
    }
    return number_result(std::sqrt(sse / static_cast<double>(p.size() - 2)));
  });
}

CellValue fn_forecast_linear(Args args) {
  auto x = to_number(args[0]);
  if (!x) return x.error();
  return with_line("FORECAST.LINEAR", args[1], args[2], 2, CellErrorKind::Na,
                   [&](const PairedSample&, Line line) { return number_result(*x * line.b + line.a); });
}

CellValue fn_fisher(Args args) {
  auto x = to_number(args[0]);
  if (!x) return x.error();
  if (std::fabs(*x) >= 1)
    return fail(CellErrorKind::Num, "FISHER: x must be strictly between -1 and 1, got {}", plain_number_text(*x));
  return number_result(0.5 * std::log((1 + *x) / (1 - *x)));
}

CellValue fn_fisherinv(Args args) {
  auto y = to_number(args[0]);
  if (!y) return y.error();
  const double e = std::exp(*y + *y);
  return number_result((e - 1) / (e + 1));
}

// No exponential-smoothing model is built: the names answer so that sheets
// using them show why they have no value.
CellValue fn_forecast_ets(Args) { return fail(CellErrorKind::Na, "FORECAST.ETS: not yet implemented"); }
CellValue fn_forecast_ets_confint(Args) { return fail(CellErrorKind::Na, "FORECAST.ETS.CONFINT: not yet implemented"); }
CellValue fn_forecast_ets_seasonality(Args) {
  return fail(CellErrorKind::Na, "FORECAST.ETS.SEASONALITY: not yet implemented");
}
CellValue fn_forecast_ets_stat(Args) { return fail(CellErrorKind::Na, "FORECAST.ETS.STAT: not yet implemented"); }

}  // namespace functions::internal::regression
