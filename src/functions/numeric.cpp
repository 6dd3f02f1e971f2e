#include "functions/numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace functions {

double ln_gamma(double x) {
  if (x <= 0) return 0;
  if (x < 0.5) return std::log(std::numbers::pi / std::sin(std::numbers::pi * x)) - ln_gamma(1 - x);
  static constexpr double kG = 7;
  static constexpr double kCoefficients[9] = {
      0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
      771.32342877765313,   -176.61502916214059,   12.507343278686905,
      -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
  x -= 1;
  double a = kCoefficients[0];
  const double t = x + kG + 0.5;
  for (int i = 1; i < 9; ++i) a += kCoefficients[i] / (x + i);
  return 0.5 * std::log(2 * std::numbers::pi) + (x + 0.5) * std::log(t) - t + std::log(a);
}

double binomial_coefficient(std::int64_t n, std::int64_t k) {
  if (k > n) return 0;
  if (k == 0 || k == n) return 1;
  const std::int64_t j = std::min(k, n - k);
  double r;
  if (n <= 20) {
    r = 1;
    for (std::int64_t c = 1; c <= j; ++c) r *= static_cast<double>(n - c + 1) / static_cast<double>(c);
  } else {
    const double nd = static_cast<double>(n), jd = static_cast<double>(j);
    r = std::exp(ln_gamma(nd + 1) - ln_gamma(jd + 1) - ln_gamma(nd - jd + 1));
  }
  return round_half_away(r);
}

}  // namespace functions
