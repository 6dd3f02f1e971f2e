// Small byte-level text helpers shared by the format code parser and renderers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace formats::internal {

inline std::string ascii_upper(std::string_view s) { return base::ascii_upper_string(s); }
inline constexpr bool ascii_ieq(std::string_view a, std::string_view b) { return base::ascii_iequals(a, b); }

// Bytes of the UTF-8 character starting at pos (1 for a stray or truncated byte).
inline std::size_t utf8_len(std::string_view s, std::size_t pos) {
  auto b = static_cast<std::uint8_t>(s[pos]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (pos + n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<std::uint8_t>(s[pos + i]) & 0xC0) != 0x80) return 1;
  return n;
}

// Appends the decimal digits of v.
void append_uint(std::string& out, std::uint64_t v);
// Appends v in decimal, left-padded with '0' to width characters.
void append_padded(std::string& out, std::uint64_t v, std::size_t width);

}  // namespace formats::internal
