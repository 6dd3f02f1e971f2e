// TAKE, DROP, EXPAND, CHOOSECOLS, CHOOSEROWS, TRANSPOSE, HSTACK, VSTACK, TOCOL,
// TOROW, WRAPCOLS and WRAPROWS through the registry. Expected values are the
// published edge cases of these functions unless a comment names a hand
// computation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "array_support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue na() { return err(K::Na); }

const CellValue m32 = arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), num(6)}});

TEST(Take, RowsAndColumns) {
  run_cases({
      {"TAKE", {m32, num(2)}, arr({{num(1), num(2)}, {num(3), num(4)}})},
      {"TAKE", {m32, num(-1)}, row({num(5), num(6)})},
      {"TAKE", {m32, num(5)}, m32},
      {"TAKE", {m32, num(1), num(-1)}, arr({{num(2)}})},
      {"TAKE", {m32, num(-2), num(1)}, col({num(3), num(5)})},
      {"TAKE", {m32, num(0)}, err(K::Calc, "TAKE: rows argument must not be 0")},
      {"TAKE", {m32, null()}, m32},
      {"TAKE", {m32, null(), null()}, m32},
      {"TAKE", {m32, num(1), num(0)}, err(K::Calc, "TAKE: columns argument must not be 0")},
      {"TAKE", {num(7), num(1)}, arr({{num(7)}})},
      {"TAKE", {empty_array(), num(1)}, err(K::Calc, "TAKE: result has no rows")},
      {"TAKE", {empty_array(), null()}, err(K::Calc, "TAKE: rows argument must not be 0")},
      {"TAKE", {err(K::Ref, "m"), num(1)}, err(K::Ref)},
      {"TAKE", {m32, txt("x")}, err(K::Value)},
      {"TAKE", {m32, num(0), err(K::Num, "m")}, err(K::Num)},  // conversions come before the checks
      {"TAKE", {m32, num(-1e300)}, m32},
  });
}

TEST(Drop, RowsAndColumns) {
  run_cases({
      {"DROP", {m32, num(1)}, arr({{num(3), num(4)}, {num(5), num(6)}})},
      {"DROP", {m32, num(-2)}, row({num(1), num(2)})},
      {"DROP", {m32, num(3)}, err(K::Calc, "DROP: all rows were dropped")},
      {"DROP", {m32, num(-3)}, err(K::Calc, "DROP: all rows were dropped")},
      {"DROP", {m32, num(0), num(2)}, err(K::Calc, "DROP: all rows or columns were dropped")},
      {"DROP", {m32, num(0), num(-2)}, err(K::Calc, "DROP: all rows or columns were dropped")},
      {"DROP", {m32, num(0), num(-1)}, col({num(1), num(3), num(5)})},
      {"DROP", {m32, null(), num(1)}, col({num(2), num(4), num(6)})},
      {"DROP", {empty_array(), num(0)}, err(K::Calc, "DROP: all rows were dropped")},
      {"DROP", {num(5), num(0)}, arr({{num(5)}})},
      {"DROP", {m32, num(1e300)}, err(K::Calc, "DROP: all rows were dropped")},
  });
}

TEST(Expand, PadAndChecks) {
  CellValue r12 = row({num(1), num(2)});
  run_cases({
      {"EXPAND", {r12, num(2)}, arr({{num(1), num(2)}, {na(), na()}})},
      {"EXPAND", {r12, num(2), num(3), num(0)}, arr({{num(1), num(2), num(0)}, {num(0), num(0), num(0)}})},
      {"EXPAND", {r12, num(1), num(1)}, err(K::Value, "EXPAND: target size (1x1) is smaller than source (1x2)")},
      {"EXPAND", {r12, num(0.5)}, err(K::Value, "EXPAND: rows (0) must be at least 1")},
      {"EXPAND", {r12, null()}, err(K::Value, "EXPAND: rows (0) must be at least 1")},
      {"EXPAND", {r12, num(std::nan(""))}, err(K::Value, "EXPAND: rows (0) must be at least 1")},
      {"EXPAND", {r12, num(1), num(-3)}, err(K::Value, "EXPAND: columns (-3) must be at least 1")},
      {"EXPAND", {r12, num(1), num(3), err(K::Div0, "kept")}, row({num(1), num(2), err(K::Div0, "kept")})},
      {"EXPAND", {r12, num(1), num(3), null()}, row({num(1), num(2), null()})},
      {"EXPAND", {txt("a"), num(2)}, col({txt("a"), na()})},
      // Hand check of the chosen cap.
      {"EXPAND", {r12, num(1e15)}, err(K::Calc, "EXPAND: array result exceeds 2000000 cells")},
      {"EXPAND", {r12, num(1000), num(2001)}, err(K::Calc, "EXPAND: array result exceeds 2000000 cells")},
  });
  // An empty source with no width: a huge row count ends as fast as a small one.
  EXPECT_EQ(show(call("EXPAND", {empty_array(), num(1.8e19)})), show(call("EXPAND", {empty_array(), num(2)})));
  CellValue nested = call("EXPAND", {r12, num(1), num(3), r12});
  ASSERT_TRUE(nested.is_array());
  EXPECT_TRUE(nested.as_array().data()[2].is_array());  // a pad array is one element
}

