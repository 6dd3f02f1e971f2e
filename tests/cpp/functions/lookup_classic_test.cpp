// LOOKUP, CHOOSE, ADDRESS, AREAS, HYPERLINK and FORMULATEXT through the
// registry. Expected values are the published edge cases of these functions
// unless a comment names a hand computation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "array_support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;


TEST(Lookup, VectorForm) {
  CellValue v123 = row({num(1), num(2), num(3)});
  CellValue abc = row({txt("a"), txt("b"), txt("c")});
  run_cases({
      {"LOOKUP", {num(2.5), v123, abc}, txt("b")},
      {"LOOKUP", {num(3), v123, abc}, txt("c")},
      {"LOOKUP", {num(99), v123, abc}, txt("c")},
      {"LOOKUP", {num(0), v123, abc}, err(K::Na, "LOOKUP: lookup value not found")},
      {"LOOKUP", {num(3), v123, row({txt("a"), txt("b")})}, err(K::Na, "LOOKUP: result index out of range in result_vector")},
      {"LOOKUP", {err(K::Div0, "kept"), v123, abc}, err(K::Div0, "kept")},
      // Hand check: error elements are passed over.
      {"LOOKUP", {num(2.5), row({num(1), err(K::Na), num(2), num(9)}), row({txt("p"), txt("q"), txt("r"), txt("s")})},
       txt("r")},
      // Texts ignore case in the lookup order: "B" finds "b".
      {"LOOKUP", {txt("B"), row({txt("a"), txt("b"), txt("c")}), v123}, num(2)},
      {"LOOKUP", {num(5), num(4), txt("only")}, txt("only")},
  });
}

TEST(Lookup, ArrayForm) {
  run_cases({
      {"LOOKUP", {num(2), arr({{num(1), num(2), num(3)}, {txt("x"), txt("y"), txt("z")}})}, txt("y")},
      {"LOOKUP", {num(2), arr({{num(1), txt("x")}, {num(2), txt("y")}, {num(3), txt("z")}})}, txt("y")},
      {"LOOKUP", {num(2), num(5)}, err(K::Value, "LOOKUP: second argument must be an array")},
      {"LOOKUP", {num(2), err(K::Ref, "m")}, err(K::Ref)},
      {"LOOKUP", {num(2), CellValue::array({}, 0)}, err(K::Na, "LOOKUP: lookup array is empty")},
      {"LOOKUP", {num(0), arr({{num(1), num(2)}})}, err(K::Na, "LOOKUP: lookup value not found")},
      // Hand check: a square array is searched along its first row.
      {"LOOKUP", {num(5), arr({{num(1), num(5)}, {num(7), num(8)}})}, num(8)},
  });
}

TEST(Choose, IndexRules) {
  CellValue a = row({num(1), num(2)});
  run_cases({
      {"CHOOSE", {num(2.9), txt("a"), txt("b"), txt("c")}, txt("b")},
      {"CHOOSE", {num(0), txt("a")}, err(K::Value, "CHOOSE: index_num (0) is out of range, must be between 1 and 1")},
      {"CHOOSE", {num(-3), txt("a")}, err(K::Value, "CHOOSE: index_num (0) is out of range, must be between 1 and 1")},
      {"CHOOSE", {num(4), txt("a"), txt("b")}, err(K::Value, "CHOOSE: index_num (4) is out of range, must be between 1 and 2")},
      {"CHOOSE", {num(1), a}, a},
      {"CHOOSE", {num(2), txt("a"), err(K::Div0, "kept")}, err(K::Div0, "kept")},
      {"CHOOSE", {num(1), null()}, null()},
      {"CHOOSE", {boolean(true), txt("a")}, txt("a")},
      {"CHOOSE", {txt(" 2 "), txt("a"), txt("b")}, txt("b")},
      {"CHOOSE", {txt(""), txt("a")}, err(K::Value)},
      {"CHOOSE", {a, txt("a")}, err(K::Value)},
      {"CHOOSE", {err(K::Ref, "kept"), txt("a")}, err(K::Ref, "kept")},
  });
}

