// Recognising a date that a user typed: 2024-01-15, 1/15/2024 (or day first
// where the culture writes the day first), 15-Jan-2024, January 15, 2024 and
// 15 January 2024, with the format that suits each form.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/locale.h"

namespace formats {

struct DateInputMatch {
  double serial = 0;             // 1900 date system, whole days
  std::string suggested_format;  // "yyyy-mm-dd", "M/d/yyyy" or "d-mmm-yyyy"
};

// `current_year` fills a year that the text leaves out. None for anything
// that is no existing date of the years 1900 to 9999.
std::optional<DateInputMatch> parse_date_input(std::string_view text, const LocaleInfo& locale,
                                               std::int32_t current_year);

}  // namespace formats
