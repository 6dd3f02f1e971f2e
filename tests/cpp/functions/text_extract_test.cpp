// Text measurement, extraction and search through the registry. Expected
// values are the published edge cases; the rest are counted by hand.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(TextExtract, LenLeftRightMid) {
  run_cases({
      {"LEN", {null()}, num(0)},
      {"LEN", {boolean(true)}, num(4)},
      {"LEN", {num(12.5)}, num(4)},
      {"LEN", {txt("\xC3\xA9")}, num(1)},
      {"LENB", {txt("\xC3\xA9")}, num(1)},
      {"LEN", {err(K::Ref, "kept")}, err(K::Ref, "kept")},
      {"LEFT", {txt("abc")}, txt("a")},
      {"LEFT", {txt("abc"), num(0)}, txt("")},
      {"LEFT", {txt("abc"), num(2.9)}, txt("ab")},
      {"LEFT", {txt("abc"), num(-0.5)}, err(K::Value, "LEFT: num_chars must be >= 0, got -0.5")},
      {"LEFT", {txt("abc"), boolean(true)}, txt("a")},
      {"LEFT", {txt("abcd"), txt(" 3 ")}, txt("abc")},
      {"LEFT", {txt("abc"), txt("abc")}, err(K::Value)},
      {"LEFT", {err(K::Na, "first"), err(K::Div0)}, err(K::Na, "first")},
      {"LEFT", {txt("\xC3\xA9z"), num(1)}, txt("\xC3\xA9")},
      {"LEFTB", {txt("abc")}, txt("a")},
      {"RIGHT", {txt("abc"), num(10)}, txt("abc")},
      {"RIGHT", {txt("abc")}, txt("c")},
      {"RIGHT", {txt("abc"), num(-1)}, err(K::Value, "RIGHT: num_chars must be >= 0, got -1")},
      {"RIGHTB", {txt("x\xC3\xA9"), num(1)}, txt("\xC3\xA9")},
      {"MID", {txt("abcdef"), num(2), num(3)}, txt("bcd")},
      {"MID", {txt("abc"), num(0), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), boolean(false), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), null(), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), num(0), num(-1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
      {"MID", {txt("abc"), num(2), num(-1)}, err(K::Value, "MID: num_chars must be >= 0, got -1")},
      {"MID", {txt("abc"), num(5), num(1)}, txt("")},
      {"MID", {txt("abcdef"), num(3), num(1e300)}, txt("cdef")},
      {"MIDB", {txt("abc"), num(0), num(1)}, err(K::Value, "MID: start_num must be >= 1, got 0")},
  });
}

TEST(TextExtract, FindAndSearch) {
  run_cases({
      {"FIND", {txt(""), txt("abc")}, num(1)},
      {"FIND", {txt(""), txt("abc"), num(10)}, num(10)},
      {"FIND", {txt("b"), txt("abc"), num(10)}, err(K::Value, "FIND: 'b' not found in 'abc'")},
      {"FIND", {txt("B"), txt("abc")}, err(K::Value, "FIND: 'B' not found in 'abc'")},
      {"FIND", {txt("c"), txt("\xC3\xA9" "c")}, num(2)},
      {"FIND", {txt("a"), txt("banana"), num(3)}, num(4)},
      {"FIND", {txt("ana"), txt("bananas"), num(3)}, num(4)},
      {"FIND", {txt("a"), txt("abc"), num(0)}, err(K::Value, "FIND: start_num must be >= 1, got 0")},
      {"FINDB", {txt("c"), txt("abc")}, num(3)},
      {"FIND", {txt("a"), txt("abc"), err(K::Num, "s")}, err(K::Num, "s")},
      {"SEARCH", {txt("B"), txt("abc")}, num(2)},
      {"SEARCH", {txt("ABC"), txt("xyz")}, err(K::Value, "SEARCH: 'abc' not found in 'xyz'")},
      {"SEARCH", {txt("b*d"), txt("abcde")}, num(2)},
      {"SEARCH", {txt("?"), txt("")}, err(K::Value, "SEARCH: '?' not found in ''")},
      {"SEARCH", {txt("*"), txt("")}, num(1)},
      {"SEARCH", {txt("*"), txt("abc"), num(7)}, num(7)},
      {"SEARCH", {txt("~*"), txt("a*b")}, num(2)},
      {"SEARCH", {txt("~"), txt("a~b")}, num(2)},
      {"SEARCH", {txt("?c"), txt("ABCABC"), num(4)}, num(5)},
      {"SEARCH", {txt("b?d"), txt("abxd")}, num(2)},
      {"SEARCH", {txt("z*"), txt("abc")}, err(K::Value, "SEARCH: 'z*' not found in 'abc'")},
      {"SEARCH", {txt("a"), txt("abc"), num(0.5)}, err(K::Value, "SEARCH: start_num must be >= 1, got 0.5")},
      // Lower-casing the Greek word gives a final sigma, so the plain sigma
      // is found only at the word's inside.
      {"SEARCH", {txt("\xCF\x83"), txt("\xCE\xA3\xCE\x91\xCE\xA3")}, num(1)},
      {"SEARCHB", {txt("C"), txt("abc")}, num(3)},
  });
}

