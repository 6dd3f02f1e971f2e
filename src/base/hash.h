// Fixed, fast, non-cryptographic hashing for identities and positions.
#pragma once
#include <cstddef>
#include <cstdint>

namespace base {

// Multiplicative word mixer; the same input always hashes the same (no seeding).
struct FxHasher {
  static constexpr std::uint64_t kSeed = 0x517cc1b727220a95ULL;
  std::uint64_t state = 0;
  constexpr void add(std::uint64_t word) {
    state = ((state << 5) | (state >> 59)) ^ word;
    state *= kSeed;
  }
  constexpr std::size_t finish() const { return static_cast<std::size_t>(state); }
};

constexpr std::size_t hash_pair(std::uint32_t a, std::uint32_t b) {
  FxHasher h;
  h.add((static_cast<std::uint64_t>(a) << 32) | b);
  return h.finish();
}

struct PositionHash {
  template <class P>
  std::size_t operator()(const P& p) const noexcept { return hash_pair(p.row, p.col); }
};

}  // namespace base
