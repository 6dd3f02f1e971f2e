// Matrices, number bases and Roman numerals. Expected values are the
// published edge cases or hand computations noted beside them.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using namespace test_support;
using values::CellErrorKind;
using K = CellErrorKind;

TEST(Matrix, MultiplyAndIdentity) {
  CellValue r12 = arr({{num(1), num(2)}});
  CellValue c21 = arr({{num(3)}, {num(4)}});
  CellValue m23 = arr({{num(1), num(2), num(3)}, {num(4), num(5), num(6)}});
  run_cases({
      {"MMULT", {num(2), num(3)}, num(6)},
      {"MMULT", {r12, c21}, num(11)},
      {"MMULT", {c21, r12}, arr({{num(3), num(6)}, {num(4), num(8)}})},
      {"MMULT", {m23, m23}, err(K::Value, "MMULT: inner dimensions must match, got 2x3 * 2x3")},
      {"MMULT", {arr({{null(), num(2)}}), c21}, num(8)},  // a blank counts as 0
      {"MMULT", {arr({{txt("abc"), num(2)}}), c21}, err(K::Value)},
      {"MMULT", {arr({{err(K::Div0, "m"), num(2)}}), c21}, err(K::Div0)},
      {"MMULT", {err(K::Ref, "kept"), c21}, err(K::Ref, "kept")},
      {"MMULT", {CellValue::array({}, 0), CellValue::array({}, 0)},
       err(K::Value, "MMULT: inner dimensions must match, got 0x0 * 0x0")},
      {"MMULT", {arr({{num(1e200)}}), arr({{num(1e200), num(1)}})}, arr({{err(K::Num), num(1e200)}})},
      {"MUNIT", {num(0)}, err(K::Value, "MUNIT: dimension must be >= 1, got 0")},
      {"MUNIT", {num(-2.5)}, err(K::Value, "MUNIT: dimension must be >= 1, got -2")},
      {"MUNIT", {num(1415)}, err(K::Calc, "MUNIT: dimension 1415 too large (max 16384 or 2M cells)")},
      {"MUNIT", {boolean(true)}, arr({{num(1)}})},
      {"MUNIT", {num(2)}, arr({{num(1), num(0)}, {num(0), num(1)}})},
      {"MUNIT", {arr({{num(2)}})}, err(K::Value)},
  });
  CellValue big = call("MUNIT", {num(1414)});
  ASSERT_TRUE(big.is_array());
  EXPECT_EQ(big.as_array().rows(), 1414u);
}

TEST(Matrix, DeterminantAndInverse) {
  CellValue m23 = arr({{num(1), num(2), num(3)}, {num(4), num(5), num(6)}});
  run_cases({
      {"MDETERM", {arr({{num(1), num(2)}, {num(2), num(4)}})}, num(0)},
      {"MDETERM", {arr({{num(0), num(1)}, {num(1), num(0)}})}, num(-1)},
      // By cofactors: 2(3*2 - 2*1) - 0 + 1(1*1 - 3*1) = 6.
      {"MDETERM", {arr({{num(2), num(0), num(1)}, {num(1), num(3), num(2)}, {num(1), num(1), num(2)}})}, num(6),
       1e-12},
      {"MDETERM", {m23}, err(K::Value, "MDETERM: argument must be a square matrix, got 2x3")},
      {"MDETERM", {CellValue::array({}, 2)}, err(K::Value, "MDETERM: argument must be a non-empty matrix")},
      {"MDETERM", {num(5)}, num(5)},
      {"MINVERSE", {num(4)}, num(0.25)},
      {"MINVERSE", {num(1e-16)}, err(K::Num, "MINVERSE: matrix is singular (not invertible)")},
      {"MINVERSE", {m23}, err(K::Value, "MINVERSE: argument must be a square matrix, got 2x3")},
      {"MINVERSE", {arr({{num(1), num(2)}, {num(2), num(4)}})},
       err(K::Num, "MINVERSE: matrix is singular (not invertible)")},
  });
}

TEST(Matrix, InverseUpToRounding) {
  // The inverse of [[1, 2], [3, 4]] is [[-2, 1], [1.5, -0.5]] (adjugate over determinant -2).
  CellValue inv = call("MINVERSE", {arr({{num(1), num(2)}, {num(3), num(4)}})});
  ASSERT_TRUE(inv.is_array());
  ASSERT_EQ(inv.as_array().rows(), 2u);
  const double want[] = {-2, 1, 1.5, -0.5};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(is_near(inv.as_array().data()[i], want[i], 1e-14)) << i;
}

TEST(Matrix, SizeCap) {
  // 1415 x 1415 is past 2,000,000 cells.
  std::vector<CellValue> cells(1415u * 1415u, num(0));
  CellValue huge = CellValue::array(cells, 1415);
  EXPECT_TRUE(is_error_kind(call("MDETERM", {huge}), K::Calc));
  EXPECT_TRUE(is_error_kind(call("MINVERSE", {huge}), K::Calc));
  EXPECT_TRUE(is_error_kind(call("MMULT", {huge, num(1)}), K::Calc));
  // A column times a row whose product would exceed the cap.
  std::vector<CellValue> col(2000, num(1)), row(1001, num(1));
  EXPECT_TRUE(is_error_kind(call("MMULT", {CellValue::array(col, 1), CellValue::array(row, 1001)}), K::Calc));
}

