// The display text of any cell value, texts under a format code, and the
// English (United States) entry of the TEXT function.
#pragma once
#include <string>
#include <string_view>

#include "formats/number_format.h"
#include "values/cell_value.h"

namespace formats {

FormattedValue format_cell_value(const values::CellValue& value, std::string_view code, const LocaleInfo& locale);

FormattedValue format_number_en_us(std::string_view code, double number);

std::string format_text(std::string_view text, std::string_view code);

// "," before every third character from the right, whatever the locale.
std::string group_thousands(std::string_view digits);

}  // namespace formats
