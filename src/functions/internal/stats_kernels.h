// Special functions and distribution kernels of the statistical functions.
// Every kernel returns NaN for a NaN argument and for parameters outside its
// domain, and never throws; callers turn non-finite results into #NUM!.
// Boost stays in the .cpp.
#pragma once
#include <cstdint>

namespace functions::internal::stats {

inline constexpr double kSqrt2 = 1.4142135623730951;
inline constexpr double kSqrt2Pi = 2.5066282746310007;

// Error function complement and its inverse on [0, 2] (+inf at 0, -inf at 2).
double erfc(double x);
double erfc_inv(double z);

// Standard normal: Φ(z) = ½·erfc(−z/√2), its upper tail ½·erfc(z/√2),
// φ(z) and Φ⁻¹(p) = −√2·erfc⁻¹(2p).
double normal_cdf(double z);
double normal_upper(double z);
double normal_pdf(double z);
double normal_quantile(double p);

// Γ, lnΓ (x > 0), regularised incomplete gamma P and Q = 1 − P, their
// inverses in x, and the unit-rate gamma density x^(a−1)·e^(−x)/Γ(a).
double gamma_fn(double x);
double ln_gamma_fn(double x);
double gamma_p(double a, double x);
double gamma_q(double a, double x);
double gamma_p_inv(double a, double p);  // 0 at p = 0, +inf at p = 1
double gamma_q_inv(double a, double q);  // +inf at q = 0, 0 at q = 1
double gamma_density(double a, double x);

// Regularised incomplete beta I(x; a, b), its complement, its inverse in x
// (0 at p = 0, 1 at p = 1) and the beta density.
double ibeta(double a, double b, double x);
double ibetac(double a, double b, double x);
double ibeta_inv(double a, double b, double p);
double beta_density(double a, double b, double x);

// Student's t with real ν > 0 (ν = +inf is the standard normal).
double t_cdf(double x, double nu);
double t_upper(double x, double nu);  // 1 − CDF(x)
double t_pdf(double x, double nu);
double t_quantile(double p, double nu);

// F with ν₁, ν₂ degrees of freedom.
double f_cdf(double x, double d1, double d2);
double f_upper(double x, double d1, double d2);  // 1 − CDF(x)
double f_pdf(double x, double d1, double d2);
double f_quantile(double p, double d1, double d2);        // x with CDF(x) = p
double f_upper_quantile(double q, double d1, double d2);  // x with 1 − CDF(x) = q

// Chi-squared with ν degrees of freedom (gamma with shape ν/2, rate ½).
double chisq_cdf(double x, double nu);
double chisq_upper(double x, double nu);
double chisq_pdf(double x, double nu);
double chisq_quantile(double p, double nu);
double chisq_upper_quantile(double q, double nu);

// Binomial with n trials and success probability p; k successes.
double binomial_pmf(std::uint64_t n, std::uint64_t k, double p);
double binomial_cdf(std::uint64_t n, std::uint64_t k, double p);
double binomial_upper(std::uint64_t n, std::uint64_t k, double p);  // P(X > k)

// ln C(n, k) for k <= n, through lnΓ.
double ln_choose(double n, double k);

}  // namespace functions::internal::stats
