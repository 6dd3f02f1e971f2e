// Day serials of the 1900 date system, calendar dates, the reading of date and
// time texts, and the 30/360 and year-fraction day counts. Calendar arithmetic
// is our own (proleptic Gregorian on 64-bit day numbers), so years reach far
// beyond what the standard library's calendar types hold.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace values {

// (year, month, day) as serial_to_ymd gives it: day 0 and 29 February 1900
// appear here although no calendar holds them.
struct Ymd {
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  friend bool operator==(const Ymd&, const Ymd&) = default;
};

// A real calendar date.
struct NaiveDate {
  std::int32_t year = 0;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const NaiveDate&, const NaiveDate&) = default;
  friend auto operator<=>(const NaiveDate&, const NaiveDate&) = default;
};

bool is_leap_year(std::int64_t year);
// Faults on a month outside 1..12.
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day);
NaiveDate civil_from_days(std::int64_t days);

// Serial of a valid date in 1900 or later (the fictitious 29 February 1900
// shifts every later day by one).
double ymd_to_serial(std::int32_t year, std::uint32_t month, std::uint32_t day);
// None unless 1900 <= year <= 9999 and the month and day exist.
std::optional<double> validated_ymd_to_serial(std::int32_t year, std::uint32_t month, std::uint32_t day);
// The day may lie outside the month (0, negative, past its end) and counts on
// from the month's first day; faults on a month outside 1..12.
double date_serial_from_ymd(std::int32_t year, std::uint32_t month, std::int32_t day);
Ymd serial_to_ymd(double serial);

double naive_date_to_serial(NaiveDate date);
std::optional<NaiveDate> serial_to_naive_date(double serial);

struct DateTextError {
  std::string input;
  std::string_view expected;  // "date", "datetime" or "time"
  friend bool operator==(const DateTextError&, const DateTextError&) = default;
};

// Each trims Unicode white space and must match the whole text. The optional
// forms never allocate.
std::optional<double> parse_date_text(std::string_view text);
std::expected<double, DateTextError> parse_date_text_result(std::string_view text);
std::expected<double, DateTextError> parse_datetime_text(std::string_view text);
std::expected<double, DateTextError> parse_time_text(std::string_view text);
std::optional<double> parse_date_or_time_text(std::string_view text);

// 30/360 day count; basis 4 is the European method, any other the US one.
double days360(std::int32_t basis, double start, double end);
// Fraction of a year between two serials under a day-count basis.
double year_fraction(std::int32_t basis, double start, double end);

}  // namespace values