TEST(Radix, BaseAndDecimal) {
  run_cases({
      {"BASE", {num(255), num(16)}, txt("FF")},
      {"BASE", {num(0), num(2)}, txt("0")},
      {"BASE", {num(5), num(2), num(8)}, txt("00000101")},
      {"BASE", {num(-1), num(2)}, err(K::Num, "BASE: number must be >= 0, got -1")},
      {"BASE", {num(10), num(37)}, err(K::Num, "BASE: radix must be 2-36, got 37")},
      {"BASE", {num(10), num(1)}, err(K::Num, "BASE: radix must be 2-36, got 1")},
      {"BASE", {num(10), num(2), num(256)}, err(K::Num, "BASE: min_length must be <= 255, got 256")},
      {"BASE", {num(10), num(2), num(-3)}, txt("1010")},
      {"BASE", {num(35), num(36)}, txt("Z")},
      {"BASE", {txt("x"), err(K::Na, "m")}, err(K::Na, "m")},
      {"BASE", {num(10), num(2), err(K::Ref, "r")}, err(K::Ref, "r")},
      {"BASE", {num(10), num(37), err(K::Ref, "r")}, err(K::Ref, "r")},  // min_length is read before the checks
      {"DECIMAL", {txt("FF"), num(16)}, num(255)},
      {"DECIMAL", {txt("ff"), num(16)}, num(255)},
      {"DECIMAL", {txt("-ff"), num(16)}, num(-255)},
      {"DECIMAL", {num(101), num(2)}, num(5)},
      {"DECIMAL", {txt(" 1"), num(2)}, err(K::Num, "DECIMAL: ' 1' is not valid in base 2")},
      {"DECIMAL", {txt(""), num(2)}, err(K::Num, "DECIMAL: text must not be empty")},
      {"DECIMAL", {txt(""), num(1)}, err(K::Num, "DECIMAL: radix must be 2-36, got 1")},
      {"DECIMAL", {txt("2"), num(2)}, err(K::Num, "DECIMAL: '2' is not valid in base 2")},
      {"DECIMAL", {txt("-"), num(10)}, err(K::Num, "DECIMAL: '-' is not valid in base 10")},
      {"DECIMAL", {txt("7FFFFFFFFFFFFFFF"), num(16)}, num(9223372036854775807.0)},
      {"DECIMAL", {txt("8000000000000000"), num(16)}, err(K::Num, "DECIMAL: '8000000000000000' is not valid in base 16")},
      {"DECIMAL", {txt("-8000000000000000"), num(16)}, num(-9223372036854775808.0)},
      {"DECIMAL", {txt("zz"), num(36)}, num(1295)},
  });
}

TEST(Radix, RomanAndArabic) {
  run_cases({
      {"ROMAN", {num(499)}, txt("CDXCIX")},
      {"ROMAN", {num(499), num(1)}, txt("LDVLIV")},
      {"ROMAN", {num(499), num(2)}, txt("XDIX")},
      {"ROMAN", {num(499), num(3)}, txt("VDIV")},
      {"ROMAN", {num(499), num(4)}, txt("ID")},
      {"ROMAN", {num(1999), num(4)}, txt("MIM")},
      {"ROMAN", {num(1999), num(1)}, txt("MLMVLIV")},
      {"ROMAN", {num(3999)}, txt("MMMCMXCIX")},
      {"ROMAN", {num(4000)}, err(K::Value, "ROMAN: number must be 1-3999, got 4000")},
      {"ROMAN", {num(0)}, err(K::Value, "ROMAN: number must be 1-3999, got 0")},
      {"ROMAN", {num(0), num(5)}, err(K::Value, "ROMAN: form must be 0-4, got 5")},
      {"ROMAN", {num(10), boolean(false)}, txt("X")},
      {"ROMAN", {num(1999), boolean(false)}, txt("MIM")},
      {"ROMAN", {num(1999), boolean(true)}, txt("MCMXCIX")},
      {"ROMAN", {num(3.9)}, txt("III")},
      {"ARABIC", {txt("mcmxcix")}, num(1999)},
      {"ARABIC", {txt("IIII")}, num(4)},
      {"ARABIC", {txt("IC")}, num(99)},
      {"ARABIC", {txt("-XL")}, num(-40)},
      {"ARABIC", {txt("X1")}, err(K::Value, "ARABIC: invalid Roman numeral character '1'")},
      {"ARABIC", {null()}, num(0)},
      {"ARABIC", {txt("-")}, num(0)},
      {"ARABIC", {txt("  xiv ")}, num(14)},
      {"ARABIC", {txt("Xé")}, err(K::Value, "ARABIC: invalid Roman numeral character 'É'")},
  });
}

}  // namespace
