// The named comparisons of values. They are deliberately different orders and
// must not be mixed up:
//  - compare_for_equality / compare_same_kind: the operator and MATCH/VLOOKUP/
//    HLOOKUP scan order. Null stands in for 0, "" or FALSE; texts compare by
//    full lower-casing (ASCII texts by bytes).
//  - lookup_order_compare: the order of sorts and of XLOOKUP/XMATCH style
//    searches. Empty is its own smallest kind; texts compare by full Unicode
//    lower-casing, character by character.
//  - values_equal: strict spreadsheet equality (duplicate removal, grouping,
//    criteria caches): kinds must match; texts equal under full lower-casing.
// None of them allocates.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/cell_value.h"

namespace values {

// Marks the end of a lower-casing walk; lies outside the character range.
inline constexpr char32_t kLowercaseEnd = 0xFFFFFFFF;

// State of a lazy walk over a text's full lower-case mapping (one character
// may become up to three).
struct LowercaseWalk {
  explicit LowercaseWalk(std::string_view text) : rest(text) {}
  std::string_view rest;
  std::size_t pos = 0;
  char32_t pending[3] = {};
  std::uint8_t pending_count = 0;
  std::uint8_t pending_next = 0;
};

// The next character of the lower-cased text, or kLowercaseEnd.
char32_t next_lowercase_char(LowercaseWalk& walk);

// Full lower-case mapping of one character, context free: writes one to three
// characters to out and returns how many.
int lowercase_full(char32_t cp, char32_t out[3]);

// x rounded to 15 significant digits (halves away from zero); left alone when
// not finite, zero, at least 1e15 or below 1e-6 in magnitude.
double round_to_15_significant(double x);

// Order of a against b: Null < Number < Text < Boolean < Error < Array by kind;
// numbers after 15-digit rounding (NaN equal to anything); texts by full
// lower-casing; FALSE < TRUE; two errors, two Nulls or two arrays equal.
std::weak_ordering lookup_order_compare(const CellValue& a, const CellValue& b);

// A total order whose callers test for 0 only (see the header comment).
int compare_for_equality(const CellValue& x, const CellValue& y);

// Ordering of two values of one kind (an empty text counts as Null), or none.
std::optional<std::weak_ordering> compare_same_kind(const CellValue& x, const CellValue& y);

// Strict spreadsheet equality.
bool values_equal(const CellValue& a, const CellValue& b);

// The text under the full lower-case mapping, as UTF-8: two keys compare by
// bytes as compare_for_equality compares their texts.
std::string lowercase_key(std::string_view text);

// Equality of two texts under the full lower-case mapping (STRASSE equals
// strasse, not Straße); ASCII texts take a byte path.
bool text_equal_ignore_case(std::string_view a, std::string_view b);

}  // namespace values
