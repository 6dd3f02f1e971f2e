// Float-to-integer conversion without undefined behaviour: NaN gives 0 and
// out-of-range values clamp to the target's bounds (fractions truncate).
#pragma once
#include <cmath>
#include <concepts>
#include <limits>
#include <utility>

namespace base {

template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F value) {
  if (std::isnan(value)) return 0;
  constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
  // 2^bits as a float is exact; anything at or above it clamps.
  constexpr F hi_excl = static_cast<F>(std::numeric_limits<I>::max()) + F(1) == static_cast<F>(std::numeric_limits<I>::max())
                            ? static_cast<F>(std::numeric_limits<I>::max())
                            : static_cast<F>(std::numeric_limits<I>::max()) + F(1);
  if (value <= lo) return std::numeric_limits<I>::min();
  if (value >= hi_excl) return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}

// Integer to a narrower integer, clamping.
template <std::integral To, std::integral From>
constexpr To saturating_int(From value) {
  if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (std::cmp_greater(value, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

}  // namespace base
