#include "values/dense_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace values {

namespace {

// The index range [lo, hi) of the column that rows from..to cover.
bool covered(const DenseColumnView& c, std::uint32_t from_row, std::uint32_t to_row, std::size_t& lo, std::size_t& hi) {
  if (c.values.empty() || from_row > to_row) return false;
  std::int64_t first = c.first_row;
  std::int64_t last = first + static_cast<std::int64_t>(c.values.size()) - 1;
  std::int64_t a = std::max<std::int64_t>(from_row, first);
  std::int64_t b = std::min<std::int64_t>(to_row, last);
  if (a > b) return false;
  lo = static_cast<std::size_t>(a - first);
  hi = static_cast<std::size_t>(b - first) + 1;
  return true;
}

template <typename Better>
std::optional<double> extreme(const DenseColumnView& c, std::uint32_t from_row, std::uint32_t to_row, Better better) {
  std::size_t lo, hi;
  if (!covered(c, from_row, to_row, lo, hi)) return std::nullopt;
  std::optional<double> best;
  for (std::size_t i = lo; i < hi; ++i) {
    double v = c.values[i];
    if (std::isnan(v)) continue;
    if (!best || better(v, *best)) best = v;
  }
  return best;
}

}  // namespace

namespace {
// Four lanes of doubles and their comparison masks; the compiler splits them
// into pairs where the processor has no wider registers.
using Quad = double __attribute__((vector_size(32)));
using QuadMask = long long __attribute__((vector_size(32)));

// Sums over whole numbers: the numbers, their magnitudes (which bound every
// running sum), the count, and a flag for any number that is not whole.
struct Lanes {
  Quad sum{}, magnitude{};
  QuadMask count{}, broken{};
};

#if defined(__x86_64__) && defined(__linux__)
#define ZUV_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZUV_WIDE_CLONES
#endif

// Adds values[from, to) (a multiple of four long) to the lanes.
ZUV_WIDE_CLONES void add_quads(Lanes& l, const double* v, std::size_t from, std::size_t to) {
  const QuadMask abs_bits = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
  const Quad two52 = {0x1p52, 0x1p52, 0x1p52, 0x1p52};
  Quad sum = l.sum, magnitude = l.magnitude;
  QuadMask count = l.count, broken = l.broken;
  for (std::size_t i = from; i < to; i += 4) {
    Quad x;
    std::memcpy(&x, v + i, sizeof x);
    const QuadMask number = x == x;  // all ones where a number is
    const Quad kept = (Quad)((QuadMask)x & number);
    const Quad a = (Quad)((QuadMask)kept & abs_bits);
    sum += kept;
    magnitude += a;
    count -= number;
    // Below 2^52, a magnitude is whole exactly when rounding through 2^52 keeps it.
    broken |= ((a + two52) - two52) != a;
  }
  l.sum = sum;
  l.magnitude = magnitude;
  l.count = count;
  l.broken = broken;
}
}  // namespace

std::optional<ExactSum> dense_exact_whole_sum(std::span<const double> values) {
  constexpr std::size_t kBlock = 4096;
  Lanes l;
  const std::size_t n = values.size();
  const double* v = values.data();
  const std::size_t quads = n - n % 4;
  for (std::size_t start = 0; start < quads; start += kBlock) {
    add_quads(l, v, start, std::min(quads, start + kBlock));
    if ((l.broken[0] | l.broken[1] | l.broken[2] | l.broken[3]) != 0) return std::nullopt;
  }
  double tail[4] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  std::copy(v + quads, v + n, tail);
  add_quads(l, tail, 0, 4);
  if ((l.broken[0] | l.broken[1] | l.broken[2] | l.broken[3]) != 0) return std::nullopt;
  // The magnitudes' sum rounds upward past 2^53 only if it truly gets there;
  // below it every running sum, in any order, is exact.
  const double bound = ((l.magnitude[0] + l.magnitude[1]) + l.magnitude[2]) + l.magnitude[3];
  if (!(bound < 0x1p53)) return std::nullopt;
  const auto taken = static_cast<std::size_t>(l.count[0] + l.count[1] + l.count[2] + l.count[3]);
  return ExactSum{((l.sum[0] + l.sum[1]) + l.sum[2]) + l.sum[3], taken};
}

std::optional<double> dense_column_max(const DenseColumnView& column, std::uint32_t from_row, std::uint32_t to_row) {
  return extreme(column, from_row, to_row, [](double v, double best) { return v > best; });
}

std::optional<double> dense_column_min(const DenseColumnView& column, std::uint32_t from_row, std::uint32_t to_row) {
  return extreme(column, from_row, to_row, [](double v, double best) { return v < best; });
}

double dense_masked_sum(std::span<const double> values, const BitMaskView& mask, std::size_t start, std::size_t end) {
  std::size_t bits = std::min(mask.len_bits, mask.words.size() * 64);
  end = std::min({end, values.size(), bits});
  double sum = 0;
  for (std::size_t i = start; i < end; ++i) {
    if (((mask.words[i / 64] >> (i % 64)) & 1u) == 0) continue;
    double v = values[i];
    if (!std::isnan(v)) sum += v;
  }
  return sum;
}

}  // namespace values
