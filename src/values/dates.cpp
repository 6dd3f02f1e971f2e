#include "values/dates.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/fault.h"
#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "base/ascii.h"

namespace values {

namespace {

// Day number (since 1970-01-01) of 1899-12-31, the day before serial 1.
constexpr std::int64_t kSerialEpoch = -25568;
constexpr std::int64_t kLastSerial = 3'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A left-to-right reader over one trimmed text.
struct Cursor {
  std::string_view t;
  std::size_t i = 0;
  bool at_end() const { return i >= t.size(); }
  char peek() const { return i < t.size() ? t[i] : '\0'; }
  bool eat(char c) {
    if (peek() != c || at_end()) return false;
    ++i;
    return true;
  }
  // A run of ASCII digits as an unsigned 32-bit number; none when there is no
  // digit or the run overflows.
  std::optional<std::uint32_t> number() {
    if (at_end() || !is_digit(t[i])) return std::nullopt;
    std::uint64_t v = 0;
    while (!at_end() && is_digit(t[i])) {
      v = v * 10 + static_cast<std::uint64_t>(t[i] - '0');
      if (v > 0xFFFFFFFFull) return std::nullopt;
      ++i;
    }
    return static_cast<std::uint32_t>(v);
  }
  // At least three letters; the first three name the month.
  std::optional<std::uint32_t> month_name() {
    std::size_t start = i;
    while (!at_end() && is_letter(t[i])) ++i;
    if (i - start < 3) return std::nullopt;
    static constexpr std::string_view kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                     "jul", "aug", "sep", "oct", "nov", "dec"};
    char key[3] = {base::ascii_lower(t[start]), base::ascii_lower(t[start + 1]), base::ascii_lower(t[start + 2])};
    for (std::uint32_t m = 0; m < 12; ++m)
      if (std::string_view(key, 3) == kMonths[m]) return m + 1;
    return std::nullopt;
  }
  void skip_spaces() {
    while (peek() == ' ' && !at_end()) ++i;
  }
};

std::uint32_t pivot_year(std::uint32_t y) {
  if (y >= 100) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<double> finish(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  if (year > 9999) return std::nullopt;
  return validated_ymd_to_serial(static_cast<std::int32_t>(year), month, day);
}

// The year digits that must reach the end of the text.
std::optional<std::uint32_t> final_number(Cursor& c) {
  auto n = c.number();
  if (!n || !c.at_end()) return std::nullopt;
  return n;
}

std::optional<double> date_of_trimmed(std::string_view t) {
  Cursor c{t};
  if (c.at_end()) return std::nullopt;
  if (is_letter(c.peek())) {
    auto month = c.month_name();
    if (!month) return std::nullopt;
    c.skip_spaces();
    auto day = c.number();
    if (!day) return std::nullopt;
    c.eat(',');
    c.skip_spaces();
    auto year = final_number(c);
    if (!year) return std::nullopt;
    return finish(pivot_year(*year), *month, *day);
  }
  if (!is_digit(c.peek())) return std::nullopt;
  auto first = c.number();
  if (!first || c.at_end()) return std::nullopt;
  // month/day/year with one separator throughout
  auto mdy = [&](char sep) -> std::optional<double> {
    auto day = c.number();
    if (!day || !c.eat(sep)) return std::nullopt;
    auto year = final_number(c);
    if (!year) return std::nullopt;
    return finish(pivot_year(*year), *first, *day);
  };
  if (c.eat('/')) return mdy('/');
  if (!c.eat('-')) return std::nullopt;
  if (*first >= 100) {
    auto month = c.number();
    if (!month || !c.eat('-')) return std::nullopt;
    auto day = final_number(c);
    if (!day) return std::nullopt;
    return finish(*first, *month, *day);
  }
  if (is_letter(c.peek())) {
    auto month = c.month_name();
    if (!month || !c.eat('-')) return std::nullopt;
    auto year = final_number(c);
    if (!year) return std::nullopt;
    return finish(pivot_year(*year), *month, *first);
  }
  if (is_digit(c.peek())) return mdy('-');
  return std::nullopt;
}

// hh:mm[:ss][ am|pm] of an already trimmed text, as a day fraction.
std::optional<double> time_of_day(std::string_view t) {
  Cursor c{t};
  if (!is_digit(c.peek())) return std::nullopt;
  auto hour = c.number();
  if (!hour || !c.eat(':') || !is_digit(c.peek())) return std::nullopt;
  auto minute = c.number();
  if (!minute) return std::nullopt;
  std::uint32_t second = 0;
  if (c.eat(':')) {
    auto s = c.number();
    if (!s) return std::nullopt;
    second = *s;
  }
  std::string_view suffix = base::trim_white_space(t.substr(c.i));
  std::uint32_t h = *hour;
  if (suffix.empty()) {
    if (h > 23) return std::nullopt;
  } else if (base::ascii_iequals(suffix, "am")) {
    if (h < 1 || h > 12) return std::nullopt;
    if (h == 12) h = 0;
  } else if (base::ascii_iequals(suffix, "pm")) {
    if (h < 1 || h > 12) return std::nullopt;
    if (h != 12) h += 12;
  } else {
    return std::nullopt;
  }
  if (*minute > 59 || second > 59) return std::nullopt;
  return (static_cast<double>(h) * 3600.0 + static_cast<double>(*minute) * 60.0 + static_cast<double>(second)) / 86400.0;
}

std::optional<double> datetime_of_trimmed(std::string_view t) {
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != ' ' || !is_digit(t[i + 1]) || t.find(':', i + 1) == std::string_view::npos) continue;
    auto date = date_of_trimmed(base::trim_white_space(t.substr(0, i)));
    if (!date) continue;
    auto time = time_of_day(base::trim_white_space(t.substr(i + 1)));
    if (time) return *date + *time;
  }
  return std::nullopt;
}

