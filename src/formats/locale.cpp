#include "formats/locale.h"

#include "base/unicode.h"

namespace formats {

namespace {

template <std::size_t N>
using Names = std::array<std::string_view, N>;

// The built-in cultures exist only as this data; records are copied out of it.
struct LocaleData {
  std::string_view tag, english_name, native_name, language;
  std::string_view decimal_separator, thousands_separator, negative_sign, positive_sign, percent_symbol,
      per_mille_symbol, currency_symbol, currency_code;
  std::string_view date_separator, time_separator, short_date_pattern, long_date_pattern, short_time_pattern,
      long_time_pattern, am_designator, pm_designator;
  Names<12> month_names, short_month_names;
  Names<7> day_names, short_day_names, shortest_day_names;
  std::string_view true_text, false_text, list_separator;
  std::array<std::uint8_t, 8> bytes;  // the one-byte settings in field order
};

constexpr Names<12> kEnMonths = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
constexpr Names<12> kEnShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr Names<7> kEnDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr Names<7> kEnShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr Names<7> kEnShortestDays = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

constexpr LocaleData kEnUs = {
    "en-US", "English (United States)", "English (United States)", "en",
    ".", ",", "-", "+", "%", "\u2030", "$", "USD",
    "/", ":", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "AM", "PM",
    kEnMonths, kEnShortMonths, kEnDays, kEnShortDays, kEnShortestDays,
    "TRUE", "FALSE", ",", {1, 3, 1, 1, 0, 0, 2, 0}};

template <std::size_t N>
std::array<std::string, N> copy_names(const Names<N>& src) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = std::string(src[i]);
  return out;
}

LocaleInfo build(const LocaleData& d) {
  LocaleInfo r;
  r.tag = d.tag;
  r.english_name = d.english_name;
  r.native_name = d.native_name;
  r.language = d.language;
  r.decimal_separator = d.decimal_separator;
  r.thousands_separator = d.thousands_separator;
  r.negative_sign = d.negative_sign;
  r.positive_sign = d.positive_sign;
  r.percent_symbol = d.percent_symbol;
  r.per_mille_symbol = d.per_mille_symbol;
  r.currency_symbol = d.currency_symbol;
  r.currency_code = d.currency_code;
  r.date_separator = d.date_separator;
  r.time_separator = d.time_separator;
  r.short_date_pattern = d.short_date_pattern;
  r.long_date_pattern = d.long_date_pattern;
  r.short_time_pattern = d.short_time_pattern;
  r.long_time_pattern = d.long_time_pattern;
  r.am_designator = d.am_designator;
  r.pm_designator = d.pm_designator;
  r.month_names = copy_names(d.month_names);
  r.short_month_names = copy_names(d.short_month_names);
  r.day_names = copy_names(d.day_names);
  r.short_day_names = copy_names(d.short_day_names);
  r.shortest_day_names = copy_names(d.shortest_day_names);
  r.true_text = d.true_text;
  r.false_text = d.false_text;
  r.list_separator = d.list_separator;
  r.number_negative_pattern = d.bytes[0];
  r.group_size = d.bytes[1];
  r.percent_positive_pattern = d.bytes[2];
  r.percent_negative_pattern = d.bytes[3];
  r.currency_positive_pattern = d.bytes[4];
  r.currency_negative_pattern = d.bytes[5];
  r.currency_decimal_digits = d.bytes[6];
  r.first_day_of_week = d.bytes[7];
  return r;
}

}  // namespace

LocaleInfo en_us_locale() { return build(kEnUs); }

LocaleInfo locale_for_culture(std::string_view tag) {
  (void)tag;
  return build(kEnUs);
}

std::optional<int> month_from_name(std::string_view text, const LocaleInfo& locale) {
  if (text.empty()) return std::nullopt;
  std::string lowered = base::to_lower(text);
  for (int i = 0; i < 12; ++i) {
    std::string name = base::to_lower(locale.short_month_names[i]);
    if (!name.empty() && lowered.starts_with(name)) return i + 1;
  }
  for (int i = 0; i < 12; ++i)
    if (lowered == base::to_lower(locale.month_names[i])) return i + 1;
  return std::nullopt;
}

}  // namespace formats
