// The date-and-time and fraction branches of number rendering.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/format_code.h"
#include "formats/locale.h"

namespace formats::internal {

std::string render_date_time(double serial, const FormatSection& section, const LocaleInfo& locale);
std::string render_fraction(double value, const FormatSection& section, std::size_t section_count,
                            std::string_view decimal_separator);

}  // namespace formats::internal
