// Wildcard patterns ("*" any run, "?" one character, "~" escapes the next
// "*", "?" or "~"), shared by criteria, lookups and text search. Matching is
// case-insensitive by the full lower-case mapping and takes time bounded by
// pattern length times text length, whatever the number of stars.
#pragma once
#include <span>
#include <string_view>
#include <vector>

namespace functions {

struct WildcardPattern {
  std::vector<char32_t> chars;  // lower-cased pattern characters
  bool all_ascii = true;
};

// The code points of a text (invalid bytes as U+FFFD).
std::vector<char32_t> collect_chars(std::string_view text);

WildcardPattern compile_wildcard(std::string_view pattern);

// The whole text must match the whole pattern.
bool wildcard_matches(const WildcardPattern& pattern, std::string_view text);

// Text of ASCII bytes only; its letters A-Z compare as lower case. Allocates
// nothing.
bool wildcard_match_ascii(std::span<const char32_t> pattern, std::string_view text);

// Both sides already lower-cased; code points compare exactly.
bool wildcard_match_chars(std::span<const char32_t> pattern, std::span<const char32_t> text);

}  // namespace functions
