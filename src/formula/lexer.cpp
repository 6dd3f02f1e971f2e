#include "formula/lexer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace formula {

namespace chars {
bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}
}  // namespace chars

using namespace chars;

namespace {

const char* skip_digits(const char* p, const char* end) {
  while (p < end && is_digit(*p)) ++p;
  return p;
}

// For a literal that the decimal conversion found out of range: whether its
// magnitude is huge (infinity) rather than tiny (zero).
bool overflows(std::string_view lit) {
  std::int64_t magnitude = 0;  // decimal position of the first significant digit
  bool seen_point = false;
  bool found = false;
  std::size_t i = 0;
  std::int64_t int_digits = 0;
  std::int64_t leading_frac_zeros = 0;
  for (; i < lit.size() && lit[i] != 'e' && lit[i] != 'E'; ++i) {
    char ch = lit[i];
    if (ch == '.') {
      seen_point = true;
      continue;
    }
    if (!found && ch == '0') {
      if (seen_point) ++leading_frac_zeros;
      continue;
    }
    if (!found) found = true;
    if (!seen_point) ++int_digits;
  }
  if (!found) return false;
  magnitude = int_digits > 0 ? int_digits : -leading_frac_zeros;
  std::int64_t exp = 0;
  if (i < lit.size()) {
    ++i;
    bool neg = false;
    if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) neg = lit[i++] == '-';
    for (; i < lit.size(); ++i) {
      if (exp < 1'000'000'000) exp = exp * 10 + (lit[i] - '0');
    }
    if (neg) exp = -exp;
  }
  return magnitude + exp > 0;
}

double convert_decimal(std::string_view lit) {
  double v = 0;
  auto r = std::from_chars(lit.data(), lit.data() + lit.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return overflows(lit) ? std::numeric_limits<double>::infinity() : 0.0;
  return v;
}

struct ErrorLiteral {
  std::string_view text;
  CellErrorKind kind;
};
constexpr std::array<ErrorLiteral, 10> kErrorLiterals = {{
    {"#GETTING_DATA", CellErrorKind::GettingData},
    {"#VALUE!", CellErrorKind::Value},
    {"#SPILL!", CellErrorKind::Spill},
    {"#NULL!", CellErrorKind::Null},
    {"#NAME?", CellErrorKind::Name},
    {"#CALC!", CellErrorKind::Calc},
    {"#DIV/0!", CellErrorKind::Div0},
    {"#REF!", CellErrorKind::Ref},
    {"#NUM!", CellErrorKind::Num},
    {"#N/A", CellErrorKind::Na},
}};

// "$"? letters? "$"? digits?; true when it consumed anything.
bool ref_like_tail(Cursor& c) {
  const char* start = c.p;
  if (c.peek() == '$') ++c.p;
  while (!c.at_end() && is_letter(*c.p)) ++c.p;
  if (c.peek() == '$') ++c.p;
  c.p = skip_digits(c.p, c.end);
  return c.p != start;
}

void skip_ref_errors(Cursor& c) {
  while (c.starts_with("#REF!")) c.p += 5;
}

}  // namespace

void skip_whitespace(Cursor& c) {
  while (!c.at_end() && is_whitespace(*c.p)) ++c.p;
}

std::optional<double> number_literal(Cursor& c) {
  const char* s = c.p;
  const char* p = s;
  bool digits_only = true;
  if (is_digit(c.peek())) {
    p = skip_digits(p, c.end);
    if (p + 1 < c.end && *p == '.' && is_digit(p[1])) {
      p = skip_digits(p + 1, c.end);
      digits_only = false;
    }
  } else if (c.peek() == '.' && is_digit(c.peek(1))) {
    p = skip_digits(p + 1, c.end);
    digits_only = false;
  } else {
    return std::nullopt;
  }
  if (p < c.end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < c.end && (*q == '+' || *q == '-')) ++q;
    if (q < c.end && is_digit(*q)) {
      p = skip_digits(q, c.end);
      digits_only = false;
    }
  }
  c.p = p;
  std::string_view lit(s, static_cast<std::size_t>(p - s));
  if (digits_only) {
    std::uint64_t acc = 0;
    bool overflow = false;
    for (char ch : lit) {
      auto d = static_cast<std::uint64_t>(ch - '0');
      if (acc > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
        overflow = true;
        break;
      }
      acc = acc * 10 + d;
    }
    if (!overflow) return static_cast<double>(acc);
  }
  return convert_decimal(lit);
}