TEST(ChooseColsRows, Indexes) {
  CellValue r123 = row({num(1), num(2), num(3)});
  run_cases({
      {"CHOOSECOLS", {r123, num(3), num(1), num(3)}, row({num(3), num(1), num(3)})},
      {"CHOOSECOLS", {r123, num(-1)}, arr({{num(3)}})},
      {"CHOOSECOLS", {r123, num(4)}, err(K::Value, "CHOOSECOLS: column index (4) is out of range, array has 3 columns")},
      {"CHOOSECOLS", {r123, num(-4)}, err(K::Value, "CHOOSECOLS: column index (-4) is out of range, array has 3 columns")},
      {"CHOOSECOLS", {r123, num(0)}, err(K::Value, "CHOOSECOLS: column index must not be 0")},
      {"CHOOSECOLS", {r123, null()}, err(K::Value, "CHOOSECOLS: column index must not be 0")},
      {"CHOOSECOLS", {r123, num(1), num(0), num(9)}, err(K::Value, "CHOOSECOLS: column index must not be 0")},
      {"CHOOSECOLS", {num(5), num(1)}, err(K::Value, "CHOOSECOLS: first argument must be an array")},
      {"CHOOSECOLS", {err(K::Ref, "m"), num(1)}, err(K::Ref)},
      {"CHOOSECOLS", {r123, row({num(1), num(2)})}, err(K::Value)},
      {"CHOOSECOLS", {m32, num(2.9)}, col({num(2), num(4), num(6)})},
      {"CHOOSEROWS", {arr({{num(1), num(2)}, {num(3), num(4)}}), num(-1)}, row({num(3), num(4)})},
      {"CHOOSEROWS", {m32, num(3), num(1)}, arr({{num(5), num(6)}, {num(1), num(2)}})},
      {"CHOOSEROWS", {m32, num(4)}, err(K::Value, "CHOOSEROWS: row index (4) is out of range, array has 3 rows")},
      {"CHOOSEROWS", {m32, num(0)}, err(K::Value, "CHOOSEROWS: row index must not be 0")},
      {"CHOOSEROWS", {txt("a"), num(1)}, err(K::Value, "CHOOSEROWS: first argument must be an array")},
  });
}

TEST(Transpose, Shapes) {
  run_cases({
      {"TRANSPOSE", {row({num(1), num(2), num(3)})}, col({num(1), num(2), num(3)})},
      {"TRANSPOSE", {m32}, arr({{num(1), num(3), num(5)}, {num(2), num(4), num(6)}})},
      {"TRANSPOSE", {txt("a")}, arr({{txt("a")}})},
      {"TRANSPOSE", {empty_array()}, empty_array()},
      {"TRANSPOSE", {err(K::Na, "m")}, na()},
  });
}

TEST(Stack, PadsWithNa) {
  run_cases({
      {"HSTACK", {col({num(1), num(2)}), arr({{num(3)}})}, arr({{num(1), num(3)}, {num(2), na()}})},
      {"HSTACK", {err(K::Div0, "gone"), num(1)}, row({err(K::Div0), num(1)})},
      {"HSTACK", {empty_array(), empty_array()}, empty_array()},
      {"HSTACK", {empty_array(), num(1)}, arr({{num(1)}})},
      {"VSTACK", {row({num(1), num(2)}), arr({{num(3)}})}, arr({{num(1), num(2)}, {num(3), na()}})},
      {"VSTACK", {num(1), txt("a"), null()}, col({num(1), txt("a"), null()})},
      {"VSTACK", {empty_array()}, empty_array()},
      // Hand check: an array of three columns and no rows still widens HSTACK.
      {"HSTACK", {num(1), CellValue::array({}, 3)}, row({num(1), na(), na(), na()})},
  });
  // Hand check of the chosen cap: 2,000 rows beside 1,001 columns.
  std::vector<CellValue> tall(2000, num(1)), wide(1001, num(2));
  EXPECT_TRUE(is_error(call("HSTACK", {CellValue::array(tall, 1), CellValue::array(wide, 1001)}), K::Calc,
                       "HSTACK: array result exceeds 2000000 cells"));
}