TEST(Address, Styles) {
  run_cases({
      {"ADDRESS", {num(1), num(1)}, txt("$A$1")},
      {"ADDRESS", {num(1), num(28), num(4)}, txt("AB1")},
      {"ADDRESS", {num(5), num(3), num(2)}, txt("C$5")},
      {"ADDRESS", {num(5), num(3), num(3)}, txt("$C5")},
      {"ADDRESS", {num(2), num(3), num(2), boolean(false)}, txt("R2C[3]")},
      {"ADDRESS", {num(2), num(3), num(3), boolean(false)}, txt("R[2]C3")},
      {"ADDRESS", {num(2), num(3), num(4), boolean(false)}, txt("R[2]C[3]")},
      {"ADDRESS", {num(1), num(1), num(1), boolean(true), txt("My Sheet")}, txt("My Sheet!$A$1")},
      {"ADDRESS", {num(1), num(1), num(1), boolean(false), txt("S")}, txt("S!R1C1")},
      {"ADDRESS", {num(1), num(1), num(1), boolean(true), txt("")}, txt("$A$1")},
      {"ADDRESS", {num(0.5), num(1)}, err(K::Value, "ADDRESS: row_num (0) must be at least 1")},
      {"ADDRESS", {num(std::nan("")), num(1)}, err(K::Value, "ADDRESS: row_num (0) must be at least 1")},
      {"ADDRESS", {num(1), num(-7)}, err(K::Value, "ADDRESS: column_num (-7) must be at least 1")},
      {"ADDRESS", {num(1), num(1), num(-1)}, err(K::Value, "ADDRESS: abs_num (0) must be 1, 2, 3, or 4")},
      {"ADDRESS", {num(1), num(1), num(5)}, err(K::Value, "ADDRESS: abs_num (5) must be 1, 2, 3, or 4")},
      {"ADDRESS", {num(1), num(1), txt("nan")}, err(K::Value)},  // a text counts only as a finite number
      {"ADDRESS", {num(1), num(1), num(5), err(K::Num, "m")}, err(K::Num)},  // a1 is read before the abs_num check
      {"ADDRESS", {num(1), num(16384)}, txt("$XFD$1")},
      // No upper limit; column 4294967295 in bijective base 26 (computed apart) is MWLQKWU.
      {"ADDRESS", {num(1e12), num(1e12), num(4)}, txt("MWLQKWU4294967295")},
      {"ADDRESS", {err(K::Ref, "kept"), err(K::Na)}, err(K::Ref, "kept")},
      {"ADDRESS", {txt("x"), err(K::Na, "kept")}, err(K::Na, "kept")},
      {"ADDRESS", {txt(""), num(1)}, err(K::Value)},
      {"ADDRESS", {txt("3"), num(2)}, txt("$B$3")},
      {"ADDRESS", {num(1), num(1), num(1), null()}, txt("R1C1")},
      {"ADDRESS", {num(1), num(1), num(1), boolean(true), err(K::Div0, "m")}, err(K::Div0)},
      {"ADDRESS", {num(1), num(1), num(1), boolean(true), num(12)}, txt("12!$A$1")},
  });
  // Scalar parameters: an array of rows gives an array of addresses.
  EXPECT_EQ(show(call("ADDRESS", {row({num(1), num(2)}), num(1)})), show(row({txt("$A$1"), txt("$A$2")})));
}

TEST(ReferenceMisc, FixedAnswers) {
  run_cases({
      {"AREAS", {err(K::Ref)}, num(1)},
      {"AREAS", {row({num(1), num(2)})}, num(1)},
      {"HYPERLINK", {txt("target"), txt("label")}, txt("label")},
      {"HYPERLINK", {num(12)}, txt("12")},
      {"HYPERLINK", {boolean(true)}, txt("TRUE")},
      {"HYPERLINK", {null()}, txt("")},
      {"HYPERLINK", {row({num(1)})}, err(K::Value)},
      {"HYPERLINK", {err(K::Na, "kept"), txt("label")}, err(K::Na, "kept")},
      {"HYPERLINK", {txt("t"), err(K::Div0, "kept")}, err(K::Div0, "kept")},
      {"FORMULATEXT", {num(1)}, err(K::Na, "FORMULATEXT: not implemented")},
  });
}

}  // namespace
