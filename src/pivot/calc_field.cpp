#include "pivot/calc_field.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/ascii.h"
#include "base/unicode.h"

namespace pivot {
namespace {

using Kind = CalcFieldToken::Kind;
using ErrorKind = CalcFieldError::Kind;

CalcFieldError unexpected(std::string token, std::size_t position) {
  return {ErrorKind::UnexpectedToken, std::move(token), position, 0};
}
CalcFieldError unmatched(std::size_t position) { return {ErrorKind::UnmatchedParenthesis, {}, position, 0}; }
CalcFieldError empty_expression() { return {ErrorKind::EmptyExpression, {}, 0, 0}; }

// Shortest digits that read back; positional with ".0" on whole values,
// exponent form at 1e16 and above or below 1e-4.
std::string render_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exp = 0;
  const std::string_view tail = sci.substr(e + 1);
  std::from_chars(tail.data() + (tail.front() == '+'), tail.data() + tail.size(), exp);
  const double magnitude = std::abs(x);
  if (magnitude != 0 && (magnitude >= 1e16 || magnitude < 1e-4)) {
    out.push_back(digits[0]);
    if (digits.size() > 1) out.append(".").append(digits, 1);
    return out + "e" + std::to_string(exp);
  }
  if (exp >= 0) {
    const auto whole = static_cast<std::size_t>(exp) + 1;
    for (std::size_t i = 0; i < whole; ++i) out.push_back(i < digits.size() ? digits[i] : '0');
    out.push_back('.');
    out += digits.size() > whole ? digits.substr(whole) : "0";
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  }
  return out;
}

std::string quote_name(std::string_view name) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t c = base::decode_utf8(name, pos);
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else
          base::append_utf8(out, c);
    }
  }
  return out + "\"";
}

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
bool is_numeric(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string utf8_of(const std::vector<char32_t>& chars, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) base::append_utf8(out, chars[i]);
  return out;
}

// The decimal reading of a run of digits with at most one ".".
double read_decimal(std::string run) {
  if (run.front() == '.') run.insert(run.begin(), '0');
  if (run.back() == '.') run.pop_back();
  double x = 0;
  auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), x);
  if (ec == std::errc::result_out_of_range)  // past the largest double, or below the smallest
    return run.find_first_of("123456789") < run.find('.') ? std::numeric_limits<double>::infinity() : 0.0;
  return x;
}

class Parser {
 public:
  explicit Parser(const std::vector<CalcFieldToken>& tokens) : tokens_(tokens) {}

  std::expected<CalcExpr, CalcFieldError> parse() {
    auto expr = expression();
    if (expr && pos_ < tokens_.size()) return std::unexpected(unexpected(tokens_[pos_].rendering(), pos_ + 1));
    return expr;
  }

 private:
  using Result = std::expected<CalcExpr, CalcFieldError>;

  // Each level entered costs one step of the nesting budget until it returns.
  struct Level {
    explicit Level(std::size_t& depth) : depth_(depth) { ++depth_; }
    ~Level() { --depth_; }
    bool too_deep() const { return depth_ > kCalcNestingLimit; }
    std::size_t& depth_;
  };

  static std::unexpected<CalcFieldError> too_deep() {
    return std::unexpected(CalcFieldError{ErrorKind::NestingTooDeep, {}, 0, kCalcNestingLimit});
  }

  const CalcFieldToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }

  static CalcExpr infix(CalcOp op, CalcExpr left, CalcExpr right) {
    CalcExpr e;
    e.kind = CalcExpr::Kind::Infix;
    e.op = op;
    e.left = std::make_unique<CalcExpr>(std::move(left));
    e.right = std::make_unique<CalcExpr>(std::move(right));
    return e;
  }

  template <class Next>
  Result binary_chain(Kind first, CalcOp first_op, Kind second, CalcOp second_op, Next next) {
    Level level(depth_);
    if (level.too_deep()) return too_deep();
    Result left = (this->*next)();
    if (!left) return left;
    while (const CalcFieldToken* t = peek()) {
      if (t->kind != first && t->kind != second) break;
      const CalcOp op = t->kind == first ? first_op : second_op;
      ++pos_;
      Result right = (this->*next)();
      if (!right) return right;
      left = infix(op, std::move(*left), std::move(*right));
    }
    return left;
  }

  Result expression() { return binary_chain(Kind::Plus, CalcOp::Add, Kind::Minus, CalcOp::Subtract, &Parser::term); }
  Result term() { return binary_chain(Kind::Star, CalcOp::Multiply, Kind::Slash, CalcOp::Divide, &Parser::unary); }

  Result unary() {
    Level level(depth_);
    if (level.too_deep()) return too_deep();
    const CalcFieldToken* t = peek();
    if (t && t->kind == Kind::Minus) {
      ++pos_;
      Result operand = unary();
      if (!operand) return operand;
      CalcExpr e;
      e.kind = CalcExpr::Kind::Negate;
      e.left = std::make_unique<CalcExpr>(std::move(*operand));
      return e;
    }
    Level primary_level(depth_);
    if (primary_level.too_deep()) return too_deep();
    return primary();
  }

  Result primary() {
    const CalcFieldToken* t = peek();
    if (!t) return std::unexpected(empty_expression());
    CalcExpr e;
    switch (t->kind) {
      case Kind::Number:
        e.number = t->number;
        ++pos_;
        return e;
      case Kind::Ident:
        e.kind = CalcExpr::Kind::Field;
        e.field = t->ident;
        ++pos_;
        return e;
      case Kind::LParen: {
        const std::size_t open = pos_++;
        Result inner = expression();
        if (!inner) return inner;
        const CalcFieldToken* close = peek();
        if (!close) return std::unexpected(unmatched(open + 1));
        if (close->kind != Kind::RParen) return std::unexpected(unexpected(close->rendering(), pos_ + 1));
        ++pos_;
        return inner;
      }
      default:
        return std::unexpected(unexpected(t->rendering(), pos_ + 1));
    }
  }

  const std::vector<CalcFieldToken>& tokens_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
};

