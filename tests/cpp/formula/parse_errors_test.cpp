// Exact messages and positions of the parser's errors.
#include <gtest/gtest.h>

#include <string>

#include "formula/parser.h"

using namespace formula;

namespace {

std::string error_of(const std::string& text) {
  auto r = parse_formula(text);
  if (r) return "<parsed>";
  return r.error().text();
}

std::string nested_parens(int n) { return "=" + std::string(n, '(') + "1" + std::string(n, ')'); }

std::string call_with_args(int n) {
  std::string s = "=SUM(";
  for (int i = 0; i < n; ++i) s += i ? ",1" : "1";
  return s + ")";
}

}  // namespace

TEST(ParseErrors, MessagesAndPositions) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", "Parse error at position 0: formula is empty"},
      {"   ", "Parse error at position 0: formula is empty"},
      {"=", "Parse error at position 1: formula is empty"},
      {"=  ", "Parse error at position 1: formula is empty"},
      {"==1", "Parse error at position 1: unexpected token"},
      {"=1+", "Parse error at position 3: expected an operand after operator"},
      {"=1*-", "Parse error at position 4: expected an operand after operator"},
      {"=SUM(1", "Parse error at position 1: expected ')' to close '(' at position 3"},
      {"= SUM(1", "Parse error at position 2: expected ')' to close '(' at position 3"},
      {"=1+SUM(1", "Parse error at position 3: expected ')' to close '(' at position 5"},
      {"={1,2", "Parse error at position 5: expected '}' to close '{' at position 0"},
      {"=1 2", "Parse error at position 3: unexpected trailing input"},
      {"=1 B1", "Parse error at position 3: unexpected trailing input"},
      {"=1 2  ", "Parse error at position 5: unexpected trailing input"},  // trailing blanks count
      {"  =1 2", "Parse error at position 5: unexpected trailing input"},
      {"=(1,2)", "Parse error at position 3: expected ')' to close '(' at position 0"},
      {"=(A1,B1", "Parse error at position 7: expected ')' to close '(' at position 0"},
      {"=()", "Parse error at position 2: expected an expression"},
      {"=F(1)(2)", "Parse error at position 5: unexpected trailing input"},
      {"=\"abc", "Parse error at position 1: malformed string literal"},
      {"=SUM(\"abc", "Parse error at position 1: malformed string literal"},
      {"=SUM(ABS(1,2", "Parse error at position 1: expected a function argument"},
      // The failed argument list replaces the operand error.
      {"=SUM(1,+)", "Parse error at position 1: expected a function argument"},
      {"=(LAMBDA(x,x+1))(2", "Parse error at position 18: expected ')' to close '(' at position 15"},
      {"=A:C1", "Parse error at position 2: unexpected trailing input"},
      {"=My.Sheet!A1", "Parse error at position 9: unexpected trailing input"},
      {"=Sheet1!SUM(A1)", "Parse error at position 7: unexpected trailing input"},
      {"={}", "Parse error at position 1: unexpected token"},
      {"={1,A1}", "Parse error at position 1: unexpected token"},
      {"={- 1}", "Parse error at position 1: unexpected token"},
      {"=Sales[]", "Parse error at position 6: unexpected trailing input"},
      {"=)", "Parse error at position 1: unexpected token"},
      {"=1+2)", "Parse error at position 4: unexpected trailing input"},
      {"=@A1", "Parse error at position 1: unexpected token"},
      {"=A1:", "Parse error at position 4: unexpected token"},
      {"=1.2.3", "Parse error at position 4: unexpected trailing input"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(ParseErrors, ErrorCarriesKindSpanAndEngineForm) {
  auto r = parse_formula("=SUM(1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ParseErrorKind::unclosed_paren(3));
  EXPECT_EQ(r.error().position, 1u);
  EXPECT_EQ(r.error().end, 6u);
  auto ce = r.error().to_compute_error();
  EXPECT_EQ(ce.kind, values::ComputeError::Kind::Parse);
  EXPECT_EQ(ce.message, "expected ')' to close '(' at position 3");
  EXPECT_EQ(ce.number, 1u);
}

TEST(ParseErrors, NestingDepthLimit) {
  EXPECT_EQ(error_of(nested_parens(127)), "<parsed>");
  EXPECT_EQ(error_of(nested_parens(128)), "Parse error at position 129: maximum nesting depth exceeded");
  // Nested calls count one level for the argument.
  std::string calls = "=";
  for (int i = 0; i < 200; ++i) calls += "ABS(";
  calls += "1" + std::string(200, ')');
  EXPECT_EQ(error_of(calls), "Parse error at position 1: maximum nesting depth exceeded");
  // A long left-associative chain is not nesting.
  std::string chain = "=1";
  for (int i = 0; i < 3000; ++i) chain += "+1";
  EXPECT_EQ(error_of(chain), "<parsed>");
}

TEST(ParseErrors, TreeHeightIsBounded) {
  // Chains do not deepen the parse but would make walkers recurse; they stop at a fixed height.
  std::string chain = "=1";
  for (int i = 0; i < 200000; ++i) chain += "+1";
  auto r = parse_formula(chain);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "maximum nesting depth exceeded");
  std::string percents = "=5" + std::string(100000, '%');
  EXPECT_EQ(parse_formula(percents).error().message(), "maximum nesting depth exceeded");
  std::string ranges = "=A1";
  for (int i = 0; i < 50000; ++i) ranges += ":INDEX(A1)";
  EXPECT_EQ(parse_formula(ranges).error().message(), "maximum nesting depth exceeded");
}

TEST(ParseErrors, ArgumentLimit) {
  EXPECT_EQ(error_of(call_with_args(4096)), "<parsed>");
  EXPECT_EQ(error_of(call_with_args(4097)), "Parse error at position 1: too many arguments (limit is 4096)");
}

TEST(ParseErrors, KindMessages) {
  EXPECT_EQ(ParseErrorKind::row_out_of_range(0).message(), "row 0 exceeds maximum (1048576)");
  EXPECT_EQ(ParseErrorKind::column_out_of_range(16384).message(), "column 16384 exceeds maximum (16384)");
  EXPECT_EQ(ParseErrorKind::malformed_structured_ref("empty input").message(),
            "malformed structured reference: empty input");
  EXPECT_EQ(ParseErrorKind::of(ParseErrorCode::UnclosedArray).message(), "expected '}' to close array literal");
  EXPECT_EQ(ParseErrorKind::of(ParseErrorCode::InvalidReference).message(), "invalid reference");
}
