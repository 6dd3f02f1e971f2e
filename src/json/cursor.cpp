// The pull cursor. Places follow one rule: an error sits behind the last byte
// the cursor examined (a consumed value, or the offending byte it peeked at),
// or at the end of the text.
#include "json/cursor.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/fault.h"
#include "base/unicode.h"
#include "json/writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {
namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";

// Bytes that end the fast scan of a string: quote, backslash, controls, non-ASCII.
struct StringTable {
  bool special[256] = {};
  constexpr StringTable() {
    for (int c = 0; c < 0x20; ++c) special[c] = true;
    for (int c = 0x80; c < 0x100; ++c) special[c] = true;
    special[static_cast<unsigned char>('"')] = true;
    special[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr StringTable kString;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Index of the first byte at or after p that ends a plain run of string text
// (quote, backslash, control or non-ASCII), or n.
inline std::size_t plain_run_end(const char* s, std::size_t p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i slash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (p + 16 <= n) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    // Signed compare: bytes >= 0x80 are negative, so below 0x20 too.
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, slash)), _mm_cmplt_epi8(b, space));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    p += 16;
  }
#endif
  while (p < n && !kString.special[static_cast<unsigned char>(s[p])]) ++p;
  return p;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at p, or 0.
std::size_t utf8_length(std::string_view s, std::size_t p) {
  const auto b0 = static_cast<unsigned char>(s[p]);
  auto cont = [&](std::size_t i) { return p + i < s.size() && (static_cast<unsigned char>(s[p + i]) & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    const auto b1 = static_cast<unsigned char>(s[p + 1]);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const auto b1 = static_cast<unsigned char>(s[p + 1]);
    if (b0 == 0xF0 && b1 < 0x90) return 0;
    if (b0 == 0xF4 && b1 >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string Number::found() const {
  switch (form) {
    case Form::UInt: return found_unsigned(u);
    case Form::Int: return found_integer(i);
    case Form::Float: return found_float(d);
  }
  return {};
}

Error Cursor::make_error(std::string message, std::size_t offset) const {
  return Error{std::move(message), position_of(text_, offset)};
}

std::expected<void, Error> Cursor::take_colon() {
  colon_pending_ = false;
  skip_ws();
  if (pos_ == text_.size()) return std::unexpected(error_here("EOF while parsing an object"));
  if (text_[pos_] != ':') return std::unexpected(error_at_peek("expected `:`"));
  ++pos_;
  return {};
}

std::expected<Kind, Error> Cursor::peek_slow() {
  if (colon_pending_) {
    if (auto r = take_colon(); !r) return std::unexpected(std::move(r.error()));
  }
  skip_ws();
  if (pos_ == text_.size()) return Kind::End;
  return detail::kLeadKind[static_cast<unsigned char>(text_[pos_])];
}

std::expected<std::string, Error> Cursor::describe_next() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  switch (*k) {
    case Kind::Null: {
      if (auto r = read_null(); !r) return std::unexpected(std::move(r.error()));
      return std::string("null");
    }
    case Kind::Bool: {
      auto b = read_bool();
      if (!b) return std::unexpected(std::move(b.error()));
      return std::string(*b ? "boolean `true`" : "boolean `false`");
    }
    case Kind::Number: {
      auto n = read_number();
      if (!n) return std::unexpected(std::move(n.error()));
      return n->found();
    }
    case Kind::String: {
      auto s = read_string();
      if (!s) return std::unexpected(std::move(s.error()));
      return found_string(*s);
    }
    case Kind::Array: return std::string("sequence");
    case Kind::Object: return std::string("map");
    case Kind::End: return std::unexpected(error_here(std::string(kEofValue)));
    case Kind::Other: break;
  }
  return std::unexpected(error_at_peek("expected value"));
}

std::expected<void, Error> Cursor::ident(std::string_view rest) {
  if (text_.size() - pos_ >= rest.size() && text_.compare(pos_, rest.size(), rest) == 0) [[likely]] {
    pos_ += rest.size();
    return {};
  }
  for (char want : rest) {
    if (pos_ == text_.size()) return std::unexpected(error_here(std::string(kEofValue)));
    if (text_[pos_] != want) return std::unexpected(error_at_peek("expected ident"));
    ++pos_;
  }
  return {};
}

namespace {
// Text for a reader asked for a kind that is not next.
template <class T>
std::expected<T, Error> mismatch(Cursor& c, Kind k, std::string_view expected) {
  if (k == Kind::End) return std::unexpected(c.error_here(std::string(kEofValue)));
  if (k == Kind::Other) return std::unexpected(c.error_at_peek("expected value"));
  auto found = c.describe_next();
  if (!found) return std::unexpected(std::move(found.error()));
  return std::unexpected(c.error_here(invalid_type(*found, expected)));
}
}  // namespace

std::expected<void, Error> Cursor::read_null() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Null) return mismatch<void>(*this, *k, "unit");
  ++pos_;
  return ident("ull");
}

std::expected<bool, Error> Cursor::read_bool() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Bool) return mismatch<bool>(*this, *k, "a boolean");
  const bool value = text_[pos_++] == 't';
  if (auto r = ident(value ? "rue" : "alse"); !r) return std::unexpected(std::move(r.error()));
  return value;
}

