// Unicode helpers (ICU behind the curtain; this header stays light).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Full case mappings (ß upper-cases to SS; Σ lower-cases to ς at a word's end).
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Case-insensitive equality by the full lower-case mapping (not case folding).
bool equals_ignore_case(std::string_view a, std::string_view b);
std::string nfc(std::string_view text);
bool is_white_space(char32_t cp);
// Removes leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text);

// UTF-8 decoding; invalid bytes decode as U+FFFD one byte at a time.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);
std::vector<char32_t> code_points(std::string_view text);
std::size_t count_code_points(std::string_view text);
std::size_t utf16_length(std::string_view text);
bool is_ascii(std::string_view text);

}  // namespace base
