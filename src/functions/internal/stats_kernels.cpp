#include "functions/internal/stats_kernels.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>
#include <numbers>

namespace functions::internal::stats {
namespace {

namespace bp = boost::math::policies;

// Boost reports every failure as a value: domain errors and poles as NaN,
// overflow as inf, a stalled series with its last estimate.
using Policy = bp::policy<bp::domain_error<bp::ignore_error>, bp::pole_error<bp::ignore_error>,
                          bp::overflow_error<bp::ignore_error>, bp::underflow_error<bp::ignore_error>,
                          bp::denorm_error<bp::ignore_error>, bp::evaluation_error<bp::ignore_error>,
                          bp::rounding_error<bp::ignore_error>, bp::indeterminate_result_error<bp::ignore_error>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool any_nan(double a, double b = 0, double c = 0) { return std::isnan(a) || std::isnan(b) || std::isnan(c); }

// Beta shape parameters must be positive and finite for the Boost routines.
bool beta_shapes_ok(double a, double b) { return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b); }

// x with I(x; a, b) = p and its complement 1 − x, both to full relative
// precision; p near 1 goes through the complement inverse at pc = 1 − p,
// which a caller may know more exactly than 1 − p rounds.
void ibeta_inverse_pair(double a, double b, double p, double& x, double& xc, double pc) {
  if (p <= 0.5) {
    x = boost::math::ibeta_inv(a, b, p, &xc, Policy());
  } else {
    x = boost::math::ibetac_inv(a, b, pc, &xc, Policy());
  }
}
void ibeta_inverse_pair(double a, double b, double p, double& x, double& xc) {
  ibeta_inverse_pair(a, b, p, x, xc, 1 - p);
}

}  // namespace

double erfc(double x) {
  if (std::isnan(x)) return kNaN;
  if (std::isinf(x)) return x > 0 ? 0.0 : 2.0;
  return boost::math::erfc(x, Policy());
}

double erfc_inv(double z) {
  if (std::isnan(z) || z < 0 || z > 2) return kNaN;
  if (z == 0) return kInf;
  if (z == 2) return -kInf;
  return boost::math::erfc_inv(z, Policy());
}

double normal_cdf(double z) { return 0.5 * erfc(-z / kSqrt2); }
double normal_upper(double z) { return 0.5 * erfc(z / kSqrt2); }
double normal_pdf(double z) { return std::exp(-z * z / 2) / kSqrt2Pi; }
double normal_quantile(double p) {
  if (std::isnan(p)) return kNaN;
  return -kSqrt2 * erfc_inv(2 * p);
}

double gamma_fn(double x) {
  if (std::isnan(x)) return kNaN;
  return boost::math::tgamma(x, Policy());
}

double ln_gamma_fn(double x) {
  if (!(x > 0)) return kNaN;
  if (std::isinf(x)) return kInf;
  return boost::math::lgamma(x, Policy());
}

double gamma_p(double a, double x) {
  if (any_nan(a, x) || !(a > 0) || x < 0) return kNaN;
  if (std::isinf(x)) return std::isinf(a) ? kNaN : 1.0;
  return boost::math::gamma_p(a, x, Policy());
}

double gamma_q(double a, double x) {
  if (any_nan(a, x) || !(a > 0) || x < 0) return kNaN;
  if (std::isinf(x)) return std::isinf(a) ? kNaN : 0.0;
  return boost::math::gamma_q(a, x, Policy());
}

double gamma_p_inv(double a, double p) {
  if (any_nan(a, p) || !(a > 0) || p < 0 || p > 1) return kNaN;
  if (p == 0) return 0;
  if (p == 1) return kInf;
  // The complement form keeps the precision of upper quantiles.
  if (p > 0.5) return boost::math::gamma_q_inv(a, 1 - p, Policy());
  return boost::math::gamma_p_inv(a, p, Policy());
}

double gamma_q_inv(double a, double q) {
  if (any_nan(a, q) || !(a > 0) || q < 0 || q > 1) return kNaN;
  if (q == 0) return kInf;
  if (q == 1) return 0;
  if (q > 0.5) return boost::math::gamma_p_inv(a, 1 - q, Policy());
  return boost::math::gamma_q_inv(a, q, Policy());
}

double gamma_density(double a, double x) {
  if (any_nan(a, x) || !(a > 0)) return kNaN;
  if (x < 0 || std::isinf(x)) return 0;
  if (x == 0) return a == 1 ? 1.0 : a > 1 ? 0.0 : kInf;
  return boost::math::gamma_p_derivative(a, x, Policy());
}

double ibeta(double a, double b, double x) {
  if (any_nan(a, b, x) || !beta_shapes_ok(a, b) || x < 0 || x > 1) return kNaN;
  return boost::math::ibeta(a, b, x, Policy());
}

