#include "formula/a1_ranges.h"

#include <limits>

namespace formula {

std::optional<A1Position> a1_cell_position(std::string_view text) {
  std::uint32_t col_value = 0;
  std::uint64_t row_value = 0;
  bool letters = false, digits = false, row_overflow = false;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      letters = true;
      col_value = col_value * 26u + static_cast<std::uint32_t>(c - 'A' + 1);  // wraps by design
    } else if (c >= '0' && c <= '9') {
      digits = true;
      row_value = row_value * 10 + static_cast<std::uint64_t>(c - '0');
      if (row_value > std::numeric_limits<std::uint32_t>::max()) row_overflow = true;
      if (row_overflow) row_value = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    }
  }
  if (!letters || !digits || row_overflow || row_value == 0) return std::nullopt;
  return A1Position{static_cast<std::uint32_t>(row_value - 1), col_value == 0 ? 0u : col_value - 1};
}

std::optional<A1Range> parse_a1_range(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  auto a = a1_cell_position(text.substr(0, colon));
  auto b = a1_cell_position(text.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  return A1Range{*a, *b};
}

}  // namespace formula
