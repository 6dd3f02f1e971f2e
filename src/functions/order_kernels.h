// Kernels over ascending numbers that the registered order statistics and
// the evaluator's own forms of them share: percentile interpolation, the
// rank band of a value, and exact powers of ten for cutting ranks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace functions {

// At least one number; 0 <= k <= 1.
double percentile_inclusive(std::span<const double> v, double k);
// At least one number; none when k * (n + 1) falls outside 1 .. n.
std::optional<double> percentile_exclusive(std::span<const double> v, double k);

struct RankPosition {
  std::size_t position = 0;  // values strictly before x in the chosen order
  std::size_t ties = 0;
};
// x within 1e-10 of a listed value; none when it is not in the list (NaN never is).
std::optional<RankPosition> rank_position(std::span<const double> ascending, double x, bool ascending_order);

// 10^s by repeated squaring (exact while the powers are); infinite once it overflows.
double power_of_ten(std::uint64_t s);

}  // namespace functions
