#include "functions/row_bitset.h"

#include <algorithm>
#include <bit>

#include "base/fault.h"

namespace functions {
namespace {

std::size_t word_count(std::uint32_t n) { return (static_cast<std::size_t>(n) + 63) / 64; }

}  // namespace

RowBitset RowBitset::zeros(std::uint32_t n) {
  RowBitset b;
  b.words.assign(word_count(n), 0);
  b.bit_length = n;
  return b;
}

void RowBitset::set(std::uint32_t i) {
  ZUV_ASSERT(i < bit_length, "RowBitset::set beyond its length");
  words[i / 64] |= std::uint64_t{1} << (i % 64);
}

bool RowBitset::test(std::uint32_t i) const { return i < bit_length && ((words[i / 64] >> (i % 64)) & 1) != 0; }

std::uint32_t RowBitset::count() const {
  std::uint32_t n = 0;
  for (std::uint64_t w : words) n += static_cast<std::uint32_t>(std::popcount(w));
  return n;
}

void RowBitset::and_with(const RowBitset& other) {
  // Bits past either length are clear in both, so a word loop over the
  // common words, with our remaining words cleared, keeps exactly the
  // positions below both lengths that both hold.
  std::size_t common = std::min(words.size(), other.words.size());
  for (std::size_t i = 0; i < common; ++i) words[i] &= other.words[i];
  for (std::size_t i = common; i < words.size(); ++i) words[i] = 0;
}

RowBitset all_ones_bitset(std::uint32_t n) {
  RowBitset b;
  b.words.assign(word_count(n), ~std::uint64_t{0});
  b.bit_length = n;
  if (n % 64 != 0) b.words.back() = (std::uint64_t{1} << (n % 64)) - 1;
  return b;
}

}  // namespace functions
