// Text and number conversion and delimited text through the registry.
// Expected values are the published edge cases; the others are worked by
// hand from the rounding and splitting rules.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(TextConvert, Text) {
  run_cases({
      {"TEXT", {num(1234.5), txt("@")}, txt("1234.5")},
      {"TEXT", {num(-1), txt("yyyy")},
       err(K::Value, "TEXT: negative number -1 cannot be formatted with date/time format code")},
      {"TEXT", {boolean(true), txt("0.00")}, txt("1.00")},
      {"TEXT", {null(), num(0)}, txt("0")},
      {"TEXT", {txt("1/15/2024"), txt("yyyy")}, txt("2024")},
      {"TEXT", {txt("Jan 15, 2024"), txt("yyyy")}, txt("Jan 15, 2024")},
      {"TEXT", {txt(" 12.5 "), txt("0.0")}, txt("12.5")},
      {"TEXT", {num(1234567.891), txt("#,##0.00")}, txt("1,234,567.89")},
      {"TEXT", {txt("abc"), txt("0;0;0;\"<\"@\">\"")}, txt("<abc>")},
      {"TEXT", {num(1), err(K::Ref, "m")}, err(K::Ref, "m")},
      {"TEXT", {err(K::Na, "v"), txt("0")}, err(K::Na, "v")},
  });
}

TEST(TextConvert, Value) {
  run_cases({
      {"VALUE", {txt("$1,234.50")}, num(1234.5)},
      {"VALUE", {txt("(50%)")}, num(-0.5)},
      {"VALUE", {txt("12%")}, num(0.12)},
      {"VALUE", {txt("1,2,3")}, num(123)},
      {"VALUE", {txt("\xE2\x82\xAC" "5")}, num(5)},
      {"VALUE", {txt("1/15/2024")}, num(45306)},
      {"VALUE", {txt("14:30")}, num(14.5 / 24)},
      {"VALUE", {txt("1/15/2024 14:30")}, err(K::Value, "VALUE: cannot convert '1/15/2024 14:30' to a number")},
      {"VALUE", {boolean(true)}, num(1)},
      {"VALUE", {null()}, err(K::Value, "VALUE: argument must be text")},
      {"VALUE", {txt("   ")}, err(K::Value, "VALUE: cannot convert empty string to a number")},
      {"VALUE", {txt("1e999")}, err(K::Num)},
      {"VALUE", {txt("inf")}, err(K::Num)},
      {"VALUE", {num(7)}, num(7)},
  });
}

TEST(TextConvert, FixedAndDollar) {
  run_cases({
      {"FIXED", {num(1234.5678)}, txt("1,234.57")},
      {"FIXED", {num(1234.5678), num(1), boolean(true)}, txt("1234.6")},
      {"FIXED", {num(1234.5678), num(-2)}, txt("1,200")},
      {"FIXED", {num(1.005), num(2)}, txt("1.01")},
      {"FIXED", {num(2.5), num(0)}, txt("3")},
      {"FIXED", {num(-2.5), num(0)}, txt("-3")},
      {"FIXED", {num(-1234567.891), num(2)}, txt("-1,234,567.89")},
      {"FIXED", {num(-0.001), num(2)}, txt("-0.00")},
      {"FIXED", {num(1), num(2), txt("no")}, err(K::Value)},
      {"FIXED", {num(1), num(70000)}, err(K::Value, "FIXED: decimals must be at most 65535, got 70000")},
      // 10^-400 underflows, so the rounding is not finite and the number
      // prints unrounded.
      {"FIXED", {num(123), num(-400)}, txt("123")},
      {"DOLLAR", {num(1234.567)}, txt("$1,234.57")},
      {"DOLLAR", {num(-1234.567)}, txt("($1,234.57)")},
      {"DOLLAR", {num(-0.001)}, txt("$0.00")},
      {"DOLLAR", {num(1234.5), num(-2)}, txt("$1,200")},
  });
}

TEST(TextConvert, NumberValueAndLiterals) {
  CellValue grid = arr({{num(1), txt("a")}, {boolean(true), err(K::Na)}});
  run_cases({
      {"NUMBERVALUE", {txt("1.234,5"), txt(","), txt(".")}, num(1234.5)},
      {"NUMBERVALUE", {txt("12%")}, num(0.12)},
      {"NUMBERVALUE", {txt("")}, num(0)},
      {"NUMBERVALUE", {txt("$ 1 234")}, num(1234)},
      {"NUMBERVALUE", {txt("1/15/2024")}, err(K::Value, "NUMBERVALUE: cannot convert '1/15/2024' to a number")},
      {"NUMBERVALUE", {txt("1e999")}, err(K::Num)},
      {"VALUETOTEXT", {txt("abc")}, txt("abc")},
      {"VALUETOTEXT", {txt("abc"), num(1)}, txt("\"abc\"")},
      {"VALUETOTEXT", {err(K::Na)}, err(K::Na)},
      {"VALUETOTEXT", {txt("abc"), num(2)}, err(K::Value, "VALUETOTEXT: format must be 0 or 1, got 2")},
      {"VALUETOTEXT", {grid}, txt("1,a, TRUE,")},
      {"VALUETOTEXT", {grid, num(1)}, txt("{1,\"a\";TRUE,}")},
      {"ARRAYTOTEXT", {grid}, txt("1, a; TRUE, #N/A")},
      {"ARRAYTOTEXT", {grid, num(1)}, txt("{1,\"a\";TRUE,#N/A}")},
      {"ARRAYTOTEXT", {num(5)}, txt("5")},
      {"ARRAYTOTEXT", {arr({})}, txt("")},
      {"ARRAYTOTEXT", {arr({}), num(1)}, txt("{}")},
      {"ARRAYTOTEXT", {num(5), num(-1)}, err(K::Value, "ARRAYTOTEXT: format must be 0 or 1, got -1")},
  });
}