std::expected<Number, Error> Cursor::read_number() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Number) return mismatch<Number>(*this, *k, "a number");
  const std::size_t n = text_.size();
  const std::size_t start = pos_;
  std::size_t p = pos_;
  const bool negative = text_[p] == '-';
  if (negative) ++p;
  if (p == n) return std::unexpected(make_error(std::string(kEofValue), n));
  std::uint64_t value = 0;
  bool overflow = false;
  if (text_[p] == '0') {
    ++p;
    if (p < n && is_digit(text_[p])) return std::unexpected(make_error("invalid number", p + 1));
  } else if (is_digit(text_[p])) {
    while (p < n && is_digit(text_[p])) {
      const auto d = static_cast<std::uint64_t>(text_[p] - '0');
      // A wrapped value is never used: overflow sends the number to the float path.
      overflow |= __builtin_mul_overflow(value, std::uint64_t{10}, &value);
      overflow |= __builtin_add_overflow(value, d, &value);
      ++p;
    }
  } else {
    return std::unexpected(make_error("invalid number", p + 1));
  }
  bool is_float = false;
  if (p < n && text_[p] == '.') {
    is_float = true;
    ++p;
    if (p == n) return std::unexpected(make_error(std::string(kEofValue), n));
    if (!is_digit(text_[p])) return std::unexpected(make_error("invalid number", p + 1));
    while (p < n && is_digit(text_[p])) ++p;
  }
  if (p < n && (text_[p] == 'e' || text_[p] == 'E')) {
    is_float = true;
    ++p;
    if (p < n && (text_[p] == '+' || text_[p] == '-')) ++p;
    if (p == n) return std::unexpected(make_error(std::string(kEofValue), n));
    if (!is_digit(text_[p])) return std::unexpected(make_error("invalid number", p + 1));
    while (p < n && is_digit(text_[p])) ++p;
  }
  pos_ = p;
  if (!is_float && !overflow) {
    if (!negative) return Number::of_unsigned(value);
    if (value <= (std::uint64_t{1} << 63)) return Number::of_signed(static_cast<std::int64_t>(0 - value));
  }
  double d = 0;
  auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + p, d);
  if (ec == std::errc::result_out_of_range) {
    // from_chars does not tell overflow from underflow; strtod does.
    std::string copy(text_.substr(start, p - start));
    errno = 0;
    d = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(d)) return std::unexpected(error_here("number out of range"));
  } else if (ec != std::errc() || end != text_.data() + p) {
    return std::unexpected(error_here("invalid number"));
  }
  return Number::of_double(d);
}

std::expected<std::string_view, Error> Cursor::read_string() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::String) return mismatch<std::string_view>(*this, *k, "a string");
  return scan_string();
}

std::expected<std::string_view, Error> Cursor::scan_string() {
  // Most strings are plain ASCII up to the closing quote: used in place.
  const std::size_t start = pos_ + 1;
  const std::size_t p = plain_run_end(text_.data(), start, text_.size());
  if (p < text_.size() && text_[p] == '"') [[likely]] {
    pos_ = p + 1;
    return text_.substr(start, p - start);
  }
  return scan_string_slow(start, p);
}

