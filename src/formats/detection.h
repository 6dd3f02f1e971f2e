// What a number-format code shows, read from the code's text alone (no parse,
// no locale): date and time tests and the category of a format dialog.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

enum class FormatCategory : std::uint8_t {
  General = 0,
  Number = 1,
  Currency = 2,
  Accounting = 3,
  Date = 4,
  Time = 5,
  Percentage = 6,
  Fraction = 7,
  Scientific = 8,
  Text = 9,
  Special = 10,
  Custom = 11,
};

// "General", "Number", ... as the host receives them.
std::string_view format_category_text(FormatCategory category);

// The code without escapes, bracketed parts and quoted texts.
std::string strip_format_literals(std::string_view code);
bool is_date_time_format(std::string_view code);
// Neither strips: callers pass a stripped code.
bool has_date_tokens(std::string_view text);
bool has_time_tokens(std::string_view text);
FormatCategory detect_format_category(std::string_view code);

}  // namespace formats