double ibetac(double a, double b, double x) {
  if (any_nan(a, b, x) || !beta_shapes_ok(a, b) || x < 0 || x > 1) return kNaN;
  return boost::math::ibetac(a, b, x, Policy());
}

double ibeta_inv(double a, double b, double p) {
  if (any_nan(a, b, p) || !beta_shapes_ok(a, b) || p < 0 || p > 1) return kNaN;
  if (p == 0) return 0;
  if (p == 1) return 1;
  double x, xc;
  ibeta_inverse_pair(a, b, p, x, xc);
  return x;
}

double beta_density(double a, double b, double x) {
  if (any_nan(a, b, x) || !beta_shapes_ok(a, b)) return kNaN;
  if (x < 0 || x > 1) return 0;
  if (a == 1 && b == 1) return 1;
  if (x == 0) return a == 1 ? b : a > 1 ? 0.0 : kInf;
  if (x == 1) return b == 1 ? a : b > 1 ? 0.0 : kInf;
  return boost::math::ibeta_derivative(a, b, x, Policy());
}

namespace {

// P(T > |x|) = ½·I(ν/(ν + x²); ν/2, ½), taken through the complement when
// ν/(ν + x²) is near 1 so that small x keeps its precision.
double t_tail(double x, double nu) {
  if (any_nan(x, nu) || !(nu > 0)) return kNaN;
  if (std::isinf(nu)) return normal_upper(std::fabs(x));
  if (std::isinf(x)) return 0;
  const double x2 = x * x;
  if (nu > 2 * x2) return 0.5 * boost::math::ibetac(0.5, nu / 2, x2 / (nu + x2), Policy());
  return 0.5 * boost::math::ibeta(nu / 2, 0.5, nu / (nu + x2), Policy());
}

}  // namespace

double t_cdf(double x, double nu) {
  const double tail = t_tail(x, nu);
  return x <= 0 ? tail : 1 - tail;
}

double t_upper(double x, double nu) {
  const double tail = t_tail(x, nu);
  return x > 0 ? tail : 1 - tail;
}

double t_pdf(double x, double nu) {
  if (any_nan(x, nu) || !(nu > 0)) return kNaN;
  if (std::isinf(nu)) return normal_pdf(x);
  if (std::isinf(x)) return 0;
  // Γ((ν+1)/2)/Γ(ν/2) as one ratio: the difference of two lnΓ loses digits
  // for large ν.
  const double ratio = 1 / boost::math::tgamma_delta_ratio(nu / 2, 0.5, Policy());
  const double power = std::exp(-(nu + 1) / 2 * std::log1p(x * x / nu));
  return ratio * power / std::sqrt(nu * std::numbers::pi);
}

double t_quantile(double p, double nu) {
  if (any_nan(p, nu) || !(nu > 0) || p < 0 || p > 1) return kNaN;
  if (std::isinf(nu)) return normal_quantile(p);
  // y = I⁻¹(2·min(p, 1 − p); ν/2, ½), t = ±√(ν·(1 − y)/y).
  const bool upper = p >= 0.5;
  // Both q and 1 − q are exact here.
  const double q = upper ? 2 * (1 - p) : 2 * p;
  const double qc = upper ? 2 * p - 1 : 1 - 2 * p;
  if (q == 0) return upper ? kInf : -kInf;
  if (q == 1) return 0;
  double y, yc;
  ibeta_inverse_pair(nu / 2, 0.5, q, y, yc, qc);
  const double t = std::sqrt(nu * yc / y);
  return upper ? t : -t;
}

namespace {

// y = ν₁x/(ν₁x + ν₂) and its complement ν₂/(ν₁x + ν₂), for 0 < x < inf.
struct FArg {
  double y, yc;
  bool saturated;  // ν₁x overflowed: y is 1
};

FArg f_arg(double x, double d1, double d2) {
  const double v1x = d1 * x;
  if (std::isinf(v1x)) return {1, 0, true};
  const double denom = v1x + d2;
  return {v1x / denom, d2 / denom, false};
}

bool f_params_ok(double d1, double d2) { return d1 > 0 && d2 > 0 && std::isfinite(d1) && std::isfinite(d2); }

}  // namespace

double f_cdf(double x, double d1, double d2) {
  if (any_nan(x, d1, d2) || !f_params_ok(d1, d2)) return kNaN;
  if (x <= 0) return 0;
  if (std::isinf(x)) return 1;
  const FArg a = f_arg(x, d1, d2);
  if (a.saturated) return 1;
  if (a.y > 0.5) return boost::math::ibetac(d2 / 2, d1 / 2, a.yc, Policy());
  return boost::math::ibeta(d1 / 2, d2 / 2, a.y, Policy());
}

