// Small text helpers private to the mirror.
#pragma once
#include <string>
#include <string_view>

namespace mirror::internal {

// Equality folding only A-Z and a-z; lengths in bytes must match.
bool ascii_equals_ignore_case(std::string_view a, std::string_view b) noexcept;

// The five named XML references and decimal and hexadecimal character
// references replaced; anything else (unknown names, signs, no digits, values
// that are not Unicode scalars) is kept as written.
std::string decode_xml_entities(std::string_view text);

}  // namespace mirror::internal
