// Display text of a number under a format code and a locale.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/format_code.h"
#include "formats/locale.h"

namespace formats {

struct FormatColor {
  enum class Kind : std::uint8_t { Black, Blue, Cyan, Green, Magenta, Red, White, Yellow, Indexed };
  Kind kind = Kind::Black;
  std::uint8_t index = 0;  // palette number 1..56, Indexed only

  bool operator==(const FormatColor&) const = default;
};

struct FormattedValue {
  std::string text;
  std::optional<FormatColor> color;
  bool is_error = false;

  bool operator==(const FormattedValue&) const = default;
};

// Never fails; a malformed code renders by the same rules.
FormattedValue format_number(std::string_view code, const LocaleInfo& locale, double value);

// The exponent form of a non-negative magnitude.
std::string format_scientific(bool negative, const FormatSection& section, std::string_view decimal_separator,
                              double magnitude);

// A section without digit placeholders: its literals, spaces and percent signs.
std::string render_literal_section(std::span<const FormatToken> tokens);

// The colour a section's colour name selects, if any.
std::optional<FormatColor> color_from_name(std::string_view name);

}  // namespace formats
