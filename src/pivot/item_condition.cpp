#include "pivot/item_condition.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "functions/wildcard.h"
#include "pivot/item_keys.h"

namespace pivot {
namespace {

// Total order of doubles (-0 below 0), every NaN above every number.
std::int64_t total_order_key(double x) {
  if (std::isnan(x)) return INT64_MAX;
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

bool both_texts(const CellValue& a, const CellValue& b) { return a.is_text() && b.is_text(); }

// An escaped "*" or "?" needs the matcher too, so that "~*" finds the text
// "*" rather than the text "~*".
bool needs_matcher(std::string_view operand) { return operand.find_first_of("*?") != std::string_view::npos; }

bool text_equals(std::string_view item, std::string_view operand) {
  if (needs_matcher(operand)) return pivot_wildcard_match(item_lower(item), item_lower(operand));
  return item_texts_equal(item, operand);
}

bool equals(const CellValue& item, const CellValue& operand) {
  if (both_texts(item, operand)) return text_equals(item.text_view(), operand.text_view());
  return pivot_values_equal(item, operand);
}

// A text test with the operand wrapped into a wildcard pattern when it holds
// wildcards, the plain case-insensitive test otherwise.
template <class Plain>
bool text_test(std::string_view item, std::string_view operand, std::string_view before, std::string_view after,
               Plain plain) {
  if (!needs_matcher(operand)) return plain(item, operand);
  std::string pattern(before);
  pattern += item_lower(operand);
  pattern += after;
  return pivot_wildcard_match(item_lower(item), pattern);
}

bool contains(const CellValue& item, const CellValue& operand) {
  return both_texts(item, operand) &&
         text_test(item.text_view(), operand.text_view(), "*", "*", contains_ignore_case);
}

bool compare_numbers(const CellValue& item, const CellValue& operand, PivotFilterOperator op) {
  if (!item.is_number() || !operand.is_number()) return false;
  const std::int64_t a = total_order_key(item.as_number()), b = total_order_key(operand.as_number());
  switch (op) {
    case PivotFilterOperator::GreaterThan: return a > b;
    case PivotFilterOperator::GreaterThanOrEqual: return a >= b;
    case PivotFilterOperator::LessThan: return a < b;
    default: return a <= b;
  }
}

bool ascii_equal_at(std::string_view text, std::size_t at, std::string_view needle) {
  for (std::size_t i = 0; i < needle.size(); ++i)
    if (base::ascii_lower(text[at + i]) != base::ascii_lower(needle[i])) return false;
  return true;
}

bool both_ascii(std::string_view a, std::string_view b) { return base::is_ascii(a) && base::is_ascii(b); }

}  // namespace

bool has_wildcards(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '~') {
      if (i + 1 < pattern.size() && (pattern[i + 1] == '*' || pattern[i + 1] == '?' || pattern[i + 1] == '~')) ++i;
    } else if (c == '*' || c == '?') {
      return true;
    }
  }
  return false;
}

bool pivot_wildcard_match(std::string_view text, std::string_view pattern) {
  // The shared matcher reads "~" exactly as pivot patterns do: before "*",
  // "?" or "~" it escapes, before anything else and at the end it is itself.
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = base::decode_utf8(text, pos);
    if (c < 1 || c > 3) chars.push_back(c);
  }
  return functions::wildcard_match_chars(base::code_points(pattern), chars);
}

bool contains_ignore_case(std::string_view text, std::string_view needle) {
  if (both_ascii(text, needle)) {
    if (needle.size() > text.size()) return false;
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at)
      if (ascii_equal_at(text, at, needle)) return true;
    return false;
  }
  return item_lower(text).find(item_lower(needle)) != std::string::npos;
}

bool starts_with_ignore_case(std::string_view text, std::string_view needle) {
  if (both_ascii(text, needle)) return needle.size() <= text.size() && ascii_equal_at(text, 0, needle);
  return item_lower(text).starts_with(item_lower(needle));
}

bool ends_with_ignore_case(std::string_view text, std::string_view needle) {
  if (both_ascii(text, needle))
    return needle.size() <= text.size() && ascii_equal_at(text, text.size() - needle.size(), needle);
  return item_lower(text).ends_with(item_lower(needle));
}

bool condition_matches(const CellValue& item, const ItemCondition& condition) {
  const CellValue& v = condition.value;
  switch (condition.op) {
    case PivotFilterOperator::IsBlank: return is_blank_item(item);
    case PivotFilterOperator::IsNotBlank: return !is_blank_item(item);
    case PivotFilterOperator::AboveAverage:
    case PivotFilterOperator::BelowAverage: return true;
    case PivotFilterOperator::Equals: return equals(item, v);
    case PivotFilterOperator::NotEquals: return !equals(item, v);
    case PivotFilterOperator::GreaterThan:
    case PivotFilterOperator::GreaterThanOrEqual:
    case PivotFilterOperator::LessThan:
    case PivotFilterOperator::LessThanOrEqual: return compare_numbers(item, v, condition.op);
    case PivotFilterOperator::Contains: return contains(item, v);
    case PivotFilterOperator::NotContains: return !contains(item, v);
    case PivotFilterOperator::StartsWith:
      return both_texts(item, v) && text_test(item.text_view(), v.text_view(), "", "*", starts_with_ignore_case);
    case PivotFilterOperator::EndsWith:
      return both_texts(item, v) && text_test(item.text_view(), v.text_view(), "*", "", ends_with_ignore_case);
    case PivotFilterOperator::Between:
    case PivotFilterOperator::NotBetween: {
      const CellValue& w = condition.value2;
      if (!item.is_number() || !v.is_number() || !w.is_number()) return condition.op == PivotFilterOperator::NotBetween;
      const std::int64_t x = total_order_key(item.as_number());
      const bool inside = total_order_key(v.as_number()) <= x && x <= total_order_key(w.as_number());
      return condition.op == PivotFilterOperator::Between ? inside : !inside;
    }
  }
  return false;
}

}  // namespace pivot
