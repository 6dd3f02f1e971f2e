#include "functions/internal/stats_kernels.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

namespace functions::internal::stats {
namespace {

namespace bp = boost::math::policies;

// Far beyond what any ordinary argument needs; a series that runs this long
// is giving up on huge parameters.
constexpr unsigned long kMaxSeriesIterations = 100000;

// Domain errors and poles come back as NaN and overflow as inf. A series or
// iteration that does not converge (huge parameters) is reported by an
// exception, which the wrappers below turn into NaN: its partial result
// would be a wrong answer.
using Policy = bp::policy<bp::domain_error<bp::ignore_error>, bp::pole_error<bp::ignore_error>,
                          bp::overflow_error<bp::ignore_error>, bp::underflow_error<bp::ignore_error>,
                          bp::denorm_error<bp::ignore_error>, bp::evaluation_error<bp::throw_on_error>,
                          bp::rounding_error<bp::ignore_error>, bp::indeterminate_result_error<bp::ignore_error>,
                          bp::max_series_iterations<kMaxSeriesIterations>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

template <typename F>
double guarded(F&& f) noexcept {
  try {
    return static_cast<double>(f());
  } catch (const std::exception&) {
    return kNaN;
  }
}

// Shapes from which Boost's series stop converging (or lose digits); there
// the uniform asymptotic forms below serve, with errors of order 1/shape.
constexpr double kLargeGammaShape = 1e10;
constexpr double kLargeBetaShape = 1e11;

double erfc_raw(double x) { return guarded([&] { return boost::math::erfc(x, Policy()); }); }
double phi_raw(double z) { return 0.5 * erfc_raw(-z / kSqrt2); }
double density_raw(double z) { return std::exp(-z * z / 2) / kSqrt2Pi; }
// Φ⁻¹(p), negated when `upper` (the z whose upper tail is p).
double quantile_raw(double p, bool upper) {
  const double z = -kSqrt2 * guarded([&] { return boost::math::erfc_inv(2 * p, Policy()); });
  return upper ? -z : z;
}

// Temme's uniform expansion of P(a, x) (or Q), first term: with λ = x/a and
// η = sign(λ − 1)·√(2(λ − 1 − ln λ)), Q = ½·erfc(η√(a/2)) + R and
// P = ½·erfc(−η√(a/2)) − R, R = e^(−aη²/2)/√(2πa)·(1/(λ − 1) − 1/η).
double gamma_large(double a, double x, bool upper) {
  const double d = (x - a) / a;
  // λ − 1 − ln λ = d − ln(1 + d) cancels for small d; its series serves there.
  double excess = 0;
  if (std::fabs(d) < 1e-2) {
    double power = d;
    for (int k = 2; k <= 12; ++k) {
      power *= -d;
      excess -= power / k;
    }
  } else {
    excess = d - std::log1p(d);
  }
  const double eta = std::copysign(std::sqrt(std::max(2 * excess, 0.0)), d);
  // 1/(λ − 1) − 1/η cancels near λ = 1; its series serves there.
  const double c0 = std::fabs(eta) < 1e-3 ? -1.0 / 3 + eta * (1.0 / 12 + eta * (-2.0 / 135 + eta / 864))
                                          : 1 / d - 1 / eta;
  const double r = std::exp(-a * eta * eta / 2) / std::sqrt(2 * std::numbers::pi * a) * c0;
  const double s = eta * std::sqrt(a / 2);
  return upper ? 0.5 * erfc_raw(s) + r : 0.5 * erfc_raw(-s) - r;
}

// Cornish–Fisher: x = a + √a·z + (z² − 1)/3 for the gamma with shape a.
double gamma_large_inv(double a, double p, bool upper) {
  const double z = quantile_raw(p, upper);
  return a + std::sqrt(a) * z + (z * z - 1) / 3;
}

// The beta distribution with both shapes large: mean, its complement, the
// standard deviation and the skewness, formed without overflow.
struct BetaShape {
  double mean, cmean, sd, skew;
  explicit BetaShape(double a, double b) {
    const double n = a + b;
    mean = a / n;
    cmean = b / n;
    sd = std::sqrt(mean * cmean / (n + 1));
    skew = 2 * ((b - a) / (n + 2)) * (std::sqrt(n + 1) / std::sqrt(a) / std::sqrt(b));
  }
};

// Edgeworth's first correction to the normal limit:
// I ≈ Φ(z) − φ(z)·γ/6·(z² − 1).
double beta_large(double a, double b, double x, bool upper) {
  const BetaShape s(a, b);
  const double z = (x - s.mean) / s.sd;
  const double correction = density_raw(z) * s.skew / 6 * (z * z - 1);
  return upper ? phi_raw(-z) + correction : phi_raw(z) - correction;
}

// Cornish–Fisher for the same: t = mean + sd·(z + γ/6·(z² − 1)), and its
// complement formed from the complementary mean.
double beta_large_inv(double a, double b, double p, bool upper, double* xc) {
  const BetaShape s(a, b);
  const double z = quantile_raw(p, upper);
  const double w = s.sd * (z + s.skew / 6 * (z * z - 1));
  *xc = std::clamp(s.cmean - w, 0.0, 1.0);
  return std::clamp(s.mean + w, 0.0, 1.0);
}

bool large_beta(double a, double b) { return std::min(a, b) >= kLargeBetaShape; }

// The Boost operations used here, with the policy and the guard, and the
// asymptotic forms for large shapes.
namespace safe {
double erfc(double x) { return erfc_raw(x); }
double erfc_inv(double z) { return guarded([&] { return boost::math::erfc_inv(z, Policy()); }); }
double tgamma(double x) { return guarded([&] { return boost::math::tgamma(x, Policy()); }); }
double lgamma(double x) { return guarded([&] { return boost::math::lgamma(x, Policy()); }); }
double tgamma_delta_ratio(double z, double d) {
  return guarded([&] { return boost::math::tgamma_delta_ratio(z, d, Policy()); });
}
double gamma_p(double a, double x) {
  if (a >= kLargeGammaShape) return gamma_large(a, x, false);
  return guarded([&] { return boost::math::gamma_p(a, x, Policy()); });
}
double gamma_q(double a, double x) {
  if (a >= kLargeGammaShape) return gamma_large(a, x, true);
  return guarded([&] { return boost::math::gamma_q(a, x, Policy()); });
}
double gamma_p_inv(double a, double p) {
  if (a >= kLargeGammaShape) return gamma_large_inv(a, p, false);
  return guarded([&] { return boost::math::gamma_p_inv(a, p, Policy()); });
}
double gamma_q_inv(double a, double q) {
  if (a >= kLargeGammaShape) return gamma_large_inv(a, q, true);
  return guarded([&] { return boost::math::gamma_q_inv(a, q, Policy()); });
}
double gamma_p_derivative(double a, double x) {
  return guarded([&] { return boost::math::gamma_p_derivative(a, x, Policy()); });
}
double ibeta(double a, double b, double x) {
  if (large_beta(a, b)) return beta_large(a, b, x, false);
  return guarded([&] { return boost::math::ibeta(a, b, x, Policy()); });
}
double ibetac(double a, double b, double x) {
  if (large_beta(a, b)) return beta_large(a, b, x, true);
  return guarded([&] { return boost::math::ibetac(a, b, x, Policy()); });
}
double ibeta_derivative(double a, double b, double x) {
  return guarded([&] { return boost::math::ibeta_derivative(a, b, x, Policy()); });
}
double ibeta_inv(double a, double b, double p, double* xc) {
  if (large_beta(a, b)) return beta_large_inv(a, b, p, false, xc);
  return guarded([&] { return boost::math::ibeta_inv(a, b, p, xc, Policy()); });
}
double ibetac_inv(double a, double b, double q, double* xc) {
  if (large_beta(a, b)) return beta_large_inv(a, b, q, true, xc);
  return guarded([&] { return boost::math::ibetac_inv(a, b, q, xc, Policy()); });
}
}  // namespace safe

bool any_nan(double a, double b = 0, double c = 0) { return std::isnan(a) || std::isnan(b) || std::isnan(c); }

// Beta shape parameters must be positive and finite for the Boost routines.
bool beta_shapes_ok(double a, double b) { return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b); }

// x with I(x; a, b) = p and its complement 1 − x, both to full relative
// precision; p near 1 goes through the complement inverse at pc = 1 − p,
// which a caller may know more exactly than 1 − p rounds.
void ibeta_inverse_pair(double a, double b, double p, double& x, double& xc, double pc) {
  xc = kNaN;
  if (p <= 0.5) {
    x = safe::ibeta_inv(a, b, p, &xc);
  } else {
    x = safe::ibetac_inv(a, b, pc, &xc);
  }
}
void ibeta_inverse_pair(double a, double b, double p, double& x, double& xc) {
  ibeta_inverse_pair(a, b, p, x, xc, 1 - p);
}

}  // namespace

