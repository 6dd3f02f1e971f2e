// Byte-level tag location over the text of a package part. No tree is built:
// elements are found by local name under any prefix. Positions are byte
// offsets into the text; a start beyond the text is a caller fault.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace xlsx {

// TAB, LF, CR and space: the only white space of the scanner.
constexpr bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first `byte` in text[start, end), or nothing.
std::optional<std::size_t> find_byte_in_range(std::string_view text, char byte, std::size_t start, std::size_t end);

// Position of the '<' of the next start tag at or after `start` whose name is
// `local_name` or `prefix:local_name`. Comments and CDATA are not recognised.
std::optional<std::size_t> find_start_tag(std::string_view text, std::size_t start, std::string_view local_name);

// The same for the next close tag `</local_name>` or `</prefix:local_name>`.
std::optional<std::size_t> find_close_tag(std::string_view text, std::size_t start, std::string_view local_name);

}  // namespace xlsx
