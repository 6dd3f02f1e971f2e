// The culture record that display texts are rendered under.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// Owns all of its texts (UTF-8). Built afresh by every lookup; never changes.
struct LocaleInfo {
  std::string tag;
  std::string english_name;
  std::string native_name;
  std::string language;
  std::string decimal_separator;
  std::string thousands_separator;
  std::string negative_sign;
  std::string positive_sign;
  std::string percent_symbol;
  std::string per_mille_symbol;
  std::string currency_symbol;
  std::string currency_code;
  std::string date_separator;
  std::string time_separator;
  std::string short_date_pattern;
  std::string long_date_pattern;
  std::string short_time_pattern;
  std::string long_time_pattern;
  std::string am_designator;
  std::string pm_designator;
  std::array<std::string, 12> month_names;
  std::array<std::string, 12> short_month_names;
  std::array<std::string, 7> day_names;  // Sunday first, as the two lists below
  std::array<std::string, 7> short_day_names;
  std::array<std::string, 7> shortest_day_names;
  std::string true_text;
  std::string false_text;
  std::string list_separator;
  std::uint8_t number_negative_pattern = 0;
  std::uint8_t group_size = 0;
  std::uint8_t percent_positive_pattern = 0;
  std::uint8_t percent_negative_pattern = 0;
  std::uint8_t currency_positive_pattern = 0;
  std::uint8_t currency_negative_pattern = 0;
  std::uint8_t currency_decimal_digits = 0;
  std::uint8_t first_day_of_week = 0;
};

LocaleInfo en_us_locale();
// Exact, case-sensitive match of one of the nine other built-in tags; any other
// text (also "en-US") gives English (United States).
LocaleInfo locale_for_culture(std::string_view tag);

// The month (1 to 12) that a typed month name denotes under the locale.
std::optional<int> month_from_name(std::string_view text, const LocaleInfo& locale);

}  // namespace formats
