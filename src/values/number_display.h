// The general text form of a number, and the reading of plain decimal texts.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace values {

// At most 15 significant digits, no trailing zeros; "E" notation below 1e-4
// and for non-integers of 1e15 and above. Never fails.
std::string format_number_display(double x);

// The whole text must be an optional sign and a decimal number (".5" and "5."
// included, optional exponent) or inf / infinity / nan in any case. Nothing is
// trimmed; separators, currency and percent signs fail. Never allocates.
std::optional<double> parse_number_text(std::string_view text);

// Shortest digits that read back to the same double, positional, no exponent
// and no trailing ".0"; "inf", "-inf" and "NaN" for the others.
std::string plain_number_text(double x);

}  // namespace values