std::optional<double> evaluate_at(const CalcExpr& e, std::span<const CalcBinding> bindings, std::size_t depth) {
  if (depth > kCalcNestingLimit) return std::nullopt;
  switch (e.kind) {
    case CalcExpr::Kind::Number: return e.number;
    case CalcExpr::Kind::Field:
      for (const CalcBinding& b : bindings)
        if (base::ascii_iequals(b.name, e.field)) return b.value;
      return std::nullopt;
    case CalcExpr::Kind::Negate: {
      const auto v = evaluate_at(*e.left, bindings, depth + 1);
      if (!v) return std::nullopt;
      return -*v;
    }
    case CalcExpr::Kind::Infix: break;
  }
  const auto l = evaluate_at(*e.left, bindings, depth + 1);
  if (!l) return std::nullopt;
  const auto r = evaluate_at(*e.right, bindings, depth + 1);
  if (!r) return std::nullopt;
  double x = 0;
  switch (e.op) {
    case CalcOp::Add: x = *l + *r; break;
    case CalcOp::Subtract: x = *l - *r; break;
    case CalcOp::Multiply: x = *l * *r; break;
    case CalcOp::Divide:
      if (*r == 0) return std::nullopt;
      x = *l / *r;
      break;
  }
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

}  // namespace

std::string CalcFieldToken::rendering() const {
  switch (kind) {
    case Kind::Number: return "Number(" + render_number(number) + ")";
    case Kind::Ident: return "Ident(" + quote_name(ident) + ")";
    case Kind::Plus: return "Plus";
    case Kind::Minus: return "Minus";
    case Kind::Star: return "Star";
    case Kind::Slash: return "Slash";
    case Kind::LParen: return "LParen";
    case Kind::RParen: return "RParen";
  }
  return {};
}

std::string CalcFieldError::text() const {
  switch (kind) {
    case ErrorKind::UnexpectedToken: return fmt::format("Unexpected token '{}' at position {}", token, position);
    case ErrorKind::UnmatchedParenthesis: return fmt::format("Unmatched parenthesis at position {}", position);
    case ErrorKind::NestingTooDeep: return fmt::format("Expression exceeds maximum nesting depth of {}", limit);
    case ErrorKind::EmptyExpression: break;
  }
  return "Empty expression";
}

std::expected<std::vector<CalcFieldToken>, CalcFieldError> tokenize_calc_formula(std::string_view text) {
  const std::vector<char32_t> chars = base::code_points(text);
  const std::size_t n = chars.size();
  std::vector<CalcFieldToken> tokens;
  auto simple = [&](Kind kind) { tokens.push_back(CalcFieldToken{kind, 0, {}}); };
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    switch (c) {
      case U'\t': case U'\n': case U'\f': case U'\r': case U' ': ++i; continue;
      case U'(': simple(Kind::LParen); ++i; continue;
      case U')': simple(Kind::RParen); ++i; continue;
      case U'*': simple(Kind::Star); ++i; continue;
      case U'+': simple(Kind::Plus); ++i; continue;
      case U'-': simple(Kind::Minus); ++i; continue;
      case U'/': simple(Kind::Slash); ++i; continue;
      default: break;
    }
    if (is_digit(c) || (c == U'.' && i + 1 < n && is_digit(chars[i + 1]))) {
      std::string run;
      bool dot = false;
      std::size_t j = i;
      for (; j < n && (is_digit(chars[j]) || (chars[j] == U'.' && !dot)); ++j) {
        dot = dot || chars[j] == U'.';
        run.push_back(static_cast<char>(chars[j]));
      }
      tokens.push_back(CalcFieldToken{Kind::Number, read_decimal(run), {}});
      i = j;
      continue;
    }
    if (c == U'_' || is_alphabetic(c)) {
      std::size_t j = i + 1;
      while (j < n && (chars[j] == U'_' || is_alphabetic(chars[j]) || is_numeric(chars[j]))) ++j;
      tokens.push_back(CalcFieldToken{Kind::Ident, 0, utf8_of(chars, i, j)});
      i = j;
      continue;
    }
    if (c == U'"' || c == U'\'') {
      std::string name;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) return std::unexpected(unmatched(i + 1));
        if (chars[j] != c) {
          base::append_utf8(name, chars[j++]);
        } else if (j + 1 < n && chars[j + 1] == c) {
          base::append_utf8(name, c);
          j += 2;
        } else {
          break;
        }
      }
      if (j == i + 1) return std::unexpected(unexpected(utf8_of(chars, i, i + 2), i + 1));
      tokens.push_back(CalcFieldToken{Kind::Ident, 0, std::move(name)});
      i = j + 1;
      continue;
    }
    return std::unexpected(unexpected(utf8_of(chars, i, i + 1), i + 1));
  }
  return tokens;
}

std::expected<CalcExpr, CalcFieldError> parse_calc_formula(std::string_view formula) {
  const std::string_view trimmed = base::trim_white_space(formula);
  if (trimmed.empty()) return std::unexpected(empty_expression());
  auto tokens = tokenize_calc_formula(trimmed);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  if (tokens->empty()) return std::unexpected(empty_expression());
  return Parser(*tokens).parse();
}

std::optional<double> evaluate_calc_expr(const CalcExpr& expr, std::span<const CalcBinding> bindings) {
  return evaluate_at(expr, bindings, 0);
}

}  // namespace pivot