std::expected<std::string_view, Error> Cursor::scan_string_slow(std::size_t start, std::size_t p) {
  const std::size_t n = text_.size();
  const char* s = text_.data();
  // Still without escapes: non-ASCII text is checked and used in place.
  for (;;) {
    p = plain_run_end(s, p, n);
    if (p == n) return std::unexpected(make_error(std::string(kEofString), n));
    const auto c = static_cast<unsigned char>(s[p]);
    if (c == '"') {
      pos_ = p + 1;
      return text_.substr(start, p - start);
    }
    if (c < 0x80) break;
    const std::size_t len = utf8_length(text_, p);
    if (len == 0) return std::unexpected(make_error("invalid unicode code point", p + 1));
    p += len;
  }
  scratch_.assign(s + start, p - start);
  for (;;) {
    const std::size_t run = p;
    p = plain_run_end(s, p, n);
    scratch_.append(s + run, p - run);
    if (p == n) return std::unexpected(make_error(std::string(kEofString), n));
    const auto c = static_cast<unsigned char>(s[p]);
    if (c == '"') {
      pos_ = p + 1;
      return std::string_view(scratch_);
    }
    if (c >= 0x80) {
      const std::size_t len = utf8_length(text_, p);
      if (len == 0) return std::unexpected(make_error("invalid unicode code point", p + 1));
      scratch_.append(s + p, len);
      p += len;
      continue;
    }
    if (c < 0x20) return std::unexpected(make_error("control character (\\u0000-\\u001F) found while parsing a string", p + 1));
    // Backslash.
    if (p + 1 == n) return std::unexpected(make_error(std::string(kEofString), n));
    const char e = s[p + 1];
    p += 2;
    switch (e) {
      case '"': scratch_.push_back('"'); continue;
      case '\\': scratch_.push_back('\\'); continue;
      case '/': scratch_.push_back('/'); continue;
      case 'b': scratch_.push_back('\b'); continue;
      case 'f': scratch_.push_back('\f'); continue;
      case 'n': scratch_.push_back('\n'); continue;
      case 'r': scratch_.push_back('\r'); continue;
      case 't': scratch_.push_back('\t'); continue;
      case 'u': break;
      default: return std::unexpected(make_error("invalid escape", p));
    }
    auto hex4 = [&](std::size_t& q) -> std::expected<char32_t, Error> {
      char32_t v = 0;
      for (int i = 0; i < 4; ++i, ++q) {
        if (q == n) return std::unexpected(make_error(std::string(kEofString), n));
        const int h = hex_value(s[q]);
        if (h < 0) return std::unexpected(make_error("unexpected end of hex escape", q + 1));
        v = v * 16 + static_cast<char32_t>(h);
      }
      return v;
    };
    auto cp = hex4(p);
    if (!cp) return std::unexpected(std::move(cp.error()));
    if (*cp >= 0xDC00 && *cp <= 0xDFFF) return std::unexpected(make_error("invalid unicode code point", p));
    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
      if (p == n) return std::unexpected(make_error(std::string(kEofString), n));
      if (s[p] != '\\') return std::unexpected(make_error("lone leading surrogate in hex escape", p));
      if (p + 1 == n) return std::unexpected(make_error(std::string(kEofString), n));
      if (s[p + 1] != 'u') return std::unexpected(make_error("lone leading surrogate in hex escape", p));
      std::size_t q = p + 2;
      auto low = hex4(q);
      if (!low) return std::unexpected(std::move(low.error()));
      if (*low < 0xDC00 || *low > 0xDFFF) return std::unexpected(make_error("lone leading surrogate in hex escape", q));
      p = q;
      *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
    }
    base::append_utf8(scratch_, *cp);
  }
}

std::expected<void, Error> Cursor::open() {
  if (depth_ == kMaxDepth) return std::unexpected(error_at_peek("recursion limit exceeded"));
  ++depth_;
  ++pos_;
  first_[depth_] = true;
  return {};
}

