// Lenient readers of A1 range texts ("B2:D10") where ranges pass between
// positions and stored text: no sheet names, whole rows or columns.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace formula {

struct A1Position {
  std::uint32_t row = 0;  // 0-based
  std::uint32_t col = 0;  // 0-based
  friend bool operator==(const A1Position&, const A1Position&) = default;
};

struct A1Range {
  A1Position start, end;  // as written: neither ordered nor checked
  friend bool operator==(const A1Range&, const A1Range&) = default;
};

// "$" dropped; the ASCII letters and the digits are collected wherever they
// stand ("2B" reads as B2), everything else is skipped. None without letters
// or digits, for row 0 and for a row beyond 32 bits; the column arithmetic
// wraps like unsigned 32-bit numbers.
std::optional<A1Position> a1_cell_position(std::string_view text);

// Exactly two sides around one ":".
std::optional<A1Range> parse_a1_range(std::string_view text);

}  // namespace formula
