// json::Cursor: a pull reader over UTF-8 JSON text, one token at a time.
//
//   json::Cursor c(text);
//   auto k = c.peek();                  // kind of the next value, nothing consumed
//   c.begin_object();                   // '{'
//   for (;;) {
//     auto key = c.next_key();          // expected<optional<string_view>>
//     if (!key) return std::unexpected(key.error());
//     if (!*key) break;                 // '}' consumed
//     ... read the member's value (its ':' is taken by that read) ...
//   }
//   c.begin_array(); then next_element() -> true per element, false at ']'
//   c.read_number() / read_string() / read_bool() / read_null() / skip_value()
//   c.finish();                         // only white space may follow
//
// Every call returns std::expected<..., Error> with the exact syntax texts
// and a line/column place (columns count bytes). Strings must be well-formed
// UTF-8 ("invalid unicode code point" otherwise). Arrays and objects nest at most 127 levels
// (opening the 128th fails with "recursion limit exceeded"), skipped values
// included; nothing recurses on the C++ stack. A string view returned by
// read_string or next_key stays valid until the next string is read.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"

namespace json {

inline constexpr int kMaxDepth = 127;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object, End, Other };

// A number by its lexical form: an integer (no fraction, no exponent) that
// fits 64 bits is Int or UInt; everything else, larger integers included, is
// Float. UInt holds the non-negative integers, Int the negative ones.
struct Number {
  enum class Form : std::uint8_t { UInt, Int, Float };
  Form form = Form::UInt;
  union {
    std::uint64_t u;
    std::int64_t i;
    double d;
  };
  Number() : u(0) {}
  static Number of_unsigned(std::uint64_t v) { Number n; n.form = Form::UInt; n.u = v; return n; }
  static Number of_signed(std::int64_t v) { Number n; if (v >= 0) { n.form = Form::UInt; n.u = static_cast<std::uint64_t>(v); } else { n.form = Form::Int; n.i = v; } return n; }
  static Number of_double(double v) { Number n; n.form = Form::Float; n.d = v; return n; }
  bool is_integer() const { return form != Form::Float; }
  double as_double() const { return form == Form::UInt ? static_cast<double>(u) : form == Form::Int ? static_cast<double>(i) : d; }
  // "integer `5`" or "floating point `1.5`".
  std::string found() const;
};

namespace detail {
// Kind by a value's first byte; End marks white space (and nothing else).
struct LeadTable {
  Kind kind[256];
  constexpr LeadTable() : kind() {
    for (auto& k : kind) k = Kind::Other;
    kind[static_cast<unsigned char>(' ')] = kind[static_cast<unsigned char>('\n')] = Kind::End;
    kind[static_cast<unsigned char>('\t')] = kind[static_cast<unsigned char>('\r')] = Kind::End;
    kind[static_cast<unsigned char>('n')] = Kind::Null;
    kind[static_cast<unsigned char>('t')] = kind[static_cast<unsigned char>('f')] = Kind::Bool;
    kind[static_cast<unsigned char>('"')] = Kind::String;
    kind[static_cast<unsigned char>('[')] = Kind::Array;
    kind[static_cast<unsigned char>('{')] = Kind::Object;
    kind[static_cast<unsigned char>('-')] = Kind::Number;
    for (char c = '0'; c <= '9'; ++c) kind[static_cast<unsigned char>(c)] = Kind::Number;
  }
  constexpr Kind operator[](unsigned char c) const { return kind[c]; }
};
inline constexpr LeadTable kLeadKind{};
}  // namespace detail

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Kind of the next value after white space (and a pending ':' after a key).
  std::expected<Kind, Error> peek() {
    // Compact text: the value starts right here, or right after the colon.
    std::size_t p = pos_;
    if (colon_pending_ && p < text_.size() && text_[p] == ':') ++p;
    if (p < text_.size()) {
      const Kind k = detail::kLeadKind[static_cast<unsigned char>(text_[p])];
      if (k != Kind::End) {
        pos_ = p;
        colon_pending_ = false;
        return k;
      }
    }
    return peek_slow();
  }
  std::expected<void, Error> read_null();
  std::expected<bool, Error> read_bool();
  std::expected<Number, Error> read_number();
  std::expected<std::string_view, Error> read_string();
  std::expected<void, Error> begin_array();
  // True when an element follows; false once ']' has been consumed.
  std::expected<bool, Error> next_element();
  std::expected<void, Error> begin_object();
  // The next key (its ':' is taken by the next read); nullopt once '}' is consumed.
  std::expected<std::optional<std::string_view>, Error> next_key();
  // The current object must close here: '}' or "expected value" (the forms
  // whose object holds exactly one member).
  std::expected<void, Error> end_object();
  // Reads and drops one whole value.
  std::expected<void, Error> skip_value();
  // Only white space may follow the value.
  std::expected<void, Error> finish();
  // What the next value is, for "invalid type" texts: consumes scalars (so the
  // place is behind them), leaves '[' and '{' in place.
  std::expected<std::string, Error> describe_next();

  // Errors at the cursor: `here` is the place behind what was consumed;
  // `at_peek` also covers the byte looked at next.
  Error error_here(std::string message) const { return make_error(std::move(message), pos_); }
  Error error_at_peek(std::string message) const { return make_error(std::move(message), pos_ < text_.size() ? pos_ + 1 : pos_); }
  Error make_error(std::string message, std::size_t offset) const;

  std::size_t offset() const { return pos_; }
  int depth() const { return depth_; }
  std::string_view text() const { return text_; }

 private:
  std::expected<void, Error> take_colon();
  std::expected<Kind, Error> peek_slow();
  void skip_ws() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++pos_;
    }
  }
  std::expected<void, Error> ident(std::string_view rest);
  std::expected<void, Error> open();
  std::expected<std::string_view, Error> scan_string();
  std::expected<std::string_view, Error> scan_string_slow(std::size_t start, std::size_t p);
  std::expected<std::size_t, Error> scan_number_end(bool& is_float);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool colon_pending_ = false;
  bool first_[kMaxDepth + 1] = {};
  std::string scratch_;
};

}  // namespace json
