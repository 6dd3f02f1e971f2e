// The one agreed way to read a value as a number, a truth value or a text, and
// the small element helpers beside them (IFERROR, IFNA, IFS, NOT over arrays).
// The text conversion is the member CellValue::to_text (cell_value.h).
// Failures are bare error kinds: an input error's message is never passed on.
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "values/cell_value.h"

namespace values {

// Number itself; TRUE 1, FALSE 0; Null 0; Error its kind; Array Value; Text
// trimmed, then a plain decimal (inf / nan words included), then - only when
// it holds a space , - / or : - a date, date-time or time. Never allocates.
std::expected<double, CellErrorKind> coerce_to_number(const CellValue& v);

// Number != 0 (NaN is TRUE); Boolean itself; Null FALSE; Error its kind; Array
// Value; Text exactly "true"/"false" in any ASCII case, anything else Value.
std::expected<bool, CellErrorKind> coerce_to_bool(const CellValue& v);

// A Text holding an unescaped "*" or "?" ("~" escapes the next character).
bool has_unescaped_wildcards(const CellValue& v);

// Each Error element (any kind) becomes a copy of the fallback.
std::vector<CellValue> replace_error_elements(std::span<const CellValue> values, const CellValue& fallback);
// Each #N/A element becomes a copy of the fallback; other errors stay.
std::vector<CellValue> replace_na_elements(std::span<const CellValue> values, const CellValue& fallback);
// Missing values become #N/A without message.
std::vector<CellValue> fill_missing_with_na(std::vector<std::optional<CellValue>> values);
// NOT: errors keep their kind (message dropped); arrays element by element.
CellValue logical_not_value(CellValue v);

}  // namespace values
