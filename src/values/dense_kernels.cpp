#include "values/dense_kernels.h"

#include <algorithm>
#include <cmath>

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
