// One-pass summary of a range's values: occurrence counts of numbers, texts
// and truth values, and order statistics and moments of the numbers.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "values/cell_value.h"

namespace scheduler {

struct Fx64Hash {
  std::size_t operator()(std::uint64_t x) const noexcept;
};
struct FxTextHash {
  std::size_t operator()(const std::string& s) const noexcept;
};

// NaNs map to one quiet NaN pattern and -0 to 0.
std::uint64_t number_key(double x);

using NumberCounts = boost::unordered_flat_map<std::uint64_t, std::uint64_t, Fx64Hash>;
using TextCounts = boost::unordered_flat_map<std::string, std::uint64_t, FxTextHash>;

struct RangeValueStats {
  std::vector<double> numbers;  // ascending
  NumberCounts number_counts;
  TextCounts text_counts;  // keyed by lower-case text
  boost::unordered_flat_map<bool, std::uint64_t> boolean_counts;
  NumberCounts numeric_text_counts;
  std::uint64_t count = 0;
  double min = 0;
  double max = 0;
  double sum = 0;
  double mean = 0;
  double std_dev = 0;  // sample
};

RangeValueStats range_value_stats(std::span<const values::CellValue> values);
// Texts in plain decimal notation (no exponent) counted by their number.
NumberCounts count_numeric_texts(const TextCounts& text_counts);

}  // namespace scheduler