double f_upper(double x, double d1, double d2) {
  if (any_nan(x, d1, d2) || !f_params_ok(d1, d2)) return kNaN;
  if (x <= 0) return 1;
  if (std::isinf(x)) return 0;
  const FArg a = f_arg(x, d1, d2);
  if (a.saturated) return 0;
  if (a.y > 0.5) return boost::math::ibeta(d2 / 2, d1 / 2, a.yc, Policy());
  return boost::math::ibetac(d1 / 2, d2 / 2, a.y, Policy());
}

double f_pdf(double x, double d1, double d2) {
  if (any_nan(x, d1, d2) || !f_params_ok(d1, d2)) return kNaN;
  if (x <= 0 || std::isinf(x)) return 0;
  const FArg a = f_arg(x, d1, d2);
  if (a.saturated) return 0;
  // f(x) = dI(y)/dy · dy/dx with dy/dx = ν₁ν₂/(ν₁x + ν₂)², formed as two
  // factors so the square cannot overflow.
  const double denom = d1 * x + d2;
  const double scale = (d1 / denom) * (d2 / denom);
  const double deriv = a.y > 0.5 ? boost::math::ibeta_derivative(d2 / 2, d1 / 2, a.yc, Policy())
                                 : boost::math::ibeta_derivative(d1 / 2, d2 / 2, a.y, Policy());
  return scale * deriv;
}

double f_quantile(double p, double d1, double d2) {
  if (any_nan(p, d1, d2) || !f_params_ok(d1, d2) || p < 0 || p > 1) return kNaN;
  if (p == 0) return 0;
  if (p == 1) return kInf;
  double y, yc;
  ibeta_inverse_pair(d1 / 2, d2 / 2, p, y, yc);
  return d2 * y / (d1 * yc);
}

double f_upper_quantile(double q, double d1, double d2) {
  if (any_nan(q, d1, d2) || q < 0 || q > 1) return kNaN;
  // The x whose upper tail is q is the x whose CDF is 1 − q; the beta
  // inverse is taken on the side that keeps q's precision.
  if (!f_params_ok(d1, d2)) return kNaN;
  if (q == 1) return 0;
  if (q == 0) return kInf;
  double y, yc;
  // I(y; a, b) = 1 − q  ⇔  I(yc; b, a) = q.
  ibeta_inverse_pair(d2 / 2, d1 / 2, q, yc, y);
  return d2 * y / (d1 * yc);
}

double chisq_cdf(double x, double nu) {
  if (any_nan(x, nu)) return kNaN;
  if (x <= 0) return 0;
  return gamma_p(nu / 2, x / 2);
}

double chisq_upper(double x, double nu) {
  if (any_nan(x, nu)) return kNaN;
  if (x <= 0) return 1;
  return gamma_q(nu / 2, x / 2);
}

double chisq_pdf(double x, double nu) { return gamma_density(nu / 2, x / 2) / 2; }
double chisq_quantile(double p, double nu) { return 2 * gamma_p_inv(nu / 2, p); }
double chisq_upper_quantile(double q, double nu) { return 2 * gamma_q_inv(nu / 2, q); }

double binomial_pmf(std::uint64_t n, std::uint64_t k, double p) {
  if (k > n) return 0;
  if (std::isnan(p) || p < 0 || p > 1) return kNaN;
  if (p == 0) return k == 0 ? 1.0 : 0.0;
  if (p == 1) return k == n ? 1.0 : 0.0;
  // C(n, k)·p^k·(1 − p)^(n−k) = ∂I(p; k+1, n−k+1)/∂p / (n + 1): one
  // evaluation that neither overflows nor loses digits to lnΓ differences.
  const double a = static_cast<double>(k) + 1;
  const double b = static_cast<double>(n - k) + 1;
  return boost::math::ibeta_derivative(a, b, p, Policy()) / (static_cast<double>(n) + 1);
}

double binomial_cdf(std::uint64_t n, std::uint64_t k, double p) {
  if (std::isnan(p) || p < 0 || p > 1) return kNaN;
  if (k >= n) return 1;
  // I(1 − p; n − k, k + 1), taken as the complement at p itself so that a
  // small p keeps its digits.
  return boost::math::ibetac(static_cast<double>(k) + 1, static_cast<double>(n - k), p, Policy());
}

double binomial_upper(std::uint64_t n, std::uint64_t k, double p) {
  if (std::isnan(p) || p < 0 || p > 1) return kNaN;
  if (k >= n) return 0;
  return boost::math::ibeta(static_cast<double>(k) + 1, static_cast<double>(n - k), p, Policy());
}

double ln_choose(double n, double k) {
  if (k == 0 || k == n) return 0;
  return ln_gamma_fn(n + 1) - ln_gamma_fn(k + 1) - ln_gamma_fn(n - k + 1);
}

}  // namespace functions::internal::stats
