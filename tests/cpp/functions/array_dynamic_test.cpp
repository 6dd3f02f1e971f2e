// SORT, SORTBY, UNIQUE, FILTER and SEQUENCE through the registry. Expected
// values are the published edge cases of these functions unless a comment
// names a hand computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "values/compare.h"

#include "array_support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;


TEST(Sort, OrderDirectionAndStability) {
  CellValue c312 = col({num(3), num(1), num(2)});
  run_cases({
      {"SORT", {num(5)}, arr({{num(5)}})},
      {"SORT", {err(K::Div0, "gone")}, err(K::Div0)},
      {"SORT", {empty_array(), num(9)}, empty_array()},
      {"SORT", {c312}, col({num(1), num(2), num(3)})},
      {"SORT", {c312, num(1), num(-1)}, col({num(3), num(2), num(1)})},
      {"SORT", {c312, num(1), num(0)}, col({num(1), num(2), num(3)})},
      {"SORT", {c312, num(1), num(2)}, col({num(1), num(2), num(3)})},
      {"SORT", {c312, num(1), boolean(true)}, col({num(1), num(2), num(3)})},
      {"SORT", {c312, num(1), num(-0.5)}, col({num(1), num(2), num(3)})},
      {"SORT", {c312, num(1), num(-1.5)}, col({num(3), num(2), num(1)})},
      // A and a are equal and keep their input order.
      {"SORT", {col({txt("b"), txt("A"), txt("a")})}, col({txt("A"), txt("a"), txt("b")})},
      {"SORT", {col({num(2), null(), txt("x"), boolean(true), err(K::Ref)})},
       col({num(2), txt("x"), boolean(true), err(K::Ref), null()})},
      {"SORT", {col({num(2), null(), txt("x"), boolean(true), err(K::Ref)}), num(1), num(-1)},
       col({null(), err(K::Ref), boolean(true), txt("x"), num(2)})},
      {"SORT", {c312, txt("x")}, err(K::Value)},
      {"SORT", {c312, err(K::Na, "m")}, err(K::Na)},
      {"SORT", {c312, num(1), txt("nan")}, err(K::Value)},
  });
}

TEST(Sort, IndexChecksAndColumns) {
  CellValue m = arr({{num(3), txt("c"), num(9)}, {num(1), txt("a"), num(7)}, {num(2), txt("b"), num(8)}});
  CellValue two_rows = arr({{num(3), num(1), num(2)}, {txt("c"), txt("a"), txt("b")}});
  run_cases({
      {"SORT", {m, num(4)}, err(K::Value, "SORT: sort_index (4) exceeds number of columns (3)")},
      {"SORT", {m, num(0)}, err(K::Value, "SORT: sort_index (0) exceeds number of columns (3)")},
      {"SORT", {m, num(-3)}, err(K::Value, "SORT: sort_index (-3) exceeds number of columns (3)")},
      {"SORT", {m, num(5.7)}, err(K::Value, "SORT: sort_index (5) exceeds number of columns (3)")},
      // Hand check: -2^31 wraps to the largest index in 32 bits.
      {"SORT", {m, num(-1e300)}, err(K::Value, "SORT: sort_index (-2147483648) exceeds number of columns (3)")},
      {"SORT", {m, num(3.9), num(-1)},
       arr({{num(3), txt("c"), num(9)}, {num(2), txt("b"), num(8)}, {num(1), txt("a"), num(7)}})},
      {"SORT", {two_rows, num(3), num(1), boolean(true)},
       err(K::Value, "SORT: sort_index (3) exceeds number of rows (2)")},
      {"SORT", {two_rows, num(1), num(1), boolean(true)},
       arr({{num(1), num(2), num(3)}, {txt("a"), txt("b"), txt("c")}})},
      {"SORT", {two_rows, num(2), num(-1), num(1)}, arr({{num(3), num(2), num(1)}, {txt("c"), txt("b"), txt("a")}})},
      // The text "TRUE" is no flag: the rows are sorted (by column 1).
      {"SORT", {two_rows, num(1), num(1), txt("TRUE")}, arr({{num(3), num(1), num(2)}, {txt("c"), txt("a"), txt("b")}})},
      // A faulty by_col is reported before an out-of-range sort_index.
      {"SORT", {two_rows, num(9), num(1), err(K::Num)}, err(K::Num)},
  });
}