TEST(TextExtract, ReplaceSubstituteExact) {
  run_cases({
      {"REPLACE", {txt("abcdef"), num(3), num(2), txt("X")}, txt("abXef")},
      {"REPLACE", {txt("abc"), num(10), num(1), txt("X")}, txt("abcX")},
      {"REPLACE", {txt("abc"), num(2), num(0), txt("X")}, txt("aXbc")},
      {"REPLACE", {txt("abcdef"), num(2), num(1e300), txt("X")}, txt("aX")},
      {"REPLACE", {txt("abc"), num(0), num(1), txt("X")}, err(K::Value, "REPLACE: start_num must be >= 1, got 0")},
      {"REPLACE", {txt("abc"), num(1), num(-2), txt("X")}, err(K::Value, "REPLACE: num_chars must be >= 0, got -2")},
      {"REPLACEB", {txt("\xC3\xA9" "b"), num(1), num(1), txt("e")}, txt("eb")},
      {"SUBSTITUTE", {txt("aaa"), txt("aa"), txt("b")}, txt("ba")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+")}, txt("a+b+c")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+"), num(2)}, txt("a-b+c")},
      {"SUBSTITUTE", {txt("a-b-c"), txt("-"), txt("+"), num(5)}, txt("a-b-c")},
      {"SUBSTITUTE", {txt("abc"), txt(""), txt("x"), num(0)}, txt("abc")},
      {"SUBSTITUTE", {txt("abc"), txt(""), txt("x"), err(K::Na)}, txt("abc")},
      {"SUBSTITUTE", {txt("abc"), txt("b"), txt("x"), num(0)},
       err(K::Value, "SUBSTITUTE: instance_num must be >= 1, got 0")},
      {"SUBSTITUTE", {txt("abc"), txt("b"), txt("x"), txt("q")}, err(K::Value)},
      {"SUBSTITUTE", {txt("abab"), txt("ab"), txt("X"), num(2)}, txt("abX")},
      {"EXACT", {txt("a"), txt("A")}, boolean(false)},
      {"EXACT", {null(), txt("")}, boolean(true)},
      {"EXACT", {num(1), txt("1")}, boolean(true)},
  });
}

TEST(TextExtract, ArraysBroadcastAndArrayValues) {
  EXPECT_EQ(show(call("LEN", {arr({{txt("ab"), num(100)}, {null(), boolean(false)}})})), "{2x2:2,3,0,5}");
  EXPECT_EQ(show(call("LEFT", {txt("abc"), arr({{num(1), num(2)}})})), "{1x2:\"a\",\"ab\"}");
}

}  // namespace
