#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pivot/item_keys.h"

namespace pivot {
namespace {

using values::CellErrorKind;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }

TEST(ValueKey, KindsAndSharedKeys) {
  const std::string blank("\0BLANK\0", 7);
  EXPECT_EQ(value_key(txt("Apple")), "T:apple");
  EXPECT_EQ(value_key(txt("APPLE")), value_key(txt("apple")));
  EXPECT_NE(value_key(txt(" apple")), value_key(txt("apple")));
  EXPECT_EQ(value_key(txt("STRASSE")), "T:strasse");
  EXPECT_EQ(value_key(txt("ÄPFEL")), "T:äpfel");
  EXPECT_EQ(value_key(txt("   ")), blank);
  EXPECT_EQ(value_key(txt("")), blank);
  EXPECT_EQ(value_key(txt("\u3000")), blank);  // ideographic space
  EXPECT_EQ(value_key(CellValue::null()), blank);
  EXPECT_EQ(value_key(CellValue::column_array({num(1)})), std::string("\0ARRAY\0", 7));
  EXPECT_EQ(value_key(num(0)), "N:0");
  EXPECT_EQ(value_key(num(-0.0)), "N:0");
  EXPECT_EQ(value_key(num(1)), "N:4607182418800017408");
  EXPECT_NE(value_key(num(0.1 + 0.2)), value_key(num(0.3)));
  EXPECT_EQ(value_key(CellValue::boolean(true)), "B:true");
  EXPECT_EQ(value_key(CellValue::error(CellErrorKind::Na, "why")), "E:#N/A");
  EXPECT_EQ(value_key(CellValue::error(CellErrorKind::Na)), "E:#N/A");
  EXPECT_EQ(value_key(CellValue::error(CellErrorKind::Circ)), "E:#REF!");
  // A text can never take the blank key, even one spelling its letters.
  EXPECT_NE(value_key(txt("BLANK")), blank);
}

TEST(PivotValuesEqual, Table) {
  struct Case {
    CellValue a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {txt("   "), CellValue::null(), true},
      {txt(""), txt("  "), true},
      {CellValue::null(), num(0), false},
      {num(0.1 + 0.2), num(0.3), true},
      {num(1), num(1.000001), false},
      {num(0), num(-0.0), true},
      {num(1e-320), num(2e-320), true},  // scaled by the smallest normal number
      {num(std::numeric_limits<double>::infinity()), num(std::numeric_limits<double>::infinity()), true},
      {txt("Apple"), txt("aPPLE"), true},
      {txt("Äpfel"), txt("äPFEL"), true},
      {txt("STRASSE"), txt("straße"), false},
      {txt("1"), num(1), false},
      {CellValue::boolean(true), CellValue::boolean(true), true},
      {CellValue::boolean(true), num(1), false},
      {CellValue::error(CellErrorKind::Na), CellValue::error(CellErrorKind::Na), true},
      {CellValue::error(CellErrorKind::Na, "m"), CellValue::error(CellErrorKind::Na), false},
      {CellValue::error(CellErrorKind::Na, "m"), CellValue::error(CellErrorKind::Na, "m"), false},
      {CellValue::error(CellErrorKind::Na), CellValue::error(CellErrorKind::Div0), false},
      {CellValue::column_array({num(1)}), CellValue::column_array({num(1)}), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(pivot_values_equal(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(pivot_values_equal(cases[i].b, cases[i].a), cases[i].equal) << "case " << i << " swapped";
  }
}

std::vector<std::string> sorted(std::vector<CellValue> items, ItemOrderOptions options) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const CellValue& a, const CellValue& b) { return compare_items(a, b, options) < 0; });
  std::vector<std::string> out;
  for (const CellValue& v : items) out.push_back(v.is_null() ? "Null" : v.display_text());
  return out;
}

TEST(CompareItems, MixedKindsBothDirections) {
  const std::vector<CellValue> items = {CellValue::null(), txt("b"),   num(2), CellValue::boolean(true),
                                        txt("A"),          CellValue::error(CellErrorKind::Na), num(10)};
  EXPECT_EQ(sorted(items, {}), (std::vector<std::string>{"2", "10", "A", "b", "TRUE", "#N/A", "Null"}));
  EXPECT_EQ(sorted(items, {.descending = true}),
            (std::vector<std::string>{"10", "2", "b", "A", "TRUE", "#N/A", "Null"}));
}

TEST(CompareItems, NumbersErrorsAndArrays) {
  const double nan = std::nan("");
  EXPECT_GT(compare_items(num(nan), num(std::numeric_limits<double>::infinity()), {}), 0);
  EXPECT_GT(compare_items(num(-nan), num(1e308), {}), 0);  // every NaN on top
  EXPECT_LT(compare_items(num(-5), num(-1), {}), 0);
  EXPECT_EQ(compare_items(num(-0.0), num(0), {}), 0);
  // Circular references rank with #REF!, below #VALUE!.
  EXPECT_EQ(compare_items(CellValue::error(CellErrorKind::Circ), CellValue::error(CellErrorKind::Ref), {}), 0);
  EXPECT_LT(compare_items(CellValue::error(CellErrorKind::Circ), CellValue::error(CellErrorKind::Value), {}), 0);
  EXPECT_LT(compare_items(CellValue::boolean(false), CellValue::boolean(true), {}), 0);
  // An array has the blank kind in the sort key: after every other kind.
  EXPECT_GT(compare_items(CellValue::column_array({num(1)}), CellValue::error(CellErrorKind::Na), {.descending = true}),
            0);
  EXPECT_LT(compare_items(txt("Ab"), txt("abc"), {}), 0);
  EXPECT_EQ(compare_items(txt("ABC"), txt("abc"), {}), 0);
}

TEST(CompareItems, SortKeysAgreeWithCompareItems) {
  const std::vector<CellValue> items = {num(-1), num(3), txt("É"), txt("e"), txt("f"), CellValue::boolean(false),
                                        CellValue::error(CellErrorKind::Ref), CellValue::null(), num(-0.0)};
  for (const CellValue& a : items)
    for (const CellValue& b : items) {
      const ItemSortKey ka = item_sort_key(a), kb = item_sort_key(b);
      const int by_keys = ka.kind != kb.kind ? (ka.kind < kb.kind ? -1 : 1) : compare_item_sort_keys(ka, kb);
      EXPECT_EQ(by_keys, compare_items(a, b, {})) << a.display_text() << " vs " << b.display_text();
    }
}

TEST(NaturalCompare, DigitRuns) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const std::vector<Case> cases = {
      {"x9", "x10", -1}, {"x010", "x10", 0}, {"a01", "a1", 0}, {"item2", "item10", -1},
      {"Item2", "item2", 0}, {"a", "a1", -1}, {"a1b", "a1", 1}, {"10", "9", 1}, {"", "", 0}, {"b", "a10", 1},
  };
  for (const Case& c : cases) {
    const int r = natural_compare(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_LT(compare_items(txt("x9"), txt("x10"), {.natural = true}), 0);
  EXPECT_GT(compare_items(txt("x9"), txt("x10"), {}), 0);
  EXPECT_GT(compare_items(txt("x9"), txt("x10"), {.descending = true, .natural = true}), 0);
}

}  // namespace
}  // namespace pivot
