// Basic arithmetic through the registry. Expected values are the published
// edge cases or hand computations noted beside them.
#include <gtest/gtest.h>

#include <string>

#include "functions/collect.h"
#include "functions/internal/common.h"
#include "support.h"

namespace {

using namespace test_support;
using values::CellErrorKind;

TEST(MessageNumber, ShortestPlainDigits) {
  using functions::internal::plain_number_text;
  EXPECT_EQ(plain_number_text(2), "2");
  EXPECT_EQ(plain_number_text(0.1), "0.1");
  EXPECT_EQ(plain_number_text(-3.5), "-3.5");
  EXPECT_EQ(plain_number_text(1e300), "1" + std::string(300, '0'));
  EXPECT_EQ(plain_number_text(1e-5), "0.00001");
  EXPECT_EQ(plain_number_text(1e16), "10000000000000000");
  EXPECT_EQ(plain_number_text(0.30000000000000004), "0.30000000000000004");
  EXPECT_EQ(plain_number_text(1e-310), "0." + std::string(309, '0') + "1");
  EXPECT_EQ(plain_number_text(5e-324), "0." + std::string(323, '0') + "5");
  EXPECT_EQ(plain_number_text(INFINITY), "inf");
  EXPECT_EQ(plain_number_text(NAN), "NaN");
}

struct NumCase {
  const char* name;
  std::vector<CellValue> args;
  double expected;
};

TEST(Arithmetic, NumberResults) {
  CellValue na = err(CellErrorKind::Na);
  const NumCase cases[] = {
      {"ABS", {num(-0.0)}, 0},
      {"ABS", {boolean(true)}, 1},
      {"ABS", {txt("  -2  ")}, 2},
      {"ABS", {txt("2024-01-15")}, 45306},  // the serial of that date (days since 1899-12-30)
      {"ABS", {null()}, 0},
      {"SIGN", {num(-0.0001)}, -1},
      {"SIGN", {null()}, 0},
      {"SIGN", {num(7)}, 1},
      {"MOD", {num(-3), num(2)}, 1},
      {"MOD", {num(3), num(-2)}, -1},
      {"MOD", {num(5.5), num(2)}, 1.5},
      {"MOD", {num(-5.5), num(2)}, 0.5},
      {"MOD", {num(0.3), num(0.1)}, 0},
      {"MOD", {num(1), num(0.1)}, 0},
      {"MOD", {num(-1e-17), num(1)}, 0},
      {"MOD", {num(1e300), num(1e300)}, 0},
      {"MOD", {num(1e-310), num(1e-310)}, 0},
      {"MOD", {num(7), num(3)}, 1},
      {"MOD", {num(-6), num(3)}, 0},   // an exact multiple gives +0, not -0
      {"MOD", {txt("7"), boolean(true)}, 0},
      {"QUOTIENT", {num(-7), num(2)}, -3},
      {"QUOTIENT", {num(-0.5), num(2)}, 0},
      {"QUOTIENT", {num(1e-301), num(1e-301)}, 1},
      {"QUOTIENT", {num(1e-301), num(-1e-301)}, -1},
      {"QUOTIENT", {num(1e-301), num(2e-301)}, 0},
      {"QUOTIENT", {num(9), num(4)}, 2},
      {"PRODUCT", {arr({{num(2), boolean(true), txt("x")}})}, 2},
      {"PRODUCT", {txt("x"), arr({{txt("y")}})}, 0},
      {"PRODUCT", {txt("5"), num(3), boolean(false)}, 0},  // direct text ignored, FALSE counts as 0
      {"PRODUCT", {num(2), num(3), arr({{num(4)}, {null()}})}, 24},
      {"SUMSQ", {num(3), boolean(true), txt("4")}, 9},
      {"SUMSQ", {arr({{num(1), num(2)}, {num(3), null()}})}, 14},
      {"SUMX2MY2", {arr({{num(2), num(3)}}), arr({{num(1), null()}})}, 4 - 1 + 9},
      {"SUMX2MY2", {arr({{num(2)}, {txt("2")}}), arr({{num(1)}, {num(1)}})}, 6},
      {"SUMX2PY2", {arr({{num(1), num(2)}}), arr({{num(3), num(4)}})}, 1 + 9 + 4 + 16},
      {"SUMXMY2", {arr({{num(1), num(2)}}), arr({{num(3), num(5)}})}, 4 + 9},
      // Counts alone pair up: 2x3 with 3x2, row-major.
      {"SUMXMY2",
       {arr({{num(1), num(2), num(3)}, {num(4), num(5), num(6)}}),
        arr({{num(1), num(1)}, {num(1), num(1)}, {num(1), num(1)}})},
       0 + 1 + 4 + 9 + 16 + 25},
      {"SUMX2PY2", {num(3), num(4)}, 25},
      {"COUNTBLANK", {arr({{null(), txt(""), txt(" "), num(0), na}})}, 2},
      {"COUNTBLANK", {null()}, 1},
  };
  for (const NumCase& c : cases) {
    EXPECT_TRUE(is_number(call(c.name, c.args), c.expected)) << c.name << " case " << (&c - cases);
  }
}

struct ErrCase {
  const char* name;
  std::vector<CellValue> args;
  CellErrorKind kind;
  std::string message;  // empty: no message
};

TEST(Arithmetic, ErrorResults) {
  const std::string big = "1" + std::string(300, '0');
  const ErrCase cases[] = {
      {"ABS", {txt("")}, CellErrorKind::Value, ""},
      {"ABS", {txt("   ")}, CellErrorKind::Value, ""},
      {"ABS", {txt("50%")}, CellErrorKind::Value, ""},
      {"ABS", {err(CellErrorKind::Ref, "kept")}, CellErrorKind::Ref, "kept"},
      {"ABS", {txt("-inf")}, CellErrorKind::Num, "ABS: result is not a finite number"},
      {"MOD", {num(5), num(0)}, CellErrorKind::Div0, "MOD: divisor must not be 0"},
      {"MOD", {num(5), null()}, CellErrorKind::Div0, "MOD: divisor must not be 0"},
      {"MOD", {err(CellErrorKind::Na, "first"), num(0)}, CellErrorKind::Na, "first"},
      {"MOD", {txt("x"), err(CellErrorKind::Ref)}, CellErrorKind::Ref, ""},
      {"MOD", {txt("x"), num(2)}, CellErrorKind::Value, ""},
      {"MOD", {num(2e-310), num(1e-310)}, CellErrorKind::Num,
       "MOD: operands too small (0." + std::string(309, '0') + "2, 0." + std::string(309, '0') +
           "1), result loses precision"},
      {"MOD", {num(1e16), num(1)}, CellErrorKind::Num,
       "MOD: quotient 10000000000000000/1 exceeds safe integer precision"},
      {"MOD", {num(1e300), num(3e300)}, CellErrorKind::Num,
       "MOD: operands too large (" + big + ", 3" + std::string(300, '0') + "), result loses precision"},
      {"MOD", {num(1e300), num(1e-10)}, CellErrorKind::Num, "MOD: " + big + "/0.0000000001 is not finite"},
      {"QUOTIENT", {num(1), num(0)}, CellErrorKind::Div0, "QUOTIENT: divisor must not be 0"},
      {"QUOTIENT", {num(1e300), num(1e-10)}, CellErrorKind::Num,
       "QUOTIENT: " + big + "/0.0000000001 is not finite"},
      {"PRODUCT", {num(2), err(CellErrorKind::Div0, "msg")}, CellErrorKind::Div0, ""},
      {"PRODUCT", {num(1e200), num(1e200)}, CellErrorKind::Num, ""},
      {"SUMSQ", {arr({{num(1), err(CellErrorKind::Na, "m")}})}, CellErrorKind::Na, ""},
      {"SUMSQ", {num(1e200)}, CellErrorKind::Num, ""},
      {"SUMX2MY2", {arr({{num(1), num(2)}}), arr({{num(1)}})}, CellErrorKind::Value,
       "SUMX2MY2: arrays must be same size, got 2 and 1"},
      {"SUMX2PY2", {arr({{num(1)}}), arr({{num(1), num(2)}})}, CellErrorKind::Value,
       "SUMX2PY2: arrays must be same size, got 1 and 2"},
      {"SUMXMY2", {arr({{num(1)}}), arr({{num(1), num(2)}})}, CellErrorKind::Value,
       "SUMXMY2: arrays must be same size, got 1 and 2"},
      {"SUMX2MY2", {arr({{txt("abc")}}), arr({{num(1)}})}, CellErrorKind::Value, ""},
      // A failed x ends the walk before an error y is looked at.
      {"SUMX2MY2", {arr({{txt("abc")}}), arr({{err(CellErrorKind::Na)}})}, CellErrorKind::Value, ""},
      {"SUMX2MY2", {arr({{num(1)}}), arr({{err(CellErrorKind::Na, "m")}})}, CellErrorKind::Na, ""},
      {"SUMX2MY2", {err(CellErrorKind::Div0, "arg"), num(1)}, CellErrorKind::Div0, "arg"},
  };
  for (const ErrCase& c : cases) {
    EXPECT_TRUE(is_error(call(c.name, c.args), c.kind, c.message.c_str())) << c.name << " case " << (&c - cases);
  }
}

TEST(Arithmetic, BroadcastThroughRegistry) {
  CellValue r = call("ABS", {arr({{num(-1), num(2), num(-3)}, {num(4), num(-5), num(6)}})});
  EXPECT_EQ(show(r), "{2x3:1,2,3,4,5,6}");
  // MOD over a 3x1 and a 1x2 array: 3x2 of n mod d.
  r = call("MOD", {arr({{num(5)}, {num(6)}, {num(7)}}), arr({{num(2), num(4)}})});
  EXPECT_EQ(show(r), "{3x2:1,1,0,2,1,3}");
  EXPECT_TRUE(is_error(call("MOD", {arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}}),
                                    arr({{num(1), num(2)}, {num(3), num(4)}})}),
                       CellErrorKind::Value));
  r = call("ABS", {arr({{num(-7)}})});
  EXPECT_EQ(show(r), "{1x1:7}");
  // SUMSQ takes its arguments whole.
  EXPECT_TRUE(is_number(call("SUMSQ", {arr({{num(1), num(2)}})}), 5));
}