std::unexpected<DateTextError> text_error(std::string_view text, std::string_view expected) {
  return std::unexpected(DateTextError{std::string(text), expected});
}

bool is_last_of_february(const Ymd& d) {
  return d.month == 2 && d.day == days_in_month(d.year, 2);
}

std::int64_t days360_count(bool european, double start, double end) {
  Ymd a = serial_to_ymd(start), b = serial_to_ymd(end);
  std::int64_t d1 = a.day, d2 = b.day;
  if (european) {
    if (d1 == 31) d1 = 30;
    if (d2 == 31) d2 = 30;
  } else {
    if (d1 == 31) d1 = 30;
    bool start_feb = is_last_of_february(a);
    if (start_feb) d1 = 30;
    if (start_feb && is_last_of_february(b)) d2 = 30;
    else if (d2 == 31 && d1 >= 30) d2 = 30;
  }
  return (static_cast<std::int64_t>(b.year) - a.year) * 360 +
         (static_cast<std::int64_t>(b.month) - static_cast<std::int64_t>(a.month)) * 30 + (d2 - d1);
}

}  // namespace

bool is_leap_year(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::uint32_t days_in_month(std::int32_t year, std::uint32_t month) {
  static constexpr std::uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) base::fault(fmt::format("days_in_month: invalid month {} (must be 1..=12)", month));
  if (month == 2 && is_leap_year(year)) return 29;
  return kDays[month - 1];
}

std::int64_t days_from_civil(std::int64_t y, std::uint32_t m, std::uint32_t d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = m > 2 ? m - 3 : m + 9;
  const std::int64_t doy = (153 * mp + 2) / 5 + static_cast<std::int64_t>(d) - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

NaiveDate civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return NaiveDate{base::saturating_int<std::int32_t>(y), static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(d)};
}

double ymd_to_serial(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  return date_serial_from_ymd(year, month, base::saturating_int<std::int32_t>(day));
}

std::optional<double> validated_ymd_to_serial(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
    return std::nullopt;
  return ymd_to_serial(year, month, day);
}

