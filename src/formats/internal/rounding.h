// Rounding steps shared by the number renderers.
#pragma once
#include <cmath>

namespace formats::internal {

// 10^n for n >= 0; exact up to 10^22, infinite beyond the double range.
double pow10(int n);

// Half away from zero, on the value as it is (no correction of x.4999...).
inline double round_half_away(double r) { return r >= 0 ? std::floor(r + 0.5) : std::ceil(r - 0.5); }

// Cuts r to 15 significant digits, removing binary representation noise.
inline double trim_noise(double r) {
  if (!std::isfinite(r) || r == 0) return r;
  double k = 14 - std::floor(std::log10(std::fabs(r)));
  if (k < 0 || k > 20) return r;
  double p = pow10(static_cast<int>(k));
  return round_half_away(r * p) / p;
}

}  // namespace formats::internal
