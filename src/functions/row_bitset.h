// A set of positions 0..n-1 of a range as 64-bit words: the masks that the
// multi-criteria aggregates AND together, one criterion at a time.
#pragma once
#include <cstdint>
#include <vector>

namespace functions {

struct RowBitset {
  std::vector<std::uint64_t> words;  // bit i is bit i % 64 of word i / 64
  std::uint32_t bit_length = 0;      // bits at and above it stay clear

  static RowBitset zeros(std::uint32_t n);

  // Positions must lie below bit_length (a fault otherwise).
  void set(std::uint32_t i);
  bool test(std::uint32_t i) const;
  std::uint32_t count() const;

  // Keeps the positions also set in `other`; positions at or beyond
  // other.bit_length become clear, bits of `other` beyond ours are ignored.
  void and_with(const RowBitset& other);

  friend bool operator==(const RowBitset&, const RowBitset&) = default;
};

RowBitset all_ones_bitset(std::uint32_t n);

}  // namespace functions