TEST(ToColRow, ScanAndIgnore) {
  CellValue m22 = arr({{num(1), num(2)}, {num(3), num(4)}});
  CellValue gaps = arr({{num(1), null()}, {err(K::Na, "m"), num(4)}});
  run_cases({
      {"TOCOL", {m22}, col({num(1), num(2), num(3), num(4)})},
      {"TOCOL", {m22, num(0), boolean(true)}, col({num(1), num(3), num(2), num(4)})},
      {"TOCOL", {gaps, num(1)}, col({num(1), err(K::Na, "m"), num(4)})},
      {"TOCOL", {gaps, num(2)}, col({num(1), null(), num(4)})},
      {"TOCOL", {gaps, num(3)}, col({num(1), num(4)})},
      {"TOCOL", {gaps, num(4)}, col({num(1), null(), err(K::Na, "m"), num(4)})},
      {"TOCOL", {gaps, num(-1)}, col({num(1), null(), err(K::Na, "m"), num(4)})},
      {"TOCOL", {row({err(K::Na), err(K::Ref)}), num(2)}, err(K::Calc, "TOCOL: all values were filtered out")},
      {"TOCOL", {empty_array()}, err(K::Calc, "TOCOL: all values were filtered out")},
      {"TOCOL", {num(5), txt("junk"), err(K::Num)}, arr({{num(5)}})},
      {"TOCOL", {err(K::Ref, "m")}, err(K::Ref)},
      {"TOCOL", {m22, err(K::Num, "m")}, err(K::Num)},
      {"TOCOL", {m22, num(0), txt("maybe")}, err(K::Value)},
      {"TOROW", {col({num(1), num(2)})}, row({num(1), num(2)})},
      {"TOROW", {m22, num(0), txt("TRUE")}, row({num(1), num(3), num(2), num(4)})},
      {"TOROW", {row({null()}), num(1)}, err(K::Calc, "TOROW: all values were filtered out")},
  });
}

TEST(Wrap, RowsAndColumns) {
  CellValue r5 = row({num(1), num(2), num(3), num(4), num(5)});
  run_cases({
      {"WRAPCOLS", {r5, num(2)}, arr({{num(1), num(3), num(5)}, {num(2), num(4), na()}})},
      {"WRAPROWS", {r5, num(2)}, arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), na()}})},
      {"WRAPROWS", {r5, num(2), txt("x")}, arr({{num(1), num(2)}, {num(3), num(4)}, {num(5), txt("x")}})},
      {"WRAPCOLS", {r5, num(0)}, err(K::Value, "WRAPCOLS: wrap_count (0) must be at least 1")},
      {"WRAPROWS", {r5, null()}, err(K::Value, "WRAPROWS: wrap_count (0) must be at least 1")},
      {"WRAPROWS", {r5, num(std::nan(""))}, err(K::Value, "WRAPROWS: wrap_count (0) must be at least 1")},
      {"WRAPCOLS", {r5, txt("nan")}, err(K::Value)},
      {"WRAPCOLS", {r5, err(K::Ref, "m")}, err(K::Ref)},
      {"WRAPCOLS", {row({num(1), num(2)}), num(4)}, col({num(1), num(2), na(), na()})},
      {"WRAPROWS", {arr({{num(1), num(2)}, {num(3), num(4)}}), num(3)},
       arr({{num(1), num(2), num(3)}, {num(4), na(), na()}})},
      {"WRAPROWS", {err(K::Div0, "kept"), num(2)}, row({err(K::Div0, "kept"), na()})},
      {"WRAPCOLS", {empty_array(), num(2)}, empty_array()},
      // Hand check of the chosen cap.
      {"WRAPCOLS", {r5, num(1e15)}, err(K::Calc, "WRAPCOLS: array result exceeds 2000000 cells")},
  });
}

}  // namespace
