// The text form of syntax trees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/parser.h"
#include "formula/render.h"

using namespace formula;

namespace {
std::string num(double x) { return to_text(*make_node(node::Number{x})); }
std::string round_trip(const std::string& f) {
  auto r = parse_formula(f);
  EXPECT_TRUE(r) << f;
  return r ? to_text(*r->root) : "";
}
}  // namespace

TEST(Render, Numbers) {
  EXPECT_EQ(num(3), "3");
  EXPECT_EQ(num(1e15), "1000000000000000");
  EXPECT_EQ(num(999999999999999), "999999999999999");
  EXPECT_EQ(num(2.5), "2.5");
  EXPECT_EQ(num(-0.0), "0");
  EXPECT_EQ(num(-7), "-7");
  EXPECT_EQ(num(0.1), "0.1");
  EXPECT_EQ(num(1e20), "100000000000000000000");
  EXPECT_EQ(num(1.5e-7), "0.00000015");
  EXPECT_EQ(num(std::nan("")), "#NUM!");
  // Infinities read back as infinities, never as a finite number.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(num(inf), "1E+999");
  EXPECT_EQ(parse_formula(num(inf))->root->as<node::Number>().value, inf);
  EXPECT_EQ(num(-inf), "-1E+999");
  for (double x : {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, 123456.789e-3})
    EXPECT_EQ(parse_formula(num(x))->root->as<node::Number>().value, x) << num(x);
}

TEST(Render, Nodes) {
  EXPECT_EQ(to_text(*make_node(node::Text{"a\"b"})), "\"a\"\"b\"");
  const std::pair<std::string, std::string> cases[] = {
      {"=A1+B1*2", "A1+B1*2"},
      {"=(A1 + 1)", "(A1+1)"},
      {"=SUM(1,,2)", "SUM(1,,2)"},
      {"=A1 B1", "A1 B1"},
      {"='My Sheet'!B2", "'My Sheet'!B2"},
      {"=Sheet1!A:C", "Sheet1!A:C"},
      {"=-5%", "-5%"},
      {"=Sales[Amount]", "Sales[[Amount]]"},
      {"=Sales[@]", "Sales[[#This Row]]"},
      {"=T[[#All],[a]:[b]]", "T[[#All],[a]:[b]]"},
      {"=(A1,B1:C2)", "(A1,B1:C2)"},
      {"=(LAMBDA(x,x))(1)", "(LAMBDA(x,x))(1)"},
      {"=if(a1,\"\",#n/a)", "IF(A1,\"\",#N/A)"},
      {"=A1:INDEX(B:B,2)", "A1:INDEX(B:B,2)"},
      // A range operation after a cell keeps a blank where the joined text would read as one token.
      {"=A1: B1", "A1: B1"},
      {"=A1 :C", "A1: C"},
      {"=Sheet1!A1: #REF!", "Sheet1!A1: #REF!"},
      {"=A1:B2: C3", "A1:B2:C3"},
      {"=A1:2 :3", "A1:2 :3"},
      {"=Sheet1!A :A", "Sheet1!A :A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}
