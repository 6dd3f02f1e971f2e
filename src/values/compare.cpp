#include "values/compare.h"

#include <unicode/uchar.h>

#include <cmath>
#include <cstring>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "base/ascii.h"

namespace values {

namespace {

constexpr double kPow10[21] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                               1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

int sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::weak_ordering to_ordering(int c) {
  return c < 0 ? std::weak_ordering::less : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

int kind_rank(ValueTag t) {
  switch (t) {
    case ValueTag::Null: return 0;
    case ValueTag::Number: return 1;
    case ValueTag::Text: return 2;
    case ValueTag::Boolean: return 3;
    case ValueTag::Error: return 4;
    case ValueTag::Array: return 5;
  }
  return 0;
}

int compare_rounded(double a, double b) { return sign(round_to_15_significant(a), round_to_15_significant(b)); }

int compare_lowercased(std::string_view a, std::string_view b) {
  LowercaseWalk wa(a), wb(b);
  for (;;) {
    char32_t x = next_lowercase_char(wa);
    char32_t y = next_lowercase_char(wb);
    if (x != y) {
      if (x == kLowercaseEnd) return -1;
      if (y == kLowercaseEnd) return 1;
      return x < y ? -1 : 1;
    }
    if (x == kLowercaseEnd) return 0;
  }
}

// Texts by the full lower-case mapping. The ASCII lead of both is compared
// byte by byte (folding A-Z is the mapping there); at the first non-ASCII
// byte, a character boundary in both, the rest is mapped in full.
int compare_text_ignore_case(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return compare_lowercased(a.substr(i), b.substr(i));
    const auto lx = static_cast<unsigned char>(base::ascii_lower(a[i]));
    const auto ly = static_cast<unsigned char>(base::ascii_lower(b[i]));
    if (lx != ly) return lx < ly ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // One text is an ASCII prefix of the other; the longer one's rest maps to
  // at least one character.
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int lowercase_full(char32_t cp, char32_t out[3]) {
  if (cp < 0x80) {
    out[0] = (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return 1;
  }
  // The one unconditional multi-character lower-case mapping: İ is i + dot.
  if (cp == 0x130) {
    out[0] = 0x69;
    out[1] = 0x307;
    return 2;
  }
  out[0] = static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
  return 1;
}

char32_t next_lowercase_char(LowercaseWalk& w) {
  if (w.pending_next < w.pending_count) return w.pending[w.pending_next++];
  if (w.pos >= w.rest.size()) return kLowercaseEnd;
  auto byte = static_cast<unsigned char>(w.rest[w.pos]);
  if (byte < 0x80) {
    ++w.pos;
    w.pending_count = 0;
    w.pending_next = 0;
    return (byte >= 'A' && byte <= 'Z') ? byte + 32u : byte;
  }
  char32_t cp = base::decode_utf8(w.rest, w.pos);
  w.pending_count = static_cast<std::uint8_t>(lowercase_full(cp, w.pending));
  w.pending_next = 1;
  return w.pending[0];
}

double round_to_15_significant(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  // Whole numbers of 15 digits or fewer are their own rounding (exactly so:
  // scaled by a power of ten they stay below 2^53); most cells are such.
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) return x;
  int e = base::saturating_cast<int>(std::floor(std::log10(std::fabs(x))));
  int k = 14 - e;
  if (k < 0 || k > 20) return x;
  double p = kPow10[k];
  return std::round(x * p) / p;
}

std::weak_ordering lookup_order_compare(const CellValue& a, const CellValue& b) {
  int ka = kind_rank(a.tag()), kb = kind_rank(b.tag());
  if (ka != kb) return to_ordering(ka - kb);
  switch (a.tag()) {
    case ValueTag::Number: return to_ordering(compare_rounded(a.as_number(), b.as_number()));
    case ValueTag::Text: return to_ordering(compare_lowercased(a.text_view(), b.text_view()));
    case ValueTag::Boolean: return to_ordering(int(a.as_boolean()) - int(b.as_boolean()));
    default: return std::weak_ordering::equivalent;
  }
}

int compare_for_equality(const CellValue& x, const CellValue& y) {
  ValueTag tx = x.tag(), ty = y.tag();
  if (tx != ty) {
    // Null stands in for 0, "" and FALSE against those kinds.
    if (tx == ValueTag::Null || ty == ValueTag::Null) {
      bool x_null = tx == ValueTag::Null;
      const CellValue& other = x_null ? y : x;
      int null_vs_other;  // Null against the other value
      switch (other.tag()) {
        case ValueTag::Number: null_vs_other = compare_rounded(0.0, other.as_number()); break;
        case ValueTag::Text: null_vs_other = other.text_view().empty() ? 0 : -1; break;
        case ValueTag::Boolean: null_vs_other = other.as_boolean() ? -1 : 0; break;
        default: null_vs_other = -kind_rank(other.tag()); break;
      }
      return x_null ? null_vs_other : -null_vs_other;
    }
    return kind_rank(tx) - kind_rank(ty);
  }
  switch (tx) {
    case ValueTag::Number: {
      double a = x.as_number(), b = y.as_number();
      if (std::memcmp(&a, &b, sizeof a) == 0) return 0;
      return compare_rounded(a, b);
    }
    case ValueTag::Text: return compare_text_ignore_case(x.text_view(), y.text_view());
    case ValueTag::Boolean: return int(x.as_boolean()) - int(y.as_boolean());
    default: return 0;
  }
}

std::optional<std::weak_ordering> compare_same_kind(const CellValue& x, const CellValue& y) {
  auto kind = [](const CellValue& v) {
    return v.is_text() && v.text_view().empty() ? ValueTag::Null : v.tag();
  };
  ValueTag tx = kind(x), ty = kind(y);
  if (tx != ty) return std::nullopt;
  switch (tx) {
    case ValueTag::Number: return to_ordering(compare_rounded(x.as_number(), y.as_number()));
    case ValueTag::Text: return to_ordering(compare_text_ignore_case(x.text_view(), y.text_view()));
    case ValueTag::Boolean: return to_ordering(int(x.as_boolean()) - int(y.as_boolean()));
    default: return std::weak_ordering::equivalent;
  }
}

std::string lowercase_key(std::string_view text) {
  if (base::is_ascii(text)) return base::ascii_lower_string(text);
  std::string out;
  out.reserve(text.size());
  LowercaseWalk walk(text);
  for (char32_t c = next_lowercase_char(walk); c != kLowercaseEnd; c = next_lowercase_char(walk))
    base::append_utf8(out, c);
  return out;
}

bool text_equal_ignore_case(std::string_view a, std::string_view b) {
  if (base::is_ascii(a) && base::is_ascii(b)) {
    return base::ascii_iequals(a, b);
  }
  return compare_lowercased(a, b) == 0;
}

bool values_equal(const CellValue& a, const CellValue& b) {
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case ValueTag::Number: return a.as_number() == b.as_number();
    case ValueTag::Text: return text_equal_ignore_case(a.text_view(), b.text_view());
    case ValueTag::Boolean: return a.as_boolean() == b.as_boolean();
    case ValueTag::Error: return a.error_kind() == b.error_kind();
    case ValueTag::Null: return true;
    case ValueTag::Array: {
      const CellArray& x = a.as_array();
      const CellArray& y = b.as_array();
      if (x.size() != y.size() || x.cols() != y.cols()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!values_equal(x.data()[i], y.data()[i])) return false;
      return true;
    }
  }
  return false;
}

}  // namespace values