TEST(Collect, FlattenAndNumbers) {
  using functions::collect_numbers;
  using functions::flatten_values;
  CellValue nested = arr({{num(9)}});
  std::vector<CellValue> args = {num(1), arr({{txt("a"), nested}, {boolean(true), null()}}), null(),
                                 err(CellErrorKind::Na, "m")};
  auto flat = flatten_values(args);
  ASSERT_EQ(flat.size(), 7u);
  EXPECT_EQ(show(flat[2]), "{1x1:9}");  // a nested array stays one element
  EXPECT_EQ(show(flat[6]), "#N/A \"m\"");
  auto nums = collect_numbers(flat);
  ASSERT_FALSE(nums.has_value());
  EXPECT_EQ(nums.error(), CellErrorKind::Na);
  flat.pop_back();
  nums = collect_numbers(flat);
  ASSERT_TRUE(nums.has_value());
  EXPECT_EQ(*nums, std::vector<double>{1});
  auto with_bools = functions::collect_numbers_and_booleans(flat);
  EXPECT_EQ(*with_bools, (std::vector<double>{1, 1}));
  EXPECT_EQ(functions::flatten_value_refs(num(3)).size(), 1u);
  EXPECT_EQ(functions::flatten_value_refs(args[1]).size(), 4u);
}

}  // namespace
