// Calculated-field formulas: numbers, field names (bare or quoted), the four
// arithmetic operators, unary minus and parentheses. Parsing reports the
// first error with a 1-based position (characters while tokenizing, tokens
// while parsing); evaluation has no errors, only absent values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pivot {

struct CalcFieldToken {
  enum class Kind : std::uint8_t { Number, Ident, Plus, Minus, Star, Slash, LParen, RParen };
  Kind kind = Kind::Number;
  double number = 0;
  std::string ident;

  // Plus, RParen, Number(2.0), Ident("Sales").
  std::string rendering() const;
};

enum class CalcOp : std::uint8_t { Add, Subtract, Multiply, Divide };

struct CalcExpr {
  enum class Kind : std::uint8_t { Number, Field, Infix, Negate };
  Kind kind = Kind::Number;
  double number = 0;
  std::string field;
  CalcOp op = CalcOp::Add;
  std::unique_ptr<CalcExpr> left;   // Infix left, Negate operand
  std::unique_ptr<CalcExpr> right;  // Infix right
};

struct CalcFieldError {
  enum class Kind : std::uint8_t { UnexpectedToken, UnmatchedParenthesis, NestingTooDeep, EmptyExpression };
  Kind kind = Kind::EmptyExpression;
  std::string token;       // UnexpectedToken
  std::size_t position = 0;  // UnexpectedToken, UnmatchedParenthesis
  std::size_t limit = 0;     // NestingTooDeep

  std::string text() const;
};

inline constexpr std::size_t kCalcNestingLimit = 100;

std::expected<std::vector<CalcFieldToken>, CalcFieldError> tokenize_calc_formula(std::string_view text);
std::expected<CalcExpr, CalcFieldError> parse_calc_formula(std::string_view formula);

struct CalcBinding {
  std::string_view name;
  double value = 0;
};

// Names match with ASCII letters in any case; where several bindings match,
// the first one wins. No value for an unbound name, a division by zero, a
// non-finite result or a node deeper than the nesting limit.
std::optional<double> evaluate_calc_expr(const CalcExpr& expr, std::span<const CalcBinding> bindings);

}  // namespace pivot
