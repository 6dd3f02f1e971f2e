// Kernels over dense numeric columns: one double per row from a first row on,
// NaN where the row holds no number. The evaluator's dense aggregates call them.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace values {

struct DenseColumnView {
  std::int32_t first_row = 0;
  std::span<const double> values;
};

// Bit i of the mask (word i / 64, bit i % 64) selects index i.
struct BitMaskView {
  std::span<const std::uint64_t> words;
  std::size_t len_bits = 0;
};

// Largest / smallest number in rows from_row..to_row (inclusive) that the
// column covers; none when those rows hold no number.
std::optional<double> dense_column_max(const DenseColumnView& column, std::uint32_t from_row, std::uint32_t to_row);
std::optional<double> dense_column_min(const DenseColumnView& column, std::uint32_t from_row, std::uint32_t to_row);

// Sum of the numbers at indexes start..end (end exclusive, relative to the
// column's first row) whose mask bit is set; the range is cut to the values
// and to the mask. NaN entries are skipped.
double dense_masked_sum(std::span<const double> values, const BitMaskView& mask, std::size_t start, std::size_t end);

// The compensated sum of the numbers (NaN entries skipped) and their count,
// when every number is whole and every running sum stays below 2^53: then no
// addition rounds, in any order, and the compensated sum equals the plain one,
// which this adds in independent lanes. None when that does not hold (the
// caller adds one by one).
struct ExactSum {
  double sum = 0;
  std::size_t count = 0;
};
std::optional<ExactSum> dense_exact_whole_sum(std::span<const double> values);

}  // namespace values
