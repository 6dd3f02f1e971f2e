// The general text form of a number, and the reading of plain decimal texts.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace values {

// At most 15 significant digits, no trailing zeros; "E" notation below 1e-4
// and for non-integers of 1e15 and above. Never fails.
std::string format_number_display(double x);

// The shortest decimal text that reads back as the number, never with an
// exponent: 5, 0.25, 1200, 100000000000000000000; inf, -inf and NaN.
std::string plain_number_text(double x);

// The whole text must be an optional sign and a decimal number (".5" and "5."
// included, optional exponent) or inf / infinity / nan in any case. Nothing is
// trimmed; separators, currency and percent signs fail. Never allocates.
std::optional<double> parse_number_text(std::string_view text);

// A label number: whole numbers below 1e15 in magnitude as their digits (-0
// as 0), everything else as plain_number_text.
std::string format_group_number(double x);

}  // namespace values
