// What every text function shares: an argument read as text (errors kept
// whole), a position or count read as a number, character counting and
// slicing, the joined and replaced texts, and wildcard patterns.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/cell_value.h"

namespace functions::internal {

using values::CellValue;
using values::CowText;

// Text of an argument: an Error comes back whole, an Array is #VALUE!.
std::expected<CowText, CellValue> text_arg(const CellValue& v);

// Number of a position or count argument: an Error comes back whole, a value
// that cannot be read is #VALUE! without message.
std::expected<double, CellValue> count_arg(const CellValue& v);

// A count truncated toward zero; anything above the range saturates.
std::uint64_t truncate_count(double x);

// Characters (scalar values) of a UTF-8 text, counted without decoding.
std::size_t char_count(std::string_view text);

// Byte offset of character index `index` (the end when the text is shorter).
std::size_t byte_offset_of_char(std::string_view text, std::size_t index);

std::string text_from_chars(std::span<const char32_t> chars);

// Leftmost byte-exact occurrence of `pattern` at or after `from`; npos if none.
std::size_t find_bytes(std::string_view text, std::string_view pattern, std::size_t from = 0);

// Every non-overlapping occurrence, left to right; `pattern` is not empty.
std::string replace_all_occurrences(std::string_view text, std::string_view pattern, std::string_view replacement);

std::string join_texts(std::span<const std::string> texts, std::string_view separator);

// A wildcard pattern for leftmost search (SEARCH), after lower-casing: "*" any run, "?" one character,
// "~" before "*", "?" or "~" makes it literal, any other "~" is itself.
struct SearchPattern {
  enum class Op : std::uint8_t { Literal, One, Any };
  struct Token {
    Op op;
    char32_t ch;
  };
  std::vector<Token> tokens;
};
SearchPattern compile_search_pattern(std::string_view lowered_pattern);

// The first position at which the pattern matches some run of `text` (the
// text compared as given, already lower-cased); none when it matches nowhere.
// Linear in the text times the pattern.
std::optional<std::size_t> wildcard_search(const SearchPattern& pattern, std::span<const char32_t> text);

}  // namespace functions::internal
