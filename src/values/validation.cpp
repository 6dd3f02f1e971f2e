#include "values/validation.h"

#include <fmt/format.h>

#include "values/number_display.h"

namespace values {

std::optional<ValidationCell> parse_validation_cell(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '$') ++i;
  std::uint64_t col = 0;
  std::size_t letters = 0;
  for (; i < text.size(); ++i, ++letters) {
    char c = text[i];
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A' + 1;
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 1;
    else break;
    col = col * 26 + static_cast<std::uint64_t>(v);
    if (col > 0xFFFFFFFFull) return std::nullopt;  // past any column number we can hold
  }
  if (letters == 0 || i >= text.size()) return std::nullopt;
  std::uint64_t row = 0;
  std::size_t digits = 0;
  bool sign_allowed = true;  // one "+" may lead the digits ("$" signs aside)
  for (std::size_t j = i; j < text.size(); ++j) {
    char c = text[j];
    if (c == '$') continue;
    if (c == '+' && sign_allowed) {
      sign_allowed = false;
      continue;
    }
    sign_allowed = false;
    if (c < '0' || c > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(c - '0');
    if (row > 0xFFFFFFFFull) return std::nullopt;
    ++digits;
  }
  if (digits == 0 || row == 0) return std::nullopt;
  return ValidationCell{static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(col - 1)};
}

std::string validation_position_key(ValidationCell cell) { return fmt::format("{}:{}", cell.row, cell.col); }

std::vector<std::pair<std::string, std::string>> validation_range_keys(std::span<const std::string> ranges) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& text : ranges) {
    std::string_view t = text;
    std::size_t colon = t.find(':');
    bool two_pieces = colon != std::string_view::npos && t.find(':', colon + 1) == std::string_view::npos;
    auto start = parse_validation_cell(t.substr(0, colon));
    if (!start) continue;
    auto end = two_pieces ? parse_validation_cell(t.substr(colon + 1)) : start;
    if (!end) continue;
    out.emplace_back(validation_position_key(*start), validation_position_key(*end));
  }
  return out;
}

SchemaConstraints validation_constraints(std::int32_t op, std::string_view first, std::optional<std::string_view> second) {
  SchemaConstraints c;
  std::optional<double> a = parse_number_text(first);
  std::optional<double> b = second ? parse_number_text(*second) : std::nullopt;
  switch (op) {
    case 0: c.min = a, c.max = b; break;
    case 1: c.not_between_min = a, c.not_between_max = b; break;
    case 2: c.equal = a; break;
    case 3: c.not_equal = a; break;
    case 4: c.exclusive_min = a; break;
    case 5: c.exclusive_max = a; break;
    case 6: c.min = a; break;
    case 7: c.max = a; break;
    default: break;
  }
  return c;
}

}  // namespace values
