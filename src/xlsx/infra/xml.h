// Attribute values, character references and small numbers out of tag slices.
// A probe is an attribute name with `="`, e.g. `r:id="`; it matches only at the
// slice start or after white space, so `t="` never matches inside `ext="`.
// Nothing here fails: unusable input gives absence, a default or a literal copy.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xlsx {

// Start of the value after the first probe at the slice start or after white
// space; later occurrences are never tried. Absent when the probe ends the slice.
std::optional<std::size_t> find_attr(std::string_view tag, std::string_view probe);

// The value decoded by `unescape_xml`; an unterminated value runs to the slice end.
std::optional<std::string> read_attr(std::string_view tag, std::string_view probe);
// The value as written, a view into `tag`.
std::optional<std::string_view> read_attr_raw(std::string_view tag, std::string_view probe);
// True when a terminated, non-empty value starts with '1', 't' or 'T'.
bool read_bool_attr(std::string_view tag, std::string_view probe);
// Leading decimal digits of the value, saturating at 4294967295.
std::optional<std::uint32_t> read_u32_attr(std::string_view tag, std::string_view probe);

// One pass: the five entities, decimal and hex character references, the
// _xHHHH_ escape, and U+FFFD for each undecodable UTF-8 sequence.
std::string unescape_xml(std::string_view text);

// Trimmed (Unicode white space) decimal with an optional '+'; no saturation.
std::optional<std::uint32_t> parse_u32_text(std::string_view text);

// "C5" for column 2, row 4 (both zero-based).
std::string zero_based_to_a1(std::uint32_t col, std::uint32_t row);

bool is_valid_utf8(std::string_view text);
// Each maximal invalid subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace xlsx
