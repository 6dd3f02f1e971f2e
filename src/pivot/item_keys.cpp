#include "pivot/item_keys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "base/unicode.h"

namespace pivot {
namespace {

constexpr std::string_view kBlankKey{"\0BLANK\0", 7};
constexpr std::string_view kArrayKey{"\0ARRAY\0", 7};

std::uint64_t number_bits_for_key(double x) {
  if (x == 0) x = 0;  // -0 shares the key of 0
  return std::bit_cast<std::uint64_t>(x);
}

// Unsigned keys whose order is the total order of the numbers, NaN on top.
std::uint64_t ordered_number_key(double x) {
  if (x == 0) x = 0;
  if (std::isnan(x)) x = std::numeric_limits<double>::quiet_NaN();
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return (bits >> 63) ? ~bits : (bits | (std::uint64_t{1} << 63));
}

std::uint64_t error_rank(values::CellErrorKind kind) {
  return kind == values::CellErrorKind::Circ ? 5 : static_cast<std::uint64_t>(kind);
}

int sign_of(int c) { return (c > 0) - (c < 0); }

template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_blank_text(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      if (!(b == ' ' || (b >= 0x09 && b <= 0x0D))) return false;
      ++pos;
      continue;
    }
    if (!base::is_white_space(base::decode_utf8(text, pos))) return false;
  }
  return true;
}

bool is_blank_item(const CellValue& v) {
  return v.is_null() || (v.is_text() && is_blank_text(v.text_view()));
}

std::string item_lower(std::string_view text) { return base::to_lower(text); }

bool item_texts_equal(std::string_view a, std::string_view b) {
  if (base::ascii_iequals(a, b)) return true;
  if (base::is_ascii(a) && base::is_ascii(b)) return false;
  return item_lower(a) == item_lower(b);
}

std::string value_key(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number:
      return "N:" + std::to_string(number_bits_for_key(v.as_number()));
    case values::ValueTag::Text:
      if (is_blank_text(v.text_view())) return std::string(kBlankKey);
      return "T:" + item_lower(v.text_view());
    case values::ValueTag::Boolean:
      return v.as_boolean() ? "B:true" : "B:false";
    case values::ValueTag::Error:
      return "E:" + std::string(values::error_text(v.error_kind()));
    case values::ValueTag::Array:
      return std::string(kArrayKey);
    case values::ValueTag::Null:
      break;
  }
  return std::string(kBlankKey);
}

bool pivot_values_equal(const CellValue& a, const CellValue& b) {
  const bool blank_a = is_blank_item(a), blank_b = is_blank_item(b);
  if (blank_a || blank_b) return blank_a && blank_b;
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case values::ValueTag::Number: {
      const double x = a.as_number(), y = b.as_number();
      if (std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y)) return true;
      const double scale = std::max({std::abs(x), std::abs(y), std::numeric_limits<double>::min()});
      return std::abs(x - y) / scale < 1e-12;
    }
    case values::ValueTag::Text:
      return item_texts_equal(a.text_view(), b.text_view());
    case values::ValueTag::Boolean:
      return a.as_boolean() == b.as_boolean();
    case values::ValueTag::Error:
      return !a.has_error_message() && !b.has_error_message() && a.error_kind() == b.error_kind();
    default:
      return false;
  }
}

ItemSortKey item_sort_key(const CellValue& v) {
  ItemSortKey key;
  switch (v.tag()) {
    case values::ValueTag::Number:
      key.kind = ItemKind::Number;
      key.number = ordered_number_key(v.as_number());
      break;
    case values::ValueTag::Text:
      if (!is_blank_text(v.text_view())) {
        key.kind = ItemKind::Text;
        key.text = item_lower(v.text_view());
      }
      break;
    case values::ValueTag::Boolean:
      key.kind = ItemKind::Boolean;
      key.number = v.as_boolean() ? 1 : 0;
      break;
    case values::ValueTag::Error:
      key.kind = ItemKind::Error;
      key.number = error_rank(v.error_kind());
      break;
    default:
      break;
  }
  return key;
}

int compare_item_sort_keys(const ItemSortKey& a, const ItemSortKey& b) {
  if (a.kind != b.kind) return 0;
  switch (a.kind) {
    case ItemKind::Text:
      return sign_of(a.text.compare(b.text));
    case ItemKind::Blank:
      return 0;
    default:
      return three_way(a.number, b.number);
  }
}

int compare_items(const CellValue& a, const CellValue& b, ItemOrderOptions options) {
  const bool blank_a = is_blank_item(a), blank_b = is_blank_item(b);
  if (blank_a || blank_b) return blank_a == blank_b ? 0 : (blank_a ? 1 : -1);
  if (options.natural && a.is_text() && b.is_text()) {
    const int c = natural_compare(a.text_view(), b.text_view());
    return options.descending ? -c : c;
  }
  const ItemSortKey ka = item_sort_key(a), kb = item_sort_key(b);
  if (ka.kind != kb.kind) return three_way(ka.kind, kb.kind);  // Blank is the last kind
  const int c = compare_item_sort_keys(ka, kb);
  return options.descending ? -c : c;
}

namespace {

// The next maximal run of ASCII digits or of other bytes, from pos.
std::string_view next_run(std::string_view s, std::size_t& pos) {
  const std::size_t start = pos;
  const bool digits = is_ascii_digit(s[pos]);
  while (pos < s.size() && is_ascii_digit(s[pos]) == digits) ++pos;
  return s.substr(start, pos - start);
}

}  // namespace

int natural_compare(std::string_view a, std::string_view b) {
  const std::string la = item_lower(a), lb = item_lower(b);
  std::size_t pa = 0, pb = 0;
  while (pa < la.size() && pb < lb.size()) {
    std::string_view ra = next_run(la, pa), rb = next_run(lb, pb);
    if (is_ascii_digit(ra[0]) && is_ascii_digit(rb[0])) {
      ra.remove_prefix(std::min(ra.find_first_not_of('0'), ra.size()));
      rb.remove_prefix(std::min(rb.find_first_not_of('0'), rb.size()));
      if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
    }
    if (const int c = sign_of(ra.compare(rb)); c != 0) return c;
  }
  // Equal so far: the text with runs left over is the larger.
  return three_way(pa < la.size(), pb < lb.size());
}

}  // namespace pivot
