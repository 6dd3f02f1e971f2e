// Text-level clean-up of formulas before they are parsed and stored. Pure text
// functions: they never parse.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formula {

// Quotes sheet names that need it, closes missing ")", drops quotes that are
// not needed and upper-cases reference letters. A text that is empty or does
// not start with "=" comes back unchanged.
std::string normalize_formula_text(std::string_view text, const std::vector<std::string>& sheet_names);

// Removes the file format's "_xlfn._xlws.", "_xlfn." and "_xlpm." prefixes
// outside text literals.
std::string strip_function_prefixes(std::string_view text);

// Decodes XML character references; none when the text holds no "&" (the
// input stands as it is).
std::optional<std::string> decode_xml_entities(std::string_view text);

}  // namespace formula
