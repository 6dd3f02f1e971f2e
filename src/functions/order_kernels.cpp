#include "functions/order_kernels.h"

#include <algorithm>
#include <cmath>

#include "base/saturating_cast.h"

namespace functions {

double percentile_inclusive(std::span<const double> v, double k) {
  const std::size_t n = v.size();
  if (n == 1) return v[0];
  const double h = k * static_cast<double>(n - 1);
  const double f = std::floor(h);
  const auto i = base::saturating_cast<std::size_t>(f);
  if (i + 1 < n) return v[i] + (h - f) * (v[i + 1] - v[i]);
  return v[std::min(i, n - 1)];
}

std::optional<double> percentile_exclusive(std::span<const double> v, double k) {
  const std::size_t n = v.size();
  const double h = k * static_cast<double>(n + 1);
  if (!(h >= 1) || h > static_cast<double>(n)) return std::nullopt;
  const double f = std::floor(h);
  const auto i = base::saturating_cast<std::size_t>(f);
  if (i >= n) return v[n - 1];
  return v[i - 1] + (h - f) * (v[i] - v[i - 1]);
}

std::optional<RankPosition> rank_position(std::span<const double> ascending, double x, bool ascending_order) {
  constexpr double kTolerance = 1e-10;
  if (ascending.empty() || std::isnan(x)) return std::nullopt;
  const auto lo = static_cast<std::size_t>(
      std::lower_bound(ascending.begin(), ascending.end(), x - kTolerance) - ascending.begin());
  const auto hi = static_cast<std::size_t>(
      std::upper_bound(ascending.begin(), ascending.end(), x + kTolerance) - ascending.begin());
  if (lo >= hi) return std::nullopt;
  return RankPosition{ascending_order ? lo : ascending.size() - hi, hi - lo};
}

double power_of_ten(std::uint64_t s) {
  double result = 1, base = 10;
  while (s != 0) {
    if (s & 1) result *= base;
    s >>= 1;
    if (s != 0) base *= base;
  }
  return result;
}

}  // namespace functions
