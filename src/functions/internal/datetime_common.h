// What the date and time functions share: the calendar's range, serial weekdays and floored integer division.
#pragma once
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "values/cell_value.h"
#include "values/dates.h"

namespace functions::internal {

using values::CellValue;
using values::NaiveDate;

// Years the calendar holds (year 0 exists).
inline constexpr std::int64_t kMinCalendarYear = -262143;
inline constexpr std::int64_t kMaxCalendarYear = 262142;
inline bool year_in_calendar(std::int64_t y) { return y >= kMinCalendarYear && y <= kMaxCalendarYear; }
// Serial of 9999-12-31, the last day a date function gives or takes where
// the calendar would otherwise be clamped.
inline constexpr std::int64_t kLastDateSerial = 2958465;
inline bool serial_past_last_date(double x) { return std::floor(x) > static_cast<double>(kLastDateSerial); }
// Day numbers (days since 1970-01-01) of the calendar's first and last days.
std::int64_t first_calendar_day();
std::int64_t last_calendar_day();

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// A whole serial from a float: floored, and kept well inside 64 bits so that
// weekday and week arithmetic never overflows. Counting without calendar
// conversion may pass a larger bound.
std::int64_t whole_serial(double x, double bound = 1e15);

// 0 Sunday .. 6 Saturday; serial 1 is a Sunday.
inline int serial_weekday(std::int64_t n) { return static_cast<int>(floor_mod(n - 1, 7)); }

// Calendar days from a to b (b - a).
std::int64_t calendar_days_between(NaiveDate a, NaiveDate b);
// 1 for 1 January.
std::int64_t day_of_year(NaiveDate d);

// Maps a function over array arguments that still reach it: a result of the
// largest row and column counts, a missing position being #N/A.
CellValue map_over_arrays(std::span<const CellValue> args, CellValue (*fn)(std::span<const CellValue>));
bool any_array(std::span<const CellValue> args);

}  // namespace functions::internal
