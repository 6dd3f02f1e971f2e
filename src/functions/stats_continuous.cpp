// Normal, lognormal, exponential and Weibull distributions, the standard
// normal helpers, confidence intervals, and the gamma and beta distributions.
#include <algorithm>
#include <cmath>

#include "functions/internal/stats_families.h"
#include "functions/internal/stats_frame.h"
#include "functions/internal/stats_kernels.h"

namespace functions::internal {
namespace {

using K = CellErrorKind;
namespace st = stats;

// Families that need finite parameters with a positive scale.
bool location_scale_ok(double location, double scale) {
  return std::isfinite(location) && std::isfinite(scale) && scale > 0;
}
bool positive_finite(double x) { return std::isfinite(x) && x > 0; }

CellValue lognormal_cdf(std::string_view name, double x, double mean, double sd) {
  if (!location_scale_ok(mean, sd)) return invalid_parameters(name);
  return number_result(0.5 * st::erfc((mean - std::log(x)) / (sd * st::kSqrt2)));
}

CellValue lognorm_dist_body(std::string_view name, Args args, bool with_flag) {
  ArgReader r(args);
  double x, mean, sd;
  bool cumulative = true;
  if (!r.number(x) || !r.number(mean) || !r.number(sd) || (with_flag && !r.flag(cumulative))) return r.failure();
  if (x <= 0 || sd <= 0)
    return fail(K::Num, "{}: requires x > 0 and standard_dev > 0, got x={}, standard_dev={}", name, mn(x), mn(sd));
  if (cumulative) return lognormal_cdf(name, x, mean, sd);
  if (!location_scale_ok(mean, sd)) return invalid_parameters(name);
  const double d = (std::log(x) - mean) / sd;
  return number_result(std::exp(-d * d / 2) / (x * st::kSqrt2Pi * sd));
}

// The gamma distribution of GAMMA.DIST and GAMMA.INV, shape alpha and rate
// 1/beta computed once.
bool gamma_params_ok(double alpha, double rate) {
  if (std::isnan(alpha) || std::isnan(rate)) return false;
  return !(std::isinf(alpha) && (std::isinf(rate) || rate == 0));
}

bool beta_params_ok(double alpha, double beta) {
  if (std::isnan(alpha) || std::isnan(beta)) return false;
  return !(std::isinf(alpha) && std::isinf(beta));
}

// t = (x − A)/(B − A) on [0, 1]; rounding never leaves the interval.
double unit_position(double x, double a, double b) { return std::clamp((x - a) / (b - a), 0.0, 1.0); }

CellValue beta_cdf_body(std::string_view name, std::string_view lower_bound, double x, double alpha, double beta,
                        double a, double b, bool cumulative) {
  if (alpha <= 0 || beta <= 0 || x < a || x > b || a >= b)
    return fail(K::Num, "{}: requires alpha > 0, beta > 0, A {} x <= B, A < B, got alpha={}, beta={}, x={}, A={}, B={}",
                name, lower_bound, mn(alpha), mn(beta), mn(x), mn(a), mn(b));
  if (!beta_params_ok(alpha, beta)) return invalid_parameters(name);
  const double t = unit_position(x, a, b);
  if (std::isnan(t)) return CellValue::error(K::Num);
  if (cumulative) return number_result(t >= 1 ? 1.0 : st::ibeta(alpha, beta, t));
  return number_result(st::beta_density(alpha, beta, t) / (b - a));
}

}  // namespace

// Normal family.

CellValue fn_norm_dist(Args args) {
  ArgReader r(args);
  double x, mean, sd;
  bool cumulative;
  if (!r.number(x) || !r.number(mean) || !r.number(sd) || !r.flag(cumulative)) return r.failure();
  if (sd <= 0) return fail(K::Num, "NORM.DIST: standard_dev must be > 0, got {}", mn(sd));
  if (!location_scale_ok(mean, sd)) return invalid_parameters("NORM.DIST");
  if (cumulative) return number_result(0.5 * st::erfc((mean - x) / (sd * st::kSqrt2)));
  const double d = (x - mean) / sd;
  return number_result(std::exp(-d * d / 2) / (sd * st::kSqrt2Pi));
}

CellValue fn_norm_inv(Args args) {
  ArgReader r(args);
  double p, mean, sd;
  if (!r.number(p) || !r.number(mean) || !r.number(sd)) return r.failure();
  if (p <= 0 || p >= 1 || sd <= 0)
    return fail(K::Num, "NORM.INV: requires standard_dev > 0 and 0 < probability < 1, got standard_dev={}, p={}",
                mn(sd), mn(p));
  if (!location_scale_ok(mean, sd)) return invalid_parameters("NORM.INV");
  if (std::isnan(p)) return CellValue::error(K::Num);
  return number_result(mean - sd * st::kSqrt2 * st::erfc_inv(2 * p));
}

CellValue fn_norm_s_dist(Args args) {
  ArgReader r(args);
  double z;
  bool cumulative;
  if (!r.number(z) || !r.flag(cumulative)) return r.failure();
  return number_result(cumulative ? st::normal_cdf(z) : st::normal_pdf(z));
}

CellValue fn_normsdist(Args args) {
  ArgReader r(args);
  double z;
  if (!r.number(z)) return r.failure();
  return number_result(st::normal_cdf(z));
}

CellValue fn_norm_s_inv(Args args) {
  ArgReader r(args);
  double p;
  if (!r.number(p)) return r.failure();
  if (p <= 0 || p >= 1) return fail(K::Num, "NORM.S.INV: probability must be > 0 and < 1, got {}", mn(p));
  return number_result(st::normal_quantile(p));
}

CellValue fn_phi(Args args) {
  ArgReader r(args);
  double x;
  if (!r.number(x)) return r.failure();
  return number_result(st::normal_pdf(x));
}

CellValue fn_gauss(Args args) {
  ArgReader r(args);
  double z;
  if (!r.number(z)) return r.failure();
  return number_result(st::normal_cdf(z) - 0.5);
}

CellValue fn_standardize(Args args) {
  ArgReader r(args);
  double x, mean, sd;
  if (!r.number(x) || !r.number(mean) || !r.number(sd)) return r.failure();
  if (sd <= 0) return fail(K::Num, "STANDARDIZE: standard_dev must be > 0, got {}", mn(sd));
  return number_result((x - mean) / sd);
}

// Lognormal family.

CellValue fn_lognorm_dist(Args args) { return lognorm_dist_body("LOGNORM.DIST", args, true); }
CellValue fn_lognormdist(Args args) { return lognorm_dist_body("LOGNORMDIST", args, false); }

CellValue fn_lognorm_inv(Args args) {
  ArgReader r(args);
  double p, mean, sd;
  if (!r.number(p) || !r.number(mean) || !r.number(sd)) return r.failure();
  if (p <= 0 || p >= 1 || sd <= 0)
    return fail(K::Num, "LOGNORM.INV: requires 0 < probability < 1 and standard_dev > 0, got p={}, standard_dev={}",
                mn(p), mn(sd));
  if (!location_scale_ok(mean, sd)) return invalid_parameters("LOGNORM.INV");
  if (std::isnan(p)) return CellValue::error(K::Num);
  return number_result(std::exp(mean - sd * st::kSqrt2 * st::erfc_inv(2 * p)));
}

// Exponential and Weibull.

CellValue fn_expon_dist(Args args) {
  ArgReader r(args);
  double x, lambda;
  bool cumulative;
  if (!r.number(x) || !r.number(lambda) || !r.flag(cumulative)) return r.failure();
  if (x < 0 || lambda <= 0)
    return fail(K::Num, "EXPON.DIST: requires x >= 0 and lambda > 0, got x={}, lambda={}", mn(x), mn(lambda));
  if (!positive_finite(lambda)) return invalid_parameters("EXPON.DIST");
  // 1 − e^(−λx) without cancellation for small λx.
  if (cumulative) return number_result(-std::expm1(-lambda * x));
  return number_result(lambda * std::exp(-lambda * x));
}

CellValue fn_weibull_dist(Args args) {
  ArgReader r(args);
  double x, alpha, beta;
  bool cumulative;
  if (!r.number(x) || !r.number(alpha) || !r.number(beta) || !r.flag(cumulative)) return r.failure();
  if (x < 0 || alpha <= 0 || beta <= 0)
    return fail(K::Num, "WEIBULL.DIST: requires x >= 0, alpha > 0, beta > 0, got x={}, alpha={}, beta={}", mn(x),
                mn(alpha), mn(beta));
  if (!positive_finite(alpha) || !positive_finite(beta)) return invalid_parameters("WEIBULL.DIST");
  const double c = std::pow(beta, -alpha);
  const double xa = std::pow(x, alpha);
  if (cumulative) return number_result(-std::expm1(-xa * c));
  return number_result(alpha * std::pow(x / beta, alpha - 1) * std::exp(-xa * c) / beta);
}

// Confidence intervals.

CellValue fn_confidence_norm(Args args) {
  ArgReader r(args);
  double alpha, sd, size;
  if (!r.number(alpha) || !r.number(sd) || !r.floored(size)) return r.failure();
  if (!(alpha > 0 && alpha < 1 && sd > 0 && size >= 1))
    return fail(K::Num,
                "CONFIDENCE.NORM: requires 0 < alpha < 1, standard_dev > 0, size >= 1, got alpha={}, "
                "standard_dev={}, size={}",
                mn(alpha), mn(sd), mn(size));
  const double z = -st::kSqrt2 * st::erfc_inv(2 * (1 - alpha / 2));
  return number_result(sd * z / std::sqrt(size));
}

CellValue fn_confidence_t(Args args) {
  ArgReader r(args);
  double alpha, sd, size;
  if (!r.number(alpha) || !r.number(sd) || !r.floored(size)) return r.failure();
  if (!(alpha > 0 && alpha < 1 && sd > 0 && size >= 2))
    return fail(K::Num,
                "CONFIDENCE.T: requires 0 < alpha < 1, standard_dev > 0, size >= 2, got alpha={}, "
                "standard_dev={}, size={}",
                mn(alpha), mn(sd), mn(size));
  const double df = size - 1;
  if (!(df > 0)) return invalid_parameters("CONFIDENCE.T");
  return number_result(sd * st::t_quantile(1 - alpha / 2, df) / std::sqrt(size));
}

// Gamma distribution and function.

CellValue fn_gamma_dist(Args args) {
  ArgReader r(args);
  double x, alpha, beta;
  bool cumulative;
  if (!r.number(x) || !r.number(alpha) || !r.number(beta) || !r.flag(cumulative)) return r.failure();
  if (x < 0 || alpha <= 0 || beta <= 0)
    return fail(K::Num, "GAMMA.DIST: requires x >= 0, alpha > 0, beta > 0, got x={}, alpha={}, beta={}", mn(x),
                mn(alpha), mn(beta));
  const double rate = 1 / beta;
  if (!gamma_params_ok(alpha, rate)) return invalid_parameters("GAMMA.DIST");
  if (cumulative) return number_result(x == 0 ? 0.0 : st::gamma_p(alpha, x * rate));
  if (x == 0) return number_result(alpha == 1 ? rate : alpha > 1 ? 0.0 : HUGE_VAL);
  // r^α·x^(α−1)·e^(−rx)/Γ(α) = r·(unit-rate density at rx).
  return number_result(rate * st::gamma_density(alpha, x * rate));
}

CellValue fn_gamma_inv(Args args) {
  ArgReader r(args);
  double p, alpha, beta;
  if (!r.number(p) || !r.number(alpha) || !r.number(beta)) return r.failure();
  if (!(p >= 0 && p <= 1) || alpha <= 0 || beta <= 0)
    return fail(K::Num, "GAMMA.INV: requires 0 <= probability <= 1, alpha > 0, beta > 0, got p={}, alpha={}, beta={}",
                mn(p), mn(alpha), mn(beta));
  const double rate = 1 / beta;
  if (!gamma_params_ok(alpha, rate)) return invalid_parameters("GAMMA.INV");
  if (p == 0) return number_result(0);
  return number_result(st::gamma_p_inv(alpha, p) / rate);
}

CellValue fn_gamma(Args args) {
  ArgReader r(args);
  double x;
  if (!r.number(x)) return r.failure();
  if (x <= 0 && x == std::floor(x)) return fail(K::Num, "GAMMA: x must not be a non-positive integer, got {}", mn(x));
  const double g = st::gamma_fn(x);
  if (!std::isfinite(g)) return fail(K::Num, "GAMMA: result is too large or undefined for x={}", mn(x));
  return number_result(g);
}

CellValue fn_gammaln(Args args) {
  ArgReader r(args);
  double x;
  if (!r.number(x)) return r.failure();
  if (x <= 0) return fail(K::Num, "GAMMALN: x must be > 0, got {}", mn(x));
  return number_result(st::ln_gamma_fn(x));
}

// Beta distribution on [A, B].

CellValue fn_beta_dist(Args args) {
  ArgReader r(args);
  double x, alpha, beta, a, b;
  bool cumulative;
  if (!r.number(x) || !r.number(alpha) || !r.number(beta) || !r.flag(cumulative) || !r.number_or(a, 0) ||
      !r.number_or(b, 1))
    return r.failure();
  return beta_cdf_body("BETA.DIST", "<", x, alpha, beta, a, b, cumulative);
}

CellValue fn_betadist(Args args) {
  ArgReader r(args);
  double x, alpha, beta, a, b;
  if (!r.number(x) || !r.number(alpha) || !r.number(beta) || !r.number_or(a, 0) || !r.number_or(b, 1))
    return r.failure();
  return beta_cdf_body("BETADIST", "<=", x, alpha, beta, a, b, true);
}

CellValue fn_beta_inv(Args args) {
  ArgReader r(args);
  double p, alpha, beta, a, b;
  if (!r.number(p) || !r.number(alpha) || !r.number(beta) || !r.number_or(a, 0) || !r.number_or(b, 1))
    return r.failure();
  if (!(p >= 0 && p <= 1) || alpha <= 0 || beta <= 0 || a >= b)
    return fail(K::Num,
                "BETA.INV: requires 0 <= probability <= 1, alpha > 0, beta > 0, A < B, got p={}, alpha={}, beta={}, "
                "A={}, B={}",
                mn(p), mn(alpha), mn(beta), mn(a), mn(b));
  if (!beta_params_ok(alpha, beta)) return invalid_parameters("BETA.INV");
  return number_result(a + st::ibeta_inv(alpha, beta, p) * (b - a));
}

}  // namespace functions::internal
