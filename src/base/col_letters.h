// Column numbers (0-based) and their letters: bijective base 26, A..Z, no zero.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

void col_to_letter(std::string& out, std::uint32_t col);
std::string col_to_letter_string(std::uint32_t col);
// None for the empty text, any non-letter, or a value beyond 32 bits.
std::optional<std::uint32_t> letter_to_col(std::string_view letters);

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxCols = 16384;

}  // namespace base