double erfc(double x) {
  if (std::isnan(x)) return kNaN;
  if (std::isinf(x)) return x > 0 ? 0.0 : 2.0;
  return safe::erfc(x);
}

double erfc_inv(double z) {
  if (std::isnan(z) || z < 0 || z > 2) return kNaN;
  if (z == 0) return kInf;
  if (z == 2) return -kInf;
  return safe::erfc_inv(z);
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
  return safe::tgamma(x);
}

double ln_gamma_fn(double x) {
  if (!(x > 0)) return kNaN;
  if (std::isinf(x)) return kInf;
  return safe::lgamma(x);
}

double gamma_p(double a, double x) {
  if (any_nan(a, x) || !(a > 0) || x < 0) return kNaN;
  if (std::isinf(x)) return std::isinf(a) ? kNaN : 1.0;
  return safe::gamma_p(a, x);
}

double gamma_q(double a, double x) {
  if (any_nan(a, x) || !(a > 0) || x < 0) return kNaN;
  if (std::isinf(x)) return std::isinf(a) ? kNaN : 0.0;
  return safe::gamma_q(a, x);
}

double gamma_p_inv(double a, double p) {
  if (any_nan(a, p) || !(a > 0) || p < 0 || p > 1) return kNaN;
  if (p == 0) return 0;
  if (p == 1) return kInf;
  // The complement form keeps the precision of upper quantiles.
  if (p > 0.5) return safe::gamma_q_inv(a, 1 - p);
  return safe::gamma_p_inv(a, p);
}