double date_serial_from_ymd(std::int32_t year, std::uint32_t month, std::int32_t day) {
  if (month < 1 || month > 12) base::fault(fmt::format("date_serial_from_ymd: invalid month {} (must be 1..=12)", month));
  std::int64_t count = days_from_civil(year, month, 1) + (static_cast<std::int64_t>(day) - 1) - kSerialEpoch;
  if (count >= 60) ++count;
  return static_cast<double>(count);
}

Ymd serial_to_ymd(double serial) {
  std::int64_t n = base::saturating_cast<std::int64_t>(std::floor(serial));
  if (n == 60) return {1900, 2, 29};
  if (n == 0) return {1900, 1, 0};
  if (n < 0 || n > kLastSerial) return {9999, 12, 31};
  if (n <= 31) return {1900, 1, static_cast<std::uint32_t>(n)};
  if (n < 60) return {1900, 2, static_cast<std::uint32_t>(n - 31)};
  NaiveDate d = civil_from_days(kSerialEpoch - 1 + n);  // from 1899-12-30 on
  return {d.year, d.month, d.day};
}

double naive_date_to_serial(NaiveDate date) {
  std::int64_t count = days_from_civil(date.year, date.month, date.day) - kSerialEpoch;
  if (date >= NaiveDate{1900, 3, 1}) ++count;
  return static_cast<double>(count);
}

std::optional<NaiveDate> serial_to_naive_date(double serial) {
  std::int64_t n = base::saturating_cast<std::int64_t>(std::floor(serial));
  if (n < 0) return std::nullopt;
  if (n == 0) return NaiveDate{1899, 12, 31};
  if (n == 60) return NaiveDate{1900, 3, 1};
  Ymd d = serial_to_ymd(serial);
  return NaiveDate{d.year, d.month, d.day};
}

std::optional<double> parse_date_text(std::string_view text) { return date_of_trimmed(base::trim_white_space(text)); }

std::expected<double, DateTextError> parse_date_text_result(std::string_view text) {
  if (auto v = parse_date_text(text)) return *v;
  return text_error(text, "date");
}

std::expected<double, DateTextError> parse_datetime_text(std::string_view text) {
  if (auto v = datetime_of_trimmed(base::trim_white_space(text))) return *v;
  return text_error(text, "datetime");
}

std::expected<double, DateTextError> parse_time_text(std::string_view text) {
  if (auto v = time_of_day(base::trim_white_space(text))) return *v;
  return text_error(text, "time");
}

std::optional<double> parse_date_or_time_text(std::string_view text) {
  std::string_view t = base::trim_white_space(text);
  if (auto v = date_of_trimmed(t)) return v;
  if (auto v = datetime_of_trimmed(t)) return v;
  return time_of_day(t);
}

double days360(std::int32_t basis, double start, double end) {
  return static_cast<double>(days360_count(basis == 4, start, end));
}

double year_fraction(std::int32_t basis, double start, double end) {
  double days = 0, year_length = 0;
  if (basis == 0) {
    days = static_cast<double>(days360_count(false, start, end));
    year_length = 360;
  } else if (basis == 1 || basis < 0) {
    days = std::floor(end) - std::floor(start);
    std::int32_t y1 = serial_to_ymd(start).year, y2 = serial_to_ymd(end).year;
    if (y1 == y2) {
      year_length = is_leap_year(y1) ? 366 : 365;
    } else if (y2 > y1) {
      double sum = 0;
      for (std::int32_t y = y1; y < y2; ++y) sum += is_leap_year(y) ? 366 : 365;
      year_length = sum / static_cast<double>(y2 - y1);
    }
  } else if (basis == 2 || basis == 3) {
    days = std::floor(end) - std::floor(start);
    year_length = basis == 2 ? 360 : 365;
  } else {
    days = static_cast<double>(days360_count(true, start, end));
    year_length = 360;
  }
  return year_length == 0 ? 0.0 : days / year_length;
}

}  // namespace values
