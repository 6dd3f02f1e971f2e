// Auto-fill patterns: what one fill line shows (a numeric, date or time
// series, day or month names, quarters, ordinals, texts ending in a number,
// a custom list, or nothing) and the new values that continue it. Pure
// functions of their input.
//
//   auto p = fill::detect_fill_pattern(values, {}, fill::english_name_lists());
//   auto next = fill::generate_fill_series(p, values, 3, +1, fill::english_name_lists(), {});
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/cell_value.h"

namespace fill {

enum class FillPatternKind : std::uint8_t {
  Copy = 0,
  Linear = 1,
  Growth = 2,
  Date = 3,
  Time = 4,
  Weekday = 5,
  WeekdayShort = 6,
  Month = 7,
  MonthShort = 8,
  Quarter = 9,
  Ordinal = 10,
  TextWithNumber = 11,
  CustomList = 12,
};

// The name under which a kind is reported ("copy", "weekdayShort", ...).
std::string_view fill_pattern_kind_name(FillPatternKind kind);

enum class TimeUnit : std::uint8_t { Hour = 0, Minute = 1 };
enum class DateUnit : std::uint8_t { Day = 0, Weekday = 1, Month = 2, Year = 3 };

struct FillPattern {
  FillPatternKind kind = FillPatternKind::Copy;
  std::optional<double> step;
  std::optional<double> ratio;
  std::optional<std::int64_t> start;
  std::optional<std::uint32_t> pad_width;
  std::optional<std::string> prefix;
  std::optional<std::string> list_name;
  std::optional<TimeUnit> time_unit;
  std::optional<DateUnit> date_unit;
  friend bool operator==(const FillPattern&, const FillPattern&) = default;
};

struct FillNameLists {
  std::vector<std::string> days;          // 7, Sunday first
  std::vector<std::string> days_short;    // 7
  std::vector<std::string> months;        // 12, January first
  std::vector<std::string> months_short;  // 12
};

// "Sunday" ... "Saturday", "Sun" ... "Sat", "January" ... "December", "Jan" ... "Dec".
const FillNameLists& english_name_lists();

struct CustomList {
  std::string name;
  std::vector<std::string> items;
};

// The first recogniser that accepts the line decides; "copy" when none does.
FillPattern detect_fill_pattern(std::span<const values::CellValue> values, std::span<const CustomList> custom_lists,
                                const FillNameLists& names);

// Exactly n values continuing the line, nearest the source first; sign is +1
// for fills down or right and -1 for up or left. Empty without values.
std::vector<values::CellValue> generate_fill_series(const FillPattern& pattern,
                                                    std::span<const values::CellValue> values, std::uint64_t n,
                                                    int sign, const FillNameLists& names,
                                                    std::span<const CustomList> custom_lists);

}  // namespace fill