double gamma_q_inv(double a, double q) {
  if (any_nan(a, q) || !(a > 0) || q < 0 || q > 1) return kNaN;
  if (q == 0) return kInf;
  if (q == 1) return 0;
  if (q > 0.5) return safe::gamma_p_inv(a, 1 - q);
  return safe::gamma_q_inv(a, q);
}

double gamma_density(double a, double x) {
  if (any_nan(a, x) || !(a > 0)) return kNaN;
  if (x < 0 || std::isinf(x)) return 0;
  if (x == 0) return a == 1 ? 1.0 : a > 1 ? 0.0 : kInf;
  return safe::gamma_p_derivative(a, x);
}

double ibeta(double a, double b, double x) {
  if (any_nan(a, b, x) || !beta_shapes_ok(a, b) || x < 0 || x > 1) return kNaN;
  return safe::ibeta(a, b, x);
}

double ibetac(double a, double b, double x) {
  if (any_nan(a, b, x) || !beta_shapes_ok(a, b) || x < 0 || x > 1) return kNaN;
  return safe::ibetac(a, b, x);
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
  return safe::ibeta_derivative(a, b, x);
}

namespace {

// P(T > |x|) = ½·I(ν/(ν + x²); ν/2, ½), taken through the complement when
// ν/(ν + x²) is near 1 so that small x keeps its precision.
double t_tail(double x, double nu) {
  if (any_nan(x, nu) || !(nu > 0)) return kNaN;
  if (std::isinf(nu)) return normal_upper(std::fabs(x));
  if (std::isinf(x)) return 0;
  const double x2 = x * x;
  if (nu > 2 * x2) return 0.5 * safe::ibetac(0.5, nu / 2, x2 / (nu + x2));
  return 0.5 * safe::ibeta(nu / 2, 0.5, nu / (nu + x2));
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
  const double ratio = 1 / safe::tgamma_delta_ratio(nu / 2, 0.5);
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
  if (a.y > 0.5) return safe::ibetac(d2 / 2, d1 / 2, a.yc);
  return safe::ibeta(d1 / 2, d2 / 2, a.y);
}

double f_upper(double x, double d1, double d2) {
  if (any_nan(x, d1, d2) || !f_params_ok(d1, d2)) return kNaN;
  if (x <= 0) return 1;
  if (std::isinf(x)) return 0;
  const FArg a = f_arg(x, d1, d2);
  if (a.saturated) return 0;
  if (a.y > 0.5) return safe::ibeta(d2 / 2, d1 / 2, a.yc);
  return safe::ibetac(d1 / 2, d2 / 2, a.y);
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
  const double deriv = a.y > 0.5 ? safe::ibeta_derivative(d2 / 2, d1 / 2, a.yc)
                                 : safe::ibeta_derivative(d1 / 2, d2 / 2, a.y);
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
  return safe::ibeta_derivative(a, b, p) / (static_cast<double>(n) + 1);
}

double binomial_cdf(std::uint64_t n, std::uint64_t k, double p) {
  if (std::isnan(p) || p < 0 || p > 1) return kNaN;
  if (k >= n) return 1;
  // I(1 − p; n − k, k + 1), taken as the complement at p itself so that a
  // small p keeps its digits.
  return safe::ibetac(static_cast<double>(k) + 1, static_cast<double>(n - k), p);
}

double binomial_upper(std::uint64_t n, std::uint64_t k, double p) {
  if (std::isnan(p) || p < 0 || p > 1) return kNaN;
  if (k >= n) return 0;
  return safe::ibeta(static_cast<double>(k) + 1, static_cast<double>(n - k), p);
}

double ln_choose(double n, double k) {
  if (k == 0 || k == n) return 0;
  return ln_gamma_fn(n + 1) - ln_gamma_fn(k + 1) - ln_gamma_fn(n - k + 1);
}

}  // namespace functions::internal::stats