std::optional<std::string> string_literal(Cursor& c, char q) {
  if (c.peek() != q) return std::nullopt;
  const char* p = c.p + 1;
  std::string out;
  while (p < c.end) {
    const char* stop = p;
    while (stop < c.end && *stop != q) ++stop;
    out.append(p, stop);
    if (stop == c.end) break;
    if (stop + 1 < c.end && stop[1] == q) {
      out.push_back(q);
      p = stop + 2;
      continue;
    }
    c.p = stop + 1;
    return out;
  }
  return std::nullopt;
}

std::optional<CellErrorKind> error_literal(Cursor& c) {
  if (c.peek() != '#') return std::nullopt;
  for (const auto& e : kErrorLiterals) {
    if (c.remaining() >= e.text.size() && equals_ascii_ci(std::string_view(c.p, e.text.size()), e.text)) {
      c.p += e.text.size();
      if (e.kind == CellErrorKind::Ref) ref_error_tail(c);
      return e.kind;
    }
  }
  return std::nullopt;
}

void ref_error_tail(Cursor& c) {
  skip_ref_errors(c);
  ref_like_tail(c);
  while (c.peek() == ':') {
    const char* before = c.p;
    ++c.p;
    if (c.starts_with("#REF!")) {
      skip_ref_errors(c);
      ref_like_tail(c);
      continue;
    }
    if (ref_like_tail(c)) continue;
    c.p = before;
    break;
  }
}

std::optional<bool> boolean_literal(Cursor& c) {
  const char* p = c.p;
  while (p < c.end && is_letter(*p)) ++p;
  std::string_view run(c.p, static_cast<std::size_t>(p - c.p));
  bool value;
  if (equals_ascii_ci(run, "TRUE")) value = true;
  else if (equals_ascii_ci(run, "FALSE")) value = false;
  else return std::nullopt;
  if (p < c.end && (*p == '(' || is_digit(*p) || *p == '_' || is_letter(*p))) return std::nullopt;
  c.p = p;
  return value;
}

std::optional<std::string_view> name_token(Cursor& c) {
  if (!is_name_start(c.peek())) return std::nullopt;
  const char* p = c.p + 1;
  while (p < c.end && is_name_char(*p)) ++p;
  std::string_view out(c.p, static_cast<std::size_t>(p - c.p));
  c.p = p;
  return out;
}

std::optional<std::uint32_t> column_letters(Cursor& c) {
  const char* p = c.p;
  std::uint64_t value = 0;
  while (p < c.end && is_letter(*p)) {
    value = value * 26 + static_cast<std::uint64_t>(ascii_upper(*p) - 'A' + 1);
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    ++p;
  }
  if (p == c.p) return std::nullopt;
  c.p = p;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> row_digits(Cursor& c) {
  const char* p = c.p;
  std::uint64_t value = 0;
  while (p < c.end && is_digit(*p)) {
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    ++p;
  }
  if (p == c.p) return std::nullopt;
  c.p = p;
  return static_cast<std::uint32_t>(value);
}

bool dollar(Cursor& c) {
  if (c.peek() != '$') return false;
  ++c.p;
  return true;
}

std::optional<NodePtr> array_element(Cursor& c) {
  const char* start = c.p;
  skip_whitespace(c);
  char ch = c.peek();
  if (ch == '+' || ch == '-') {
    ++c.p;
    if (auto n = number_literal(c))
      return make_node(node::UnaryOp{ch == '+' ? UnaryOperator::Plus : UnaryOperator::Minus,
                                     make_node(node::Number{*n})});
  } else if (ch == '"') {
    if (auto s = string_literal(c, '"')) return make_node(node::Text{std::move(*s)});
  } else if (ch == '#') {
    if (auto e = error_literal(c)) return make_node(node::Error{*e});
  } else if (is_digit(ch) || ch == '.') {
    if (auto n = number_literal(c)) return make_node(node::Number{*n});
  } else if (is_letter(ch)) {
    if (auto b = boolean_literal(c)) return make_node(node::Boolean{*b});
  }
  c.p = start;
  return std::nullopt;
}

}  // namespace formula