TEST(Sort, NaNEndsWithoutFault) {
  CellValue v = call("SORT", {col({num(3), num(std::nan("")), num(1), num(2), num(std::nan(""))})});
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.as_array().size(), 5u);
}

// The prepared keys of all-number and all-text columns give the order of a
// plain stable sort under lookup_order_compare (the general path), ascending
// and descending.
TEST(Sort, PreparedKeysMatchTheGeneralOrder) {
  const char* words[] = {"a", "A", "ab", "Ab", "b", "straße", "STRASSE", "ǅ", "ǆ", "é", "E", "", " a", "a "};
  std::mt19937 rng(7);
  for (int kind = 0; kind < 2; ++kind) {
    std::vector<CellValue> cells;
    for (int i = 0; i < 400; ++i) {
      if (kind == 0) cells.push_back(txt(words[rng() % std::size(words)]));
      else cells.push_back(num(static_cast<double>(rng() % 50) / 10.0 + (rng() % 2 ? 0.30000000000000004 - 0.3 : 0)));
    }
    for (double direction : {1.0, -1.0}) {
      std::vector<std::size_t> order(cells.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        auto c = values::lookup_order_compare(cells[x], cells[y]);
        return direction > 0 ? c < 0 : c > 0;
      });
      std::vector<CellValue> want;
      for (std::size_t i : order) want.push_back(cells[i]);
      CellValue got = call("SORT", {CellValue::array(cells, 1), num(1), num(direction)});
      EXPECT_EQ(show(got), show(CellValue::array(want, 1))) << "kind " << kind << " direction " << direction;
    }
  }
}

TEST(SortBy, KeysAndShapes) {
  CellValue a5 = col({txt("a"), txt("b"), txt("c"), txt("d"), txt("e")});
  CellValue b1 = col({num(2), num(1), num(2), num(1), num(3)});
  CellValue b2 = col({num(5), num(4), num(3), num(2), num(1)});
  run_cases({
      {"SORTBY", {a5, col({num(1), num(2), num(3), num(4)})},
       err(K::Value, "SORTBY: by_array length (4) does not match array row count (5)")},
      {"SORTBY", {a5, row({num(5), num(4), num(3), num(2), num(1)})}, col({txt("e"), txt("d"), txt("c"), txt("b"), txt("a")})},
      // Hand check: by b1, ties by b2, both ascending.
      {"SORTBY", {a5, b1, b2}, col({txt("d"), txt("b"), txt("c"), txt("a"), txt("e")})},
      {"SORTBY", {a5, b1, num(1), b2, num(1)}, col({txt("d"), txt("b"), txt("c"), txt("a"), txt("e")})},
      {"SORTBY", {a5, b1, txt("x")}, err(K::Value, "SORTBY: by_array length (1) does not match array row count (5)")},
      {"SORTBY", {a5, b1, txt("-1")}, col({txt("e"), txt("a"), txt("c"), txt("b"), txt("d")})},
      {"SORTBY", {a5, b1, num(-1), b2, num(-1)}, col({txt("e"), txt("a"), txt("c"), txt("b"), txt("d")})},
      {"SORTBY", {err(K::Ref, "m"), b1}, err(K::Ref)},
      {"SORTBY", {empty_array(), err(K::Ref)}, empty_array()},
      {"SORTBY", {row({txt("w"), txt("x"), txt("y"), txt("z")}), row({num(4), num(2), num(3), num(1)})},
       row({txt("z"), txt("x"), txt("y"), txt("w")})},
      {"SORTBY", {row({txt("w"), txt("x"), txt("y"), txt("z")}), num(1)}, row({txt("w"), txt("x"), txt("y"), txt("z")})},
      {"SORTBY", {row({txt("w"), txt("x"), txt("y"), txt("z")}), row({num(1), num(2), num(3)})},
       err(K::Value, "SORTBY: by_array length (3) does not match array row count (1)")},
      // Errors and empty values in a by_array are sorted like any value.
      {"SORTBY", {col({txt("a"), txt("b"), txt("c")}), col({err(K::Na), null(), num(1)})},
       col({txt("c"), txt("a"), txt("b")})},
  });
}

