// The General form of a number and the rendering of a text section.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "formats/format_code.h"

namespace formats {

// Locale-free: "." as decimal point, "-" as sign, no exponent form.
std::string format_general(double value);

std::string apply_text_section(std::span<const FormatToken> tokens, std::string_view text);

}  // namespace formats