TEST(DelimitedText, BeforeAndAfter) {
  run_cases({
      {"TEXTBEFORE", {txt("a-b-c"), txt("-")}, txt("a")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(2)}, txt("a-b")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(-1)}, txt("a-b")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(3)}, err(K::Na, "TEXTBEFORE: delimiter '-' not found in text")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(-3)}, err(K::Na, "TEXTBEFORE: delimiter '-' not found in text")},
      {"TEXTBEFORE", {txt("a-b-c"), txt("-"), num(3), num(0), num(0), txt("none")}, txt("none")},
      {"TEXTAFTER", {txt("a-b-c"), txt("-")}, txt("b-c")},
      {"TEXTAFTER", {txt("a-b-c"), txt("-"), num(-1)}, txt("c")},
      {"TEXTAFTER", {txt("a-b-c"), txt("-"), num(2)}, txt("c")},
      {"TEXTBEFORE", {txt("aXB"), txt("x")}, err(K::Na, "TEXTBEFORE: delimiter 'x' not found in text")},
      {"TEXTBEFORE", {txt("aXB"), txt("x"), num(1), num(1)}, txt("a")},
      {"TEXTAFTER", {txt("aXB"), txt("x"), num(1), num(1)}, txt("B")},
      {"TEXTAFTER", {txt("aXB"), txt("x"), num(1), num(2)}, err(K::Na, "TEXTAFTER: delimiter 'x' not found in text")},
      {"TEXTBEFORE", {txt("aaa"), txt("aa"), num(2)}, err(K::Na, "TEXTBEFORE: delimiter 'aa' not found in text")},
      {"TEXTBEFORE", {txt("a-b"), txt("-"), num(0.5)}, err(K::Value, "TEXTBEFORE: instance_num must not be 0")},
      {"TEXTAFTER", {txt("a-b"), txt("-"), num(-0.9)}, err(K::Value, "TEXTAFTER: instance_num must not be 0")},
      {"TEXTBEFORE", {txt("a-b"), txt("-"), txt("abc")}, err(K::Value)},
      {"TEXTBEFORE", {txt("abc"), txt("")}, err(K::Value, "TEXTBEFORE: delimiter must not be empty")},
      {"TEXTBEFORE", {txt("abc"), txt(""), num(1), num(0), num(1)}, txt("abc")},
      {"TEXTAFTER", {txt("abc"), txt(""), num(1), num(0), num(1)}, txt("")},
      {"TEXTAFTER", {txt("abc"), txt("z"), num(1), num(0), num(1)}, err(K::Na, "TEXTAFTER: delimiter 'z' not found in text")},
      {"TEXTBEFORE", {txt("a-b"), txt("-"), num(1), num(0), num(0), err(K::Ref, "m")}, err(K::Ref, "m")},
      {"TEXTBEFORE", {num(12.5), txt(".")}, txt("12")},
      {"TEXTAFTER", {txt("\xC3\xA9-\xC3\xA8"), txt("-")}, txt("\xC3\xA8")},
  });
}

TEST(DelimitedText, Split) {
  const std::string na_row = "#N/A \"TEXTSPLIT: row has fewer columns than the widest row\"";
  EXPECT_EQ(show(call("TEXTSPLIT", {txt("a,b;c"), txt(","), txt(";")})), "{2x2:\"a\",\"b\",\"c\"," + na_row + "}");
  run_cases({
      {"TEXTSPLIT", {txt("a,b;c"), txt(","), txt(";"), boolean(false), num(0), txt("-")},
       arr({{txt("a"), txt("b")}, {txt("c"), txt("-")}})},
      {"TEXTSPLIT", {txt("abc"), txt(",")}, txt("abc")},
      {"TEXTSPLIT", {txt("a,b"), txt(",")}, arr({{txt("a"), txt("b")}})},
      {"TEXTSPLIT", {txt("a;b"), null(), txt(";")}, arr({{txt("a")}, {txt("b")}})},
      {"TEXTSPLIT", {txt("a,,b"), txt(",")}, arr({{txt("a"), txt(""), txt("b")}})},
      {"TEXTSPLIT", {txt("a,,b"), txt(","), null(), boolean(true)}, arr({{txt("a"), txt("b")}})},
      {"TEXTSPLIT", {txt(""), txt(",")}, txt("")},
      {"TEXTSPLIT", {txt(""), txt(","), null(), boolean(true)}, arr({})},
      {"TEXTSPLIT", {txt(","), txt(","), null(), boolean(true)}, arr({})},
      {"TEXTSPLIT", {txt("a;b"), txt(""), txt(";")}, arr({{txt("a")}, {txt("b")}})},
      {"TEXTSPLIT", {txt("a;b"), txt(""), txt("")}, txt("a;b")},
      {"TEXTSPLIT", {txt("aXbxc"), txt("x"), null(), boolean(false), num(1)}, arr({{txt("a"), txt("b"), txt("c")}})},
      {"TEXTSPLIT", {txt("a,b"), txt(","), null(), txt("maybe")}, err(K::Value)},
      {"TEXTSPLIT", {txt("a,b"), txt(","), null(), boolean(false), num(0), err(K::Div0, "p")}, err(K::Div0, "p")},
  });
}

}  // namespace