TEST(Unique, DistinctAndExactlyOnce) {
  CellValue sum = num(0.1 + 0.2);
  run_cases({
      {"UNIQUE", {col({num(1), num(2), num(1), num(3)})}, col({num(1), num(2), num(3)})},
      {"UNIQUE", {col({num(1), num(2), num(1), num(3)}), boolean(false), boolean(true)}, col({num(2), num(3)})},
      {"UNIQUE", {col({num(1), num(1)}), boolean(false), boolean(true)}, err(K::Calc, "UNIQUE: no unique rows found")},
      {"UNIQUE", {col({txt("a"), txt("A")})}, col({txt("a")})},
      {"UNIQUE", {col({num(0.3), sum})}, col({num(0.3), sum})},
      {"UNIQUE", {col({num(0), num(-0.0)})}, col({num(0), num(-0.0)})},
      {"UNIQUE", {col({err(K::Na, "x"), err(K::Na), err(K::Ref), null(), null()})},
       col({err(K::Na, "x"), err(K::Ref), null()})},
      {"UNIQUE", {col({txt("STRASSE"), txt("strasse"), txt("Straße")})}, col({txt("STRASSE"), txt("Straße")})},
      {"UNIQUE", {arr({{num(1), num(2), num(1)}, {txt("a"), txt("b"), txt("A")}}), boolean(true)},
       arr({{num(1), num(2)}, {txt("a"), txt("b")}})},
      {"UNIQUE", {arr({{num(1), num(1)}, {num(2), num(2)}}), num(1), num(1)},
       err(K::Calc, "UNIQUE: no unique columns found")},
      {"UNIQUE", {arr({{num(1), txt("a")}, {num(1), txt("b")}, {num(1), txt("A")}})},
       arr({{num(1), txt("a")}, {num(1), txt("b")}})},
      {"UNIQUE", {num(4)}, arr({{num(4)}})},
      {"UNIQUE", {empty_array(), err(K::Num)}, empty_array()},
      {"UNIQUE", {col({num(1)}), err(K::Num, "m"), err(K::Div0)}, err(K::Num)},
      {"UNIQUE", {col({num(1)}), txt("TRUE")}, col({num(1)})},
  });
}

TEST(Unique, ManyRowsGroupedByHash) {
  // 30,000 rows holding 1,000 values: the first occurrence of each, in order.
  std::vector<CellValue> cells;
  for (int i = 0; i < 30000; ++i) cells.push_back(num((i * 7919) % 1000));
  CellValue r = call("UNIQUE", {CellValue::array(std::move(cells), 1)});
  ASSERT_TRUE(r.is_array());
  ASSERT_EQ(r.as_array().size(), 1000u);
  EXPECT_TRUE(is_number(r.as_array().data()[1], 919));
}

