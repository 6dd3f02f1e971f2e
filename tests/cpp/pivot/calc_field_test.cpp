#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pivot/calc_field.h"

namespace pivot {
namespace {

// A tree as text: numbers, [field], (op l r), (neg x).
std::string show(const CalcExpr& e) {
  switch (e.kind) {
    case CalcExpr::Kind::Number: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", e.number);
      return buf;
    }
    case CalcExpr::Kind::Field: return "[" + e.field + "]";
    case CalcExpr::Kind::Negate: return "(neg " + show(*e.left) + ")";
    case CalcExpr::Kind::Infix: break;
  }
  static const char* ops[] = {"+", "-", "*", "/"};
  return std::string("(") + ops[static_cast<int>(e.op)] + " " + show(*e.left) + " " + show(*e.right) + ")";
}

std::string parsed(std::string_view formula) {
  auto r = parse_calc_formula(formula);
  return r ? show(*r) : "error: " + r.error().text();
}

std::string nested(int pairs, std::string_view inner) {
  return std::string(pairs, '(') + std::string(inner) + std::string(pairs, ')');
}

TEST(CalcFormulaParse, Trees) {
  struct Case {
    std::string formula;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"Sales / Units", "(/ [Sales] [Units])"},
      {"'Unit Price' * 1.2", "(* [Unit Price] 1.2)"},
      {"\"Unit Price\" * 1.2", "(* [Unit Price] 1.2)"},
      {"'it''s' + \"say \"\"hi\"\"\"", "(+ [it's] [say \"hi\"])"},
      {"2 + 3 * 4", "(+ 2 (* 3 4))"},
      {"(2 + 3) * 4", "(* (+ 2 3) 4)"},
      {"10 - 4 - 3", "(- (- 10 4) 3)"},
      {"-2 * 3", "(* (neg 2) 3)"},
      {"2 * -3", "(* 2 (neg 3))"},
      {"2 - -3", "(- 2 (neg 3))"},
      {"5. + .5", "(+ 5 0.5)"},
      {"1e3", "error: Unexpected token 'Ident(\"e3\")' at position 2"},
      {"  \u00A0x_1²\t", "[x_1²]"},  // outer Unicode white space trimmed; ² is numeric
      {"Größe*2", "(* [Größe] 2)"},
      {nested(24, "1"), "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.formula), c.want) << c.formula;
}

TEST(CalcFormulaParse, Errors) {
  struct Case {
    std::string formula;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"", "Empty expression"},
      {"   ", "Empty expression"},
      {"2 +", "Empty expression"},
      {"(", "Empty expression"},
      {"-", "Empty expression"},
      {"(2 + 3", "Unmatched parenthesis at position 1"},
      {"2 + (3 * 4", "Unmatched parenthesis at position 3"},
      {"(2 3)", "Unexpected token 'Number(3.0)' at position 3"},
      {"2 3", "Unexpected token 'Number(3.0)' at position 2"},
      {"2 )", "Unexpected token 'RParen' at position 2"},
      {"+2", "Unexpected token 'Plus' at position 1"},
      {"2 * * 3", "Unexpected token 'Star' at position 3"},
      {"a b", "Unexpected token 'Ident(\"b\")' at position 2"},
      {"a 'q\"\\'", "Unexpected token 'Ident(\"q\\\"\\\\\")' at position 2"},
      {"a % b", "Unexpected token '%' at position 3"},
      {"é % b", "Unexpected token '%' at position 3"},  // characters, not bytes
      {"a\vb", "Unexpected token '\v' at position 2"},
      {"a\u00A0b", "Unexpected token '\u00A0' at position 2"},
      {"''", "Unexpected token '''' at position 1"},
      {"'abc", "Unmatched parenthesis at position 1"},
      {"x + '", "Unmatched parenthesis at position 5"},
      {"1.2.3", "Unexpected token 'Number(0.3)' at position 2"},
      {"1 . 2", "Unexpected token '.' at position 3"},
      {"1 12345678901234567", "Unexpected token 'Number(1.2345678901234568e16)' at position 2"},
      {"1 0.00001", "Unexpected token 'Number(1e-5)' at position 2"},
      {"1 0.0001", "Unexpected token 'Number(0.0001)' at position 2"},
      {"1 1234.5", "Unexpected token 'Number(1234.5)' at position 2"},
      {nested(25, "1"), "Expression exceeds maximum nesting depth of 100"},
      {std::string(97, '-') + "1", "Expression exceeds maximum nesting depth of 100"},
      {std::string(96, '-') + "1", "(neg " + std::string(")")},  // checked below
  };
  for (std::size_t i = 0; i + 1 < cases.size(); ++i) {
    auto r = parse_calc_formula(cases[i].formula);
    ASSERT_FALSE(r) << cases[i].formula;
    EXPECT_EQ(r.error().text(), cases[i].want) << cases[i].formula;
  }
  // expression, term, unary: three levels before the first minus; each
  // minus one more, and the primary one more: 96 minus signs reach 100.
  EXPECT_TRUE(parse_calc_formula(cases.back().formula));
}

std::optional<double> eval(std::string_view formula, std::vector<CalcBinding> bindings) {
  auto e = parse_calc_formula(formula);
  EXPECT_TRUE(e) << formula;
  return evaluate_calc_expr(*e, bindings);
}

std::string chain(int terms) {
  std::string f = "1";
  for (int i = 1; i < terms; ++i) f += "+1";
  return f;
}

TEST(CalcFormulaEvaluate, BindingsAndAbsentValues) {
  EXPECT_EQ(eval("10 - 4 - 3", {}), 3);
  EXPECT_EQ(eval("Sales / Units", {{"sales", 10}, {"UNITS", 4}}), 2.5);
  EXPECT_EQ(eval("Sales / Units", {{"Sales", 10}, {"Units", 0}}), std::nullopt);
  EXPECT_EQ(eval("Sales / Units", {{"Sales", 10}, {"Units", -0.0}}), std::nullopt);
  EXPECT_EQ(eval("Missing * 0", {{"Sales", 1}}), std::nullopt);
  EXPECT_EQ(eval("-x", {{"x", 2}}), -2);
  EXPECT_EQ(eval("x * x", {{"x", 1e200}}), std::nullopt);
  // Names equal up to ASCII case: the first binding wins.
  EXPECT_EQ(eval("a", {{"A", 1}, {"a", 2}}), 1);
  // Only ASCII letters fold.
  EXPECT_EQ(eval("'É'", {{"é", 1}}), std::nullopt);
  EXPECT_EQ(eval(chain(101), {}), 101);
  EXPECT_EQ(eval(chain(102), {}), std::nullopt);  // its deepest operand lies 101 levels down
}

TEST(CalcFormulaTokenize, Tokens) {
  auto t = tokenize_calc_formula("(a+1.5)*-_b/2");
  ASSERT_TRUE(t);
  std::string joined;
  for (const CalcFieldToken& tok : *t) joined += tok.rendering() + " ";
  EXPECT_EQ(joined, "LParen Ident(\"a\") Plus Number(1.5) RParen Star Minus Ident(\"_b\") Slash Number(2.0) ");
}

}  // namespace
}  // namespace pivot