std::expected<void, Error> Cursor::begin_array() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Array) return mismatch<void>(*this, *k, "a sequence");
  return open();
}

std::expected<void, Error> Cursor::begin_object() {
  auto k = peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Object) return mismatch<void>(*this, *k, "a map");
  return open();
}

std::expected<bool, Error> Cursor::next_element() {
  ZUV_ASSERT(depth_ > 0, "json cursor: next_element outside an array");
  skip_ws();
  if (pos_ == text_.size()) return std::unexpected(error_here("EOF while parsing a list"));
  const char c = text_[pos_];
  if (c == ']') {
    ++pos_;
    --depth_;
    return false;
  }
  if (first_[depth_]) {
    first_[depth_] = false;
    return true;
  }
  if (c != ',') return std::unexpected(error_at_peek("expected `,` or `]`"));
  ++pos_;
  skip_ws();
  if (pos_ == text_.size()) return std::unexpected(error_here(std::string(kEofValue)));
  if (text_[pos_] == ']') return std::unexpected(error_at_peek("trailing comma"));
  return true;
}

std::expected<std::optional<std::string_view>, Error> Cursor::next_key() {
  ZUV_ASSERT(depth_ > 0 && !colon_pending_, "json cursor: next_key without a finished member");
  skip_ws();
  if (pos_ == text_.size()) return std::unexpected(error_here("EOF while parsing an object"));
  char c = text_[pos_];
  if (c == '}') {
    ++pos_;
    --depth_;
    return std::optional<std::string_view>();
  }
  if (first_[depth_]) {
    first_[depth_] = false;
  } else {
    if (c != ',') return std::unexpected(error_at_peek("expected `,` or `}`"));
    ++pos_;
    skip_ws();
    if (pos_ == text_.size()) return std::unexpected(error_here(std::string(kEofValue)));
    c = text_[pos_];
    if (c == '}') return std::unexpected(error_at_peek("trailing comma"));
  }
  if (c != '"') return std::unexpected(error_at_peek("key must be a string"));
  auto key = scan_string();
  if (!key) return std::unexpected(std::move(key.error()));
  colon_pending_ = true;
  return std::optional<std::string_view>(*key);
}

std::expected<void, Error> Cursor::end_object() {
  ZUV_ASSERT(depth_ > 0 && !colon_pending_, "json cursor: end_object without a finished member");
  skip_ws();
  if (pos_ == text_.size()) return std::unexpected(error_here("EOF while parsing an object"));
  if (text_[pos_] != '}') return std::unexpected(error_at_peek("expected value"));
  ++pos_;
  --depth_;
  return {};
}

std::expected<void, Error> Cursor::skip_value() {
  const int base = depth_;
  // Object levels opened by this skip, to know which closer to look for.
  bool is_object[kMaxDepth + 1];
  for (;;) {
    auto k = peek();
    if (!k) return std::unexpected(std::move(k.error()));
    std::expected<void, Error> r;
    switch (*k) {
      case Kind::Null: r = read_null(); break;
      case Kind::Bool: if (auto b = read_bool(); !b) r = std::unexpected(std::move(b.error())); break;
      case Kind::Number: if (auto v = read_number(); !v) r = std::unexpected(std::move(v.error())); break;
      case Kind::String: if (auto v = scan_string(); !v) r = std::unexpected(std::move(v.error())); break;
      case Kind::Array: r = open(); if (r) is_object[depth_] = false; break;
      case Kind::Object: r = open(); if (r) is_object[depth_] = true; break;
      case Kind::End: return std::unexpected(error_here(std::string(kEofValue)));
      case Kind::Other: return std::unexpected(error_at_peek("expected value"));
    }
    if (!r) return r;
    // Move to the next value to read, closing finished containers.
    for (;;) {
      if (depth_ == base) return {};
      if (is_object[depth_]) {
        auto key = next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (*key) break;
      } else {
        auto more = next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (*more) break;
      }
    }
  }
}

std::expected<void, Error> Cursor::finish() {
  skip_ws();
  if (pos_ != text_.size()) return std::unexpected(error_at_peek("trailing characters"));
  return {};
}

}  // namespace json