TEST(Filter, SelectionRules) {
  CellValue c123 = col({num(1), num(2), num(3)});
  CellValue m23 = arr({{num(1), num(2), num(3)}, {num(4), num(5), num(6)}});
  run_cases({
      {"FILTER", {c123, col({boolean(true), boolean(false), boolean(true)})}, col({num(1), num(3)})},
      {"FILTER", {c123, col({num(1), num(0), num(-2)})}, col({num(1), num(3)})},
      {"FILTER", {c123, col({txt("TRUE"), boolean(false), boolean(false)})},
       err(K::Calc, "FILTER: no rows matched the filter criteria")},
      {"FILTER", {c123, col({err(K::Div0), boolean(true), null()})}, col({num(2)})},
      {"FILTER", {m23, row({boolean(true), boolean(false), boolean(true)})}, arr({{num(1), num(3)}, {num(4), num(6)}})},
      {"FILTER", {m23, row({boolean(false), boolean(false), boolean(false)})},
       err(K::Calc, "FILTER: no columns matched the filter criteria")},
      {"FILTER", {arr({{num(1), num(2)}, {num(3), num(4)}}), arr({{boolean(false), boolean(true)}, {boolean(false), boolean(false)}})},
       arr({{num(1), num(2)}})},
      {"FILTER", {c123, boolean(true)}, c123},
      {"FILTER", {c123, boolean(false)}, err(K::Calc, "FILTER: no columns matched the filter criteria")},
      {"FILTER", {row({num(1), num(2)}), boolean(true)}, row({num(1), num(2)})},
      {"FILTER", {c123, col({boolean(true), boolean(true)})},
       err(K::Value, "FILTER: include array dimensions (2x1) do not match data array (3x1)")},
      {"FILTER", {c123, boolean(false), txt("none")}, txt("none")},
      {"FILTER", {c123, boolean(false), null()}, null()},
      {"FILTER", {c123, boolean(false), err(K::Na, "kept")}, err(K::Na, "kept")},
      {"FILTER", {err(K::Ref, "m"), err(K::Num)}, err(K::Ref)},
      {"FILTER", {empty_array(), err(K::Num)}, err(K::Num)},
      {"FILTER", {empty_array(), boolean(false)}, empty_array()},
  });
}

TEST(Sequence, SteppedValues) {
  run_cases({
      {"SEQUENCE", {num(3)}, col({num(1), num(2), num(3)})},
      {"SEQUENCE", {num(2), num(3)}, arr({{num(1), num(2), num(3)}, {num(4), num(5), num(6)}})},
      {"SEQUENCE", {num(2), num(3), num(10), num(-0.5)},
       arr({{num(10), num(9.5), num(9)}, {num(8.5), num(8), num(7.5)}})},
      {"SEQUENCE", {num(0)}, err(K::Calc, "SEQUENCE: rows (0) and columns (1) must be positive")},
      {"SEQUENCE", {num(0.5)}, err(K::Calc, "SEQUENCE: rows (0) and columns (1) must be positive")},
      {"SEQUENCE", {num(2.9), num(1.5)}, col({num(1), num(2)})},
      {"SEQUENCE", {num(-1), num(3)}, err(K::Calc, "SEQUENCE: rows (-1) and columns (3) must be positive")},
      {"SEQUENCE", {txt("3")}, col({num(1), num(2), num(3)})},
      {"SEQUENCE", {txt("x")}, err(K::Value)},
      {"SEQUENCE", {boolean(true)}, arr({{num(1)}})},
      {"SEQUENCE", {num(1), num(3), num(1e308), num(1e308)}, row({num(1e308), err(K::Num), err(K::Num)})},
      {"SEQUENCE", {num(2), err(K::Ref, "m")}, err(K::Ref)},
      {"SEQUENCE", {num(1), num(2), num(-1), num(1)}, row({num(-1), num(0)})},
      // Hand check of the chosen cap: 2,000,001 cells refused, none built.
      {"SEQUENCE", {num(2000001)}, err(K::Calc, "SEQUENCE: array result exceeds 2000000 cells")},
      {"SEQUENCE", {num(1e300), num(1e300)}, err(K::Calc, "SEQUENCE: array result exceeds 2000000 cells")},
  });
  // Repeated addition: the last of 0, 0.1, ... is 0.9999999999999999, not 1.
  CellValue s = call("SEQUENCE", {num(1), num(11), num(0), num(0.1)});
  ASSERT_TRUE(s.is_array());
  EXPECT_TRUE(is_number(s.as_array().data()[10], 0.9999999999999999));
  EXPECT_EQ(s.as_array().cols(), 11u);
}

}  // namespace
