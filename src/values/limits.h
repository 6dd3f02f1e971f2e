// Size limits on what one formula can build, so no input can exhaust memory.
#pragma once
#include <cstdint>

namespace values {

// The longest text a text-growing operation (the & operator, SUBSTITUTE) may
// produce, in characters.
inline constexpr std::uint64_t kMaxResultTextChars = 2'000'000;

}  // namespace values
