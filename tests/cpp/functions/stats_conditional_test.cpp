// The conditional aggregates through the registry. Expected values are the
// published edge cases, hand counts, or exact rational sums (Python's
// fractions module over the decimal inputs).
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "functions/function_caches.h"
#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue column(std::vector<CellValue> v) { return CellValue::column_array(std::move(v)); }

constexpr const char* kAvgMatcher = "AVERAGEIF/AVERAGEIFS: no numeric values in matching rows";

TEST(StatsConditional, SingleCriterion) {
  functions::clear_function_caches();
  CellValue one_to_four = numbers_column({1, 2, 3, 4});
  CellValue mixed = column({num(5), txt(" 5 "), txt("five"), null(), txt(""), boolean(true), txt("True"),
                            err(K::Na), txt("tRUE"), num(7)});
  run_cases({
      {"SUMIF", {one_to_four, txt(">2")}, num(7)},
      {"SUMIF", {one_to_four, txt(">2"), numbers_column({10, 20})}, num(0)},
      {"SUMIF", {one_to_four, num(2), numbers_column({10, 20})}, num(20)},
      {"SUMIF", {one_to_four, num(3), numbers_column({10, 20})}, num(0)},
      // Positions pair row by row whatever the shapes.
      {"SUMIF", {arr({{num(1), num(2)}, {num(1), num(2)}}), num(2), numbers_column({10, 20, 30, 40})}, num(60)},
      {"SUMIF", {arr({{num(1), num(2)}, {num(1), num(2)}}), txt("<2"), numbers_column({10, 20, 30, 40})}, num(40)},
      // The empty text takes empty cells too.
      {"SUMIF", {column({null(), txt(""), txt("a"), num(0)}), txt(""), numbers_column({1, 2, 4, 8})}, num(3)},
      {"COUNTIF", {mixed, num(5)}, num(2)},
      {"COUNTIF", {mixed, txt("<>")}, num(8)},
      {"COUNTIF", {mixed, txt("*")}, num(5)},
      {"COUNTIF", {mixed, txt("TRUE")}, num(3)},
      {"COUNTIF", {mixed, boolean(true)}, num(1)},
      {"COUNTIF", {mixed, err(K::Na)}, num(1)},
      {"COUNTIF", {mixed, null()}, num(1)},
      {"COUNTIF", {mixed, txt("f?ve")}, num(1)},
      {"COUNTIF", {mixed, txt(">=5")}, num(2)},
      {"COUNTIF", {mixed, txt("<6")}, num(2)},
      {"COUNTIF", {num(5), txt("5")}, num(1)},
      {"AVERAGEIF", {one_to_four, txt(">1")}, num(3)},
      {"AVERAGEIF", {one_to_four, num(9)}, err(K::Div0, "AVERAGEIF: no matching values found")},
      {"AVERAGEIF", {one_to_four, txt(">100")}, err(K::Div0, kAvgMatcher)},
      {"AVERAGEIF", {column({txt("a"), txt("b"), txt("a")}), txt("a"), numbers_column({1, 10, 4})}, num(2.5)},
      {"AVERAGEIF", {column({txt("a"), txt("a")}), txt("a"), column({txt("x"), null()})},
       err(K::Div0, "AVERAGEIF: no matching values found")},
  });
}

TEST(StatsConditional, SingleCriterionErrors) {
  CellValue r = column({txt("a"), txt("b"), txt("a")});
  run_cases({
      {"SUMIF", {r, txt("a"), column({num(1), num(2), err(K::Ref, "m")})}, err(K::Ref)},
      {"SUMIF", {r, txt("b"), column({num(1), num(2), err(K::Ref, "m")})}, num(2)},
      {"SUMIF", {r, txt("?"), column({err(K::Na), num(2), err(K::Ref, "m")})}, err(K::Na)},
      {"AVERAGEIF", {r, txt("a*"), column({num(1), num(2), err(K::Div0)})}, err(K::Div0)},
      {"SUMIF", {err(K::Na, "m"), txt("a")}, err(K::Na)},
      {"SUMIF", {r, txt("a"), err(K::Ref, "m")}, err(K::Ref)},
      {"COUNTIF", {err(K::Value, "m"), txt("a")}, err(K::Value)},
      // An error criterion is a criterion like any other.
      {"SUMIF", {column({err(K::Na), num(1), err(K::Na, "m")}), err(K::Na, "m"), numbers_column({2, 4, 8})}, num(10)},
      {"SUMIF", {column({err(K::Na), num(1)}), txt("<>#N/A"), numbers_column({2, 4})}, num(4)},
      // Overflow of the sum.
      {"SUMIF", {numbers_column({1, 1}), num(1), numbers_column({1e308, 1e308})}, err(K::Num)},
      {"SUMIF", {numbers_column({1, 1}), txt(">0"), numbers_column({1e308, 1e308})}, err(K::Num)},
  });
}

TEST(StatsConditional, MultiElementSingleCriterion) {
  CellValue r = column({txt("a"), txt("b"), txt("a"), num(3)});
  CellValue v = numbers_column({1, 2, 4, 8});
  run_cases({
      {"COUNTIF", {r, arr({{txt("a"), txt("b")}})}, arr({{num(2), num(1)}})},
      {"SUMIF", {r, arr({{txt("a")}, {num(3)}}), v}, arr({{num(5)}, {num(8)}})},
      // One non-plain element sends every element through the matchers.
      {"SUMIF", {r, arr({{txt("a"), txt(">2")}}), v}, arr({{num(5), num(8)}})},
      {"AVERAGEIF", {r, arr({{txt("a"), txt("z")}}), v},
       arr({{num(2.5), err(K::Div0, "AVERAGEIF: no matching values found")}})},
      {"AVERAGEIF", {r, arr({{txt("a"), txt("z*")}}), v}, arr({{num(2.5), err(K::Div0, kAvgMatcher)}})},
      {"SUMIF", {r, arr({{txt("a"), txt("b")}}), column({num(1), err(K::Na), num(4), num(8)})},
       arr({{num(5), err(K::Na)}})},
      // A one-element array is a single criterion: a single result.
      {"COUNTIF", {r, arr({{txt("a")}})}, num(2)},
      {"COUNTIF", {r, arr({{txt(">=3")}})}, num(1)},
  });
}

TEST(StatsConditional, MultiCriteria) {
  CellValue region = column({txt("n"), txt("s"), txt("n"), txt("n"), txt("s")});
  CellValue units = numbers_column({5, 3, 8, 1, 9});
  CellValue price = numbers_column({10, 20, 30, 40, 50});
  run_cases({
      {"SUMIFS", {price, region, txt("n"), units, txt(">2")}, num(40)},
      {"COUNTIFS", {region, txt("n"), units, txt(">2")}, num(2)},
      {"AVERAGEIFS", {price, region, txt("n")}, num(80.0 / 3)},
      {"MAXIFS", {price, region, txt("s")}, num(50)},
      {"MINIFS", {price, region, txt("n"), units, txt("<8")}, num(10)},
      {"MAXIFS", {column({txt("x"), null()}), numbers_column({1, 1}), num(1)}, num(0)},
      {"MINIFS", {price, region, txt("w")}, num(0)},
      {"AVERAGEIFS", {price, region, txt("w")}, err(K::Div0, kAvgMatcher)},
      {"MAXIFS", {column({num(9), err(K::Ref, "m"), num(1)}), numbers_column({1, 1, 1}), num(1)}, err(K::Ref)},
      {"SUMIFS", {column({num(9), err(K::Ref, "m")}), numbers_column({1, 2}), num(1)}, num(9)},
      // Error criteria match error cells; error ranges fail.
      {"SUMIFS", {price, column({err(K::Na), num(1), err(K::Na), err(K::Div0), null()}), err(K::Na, "m")}, num(40)},
      {"SUMIFS", {price, err(K::Ref, "m"), num(1)}, err(K::Ref)},
      {"SUMIFS", {err(K::Na, "m"), region, num(1)}, err(K::Na)},
      {"COUNTIFS", {region, txt("n"), err(K::Div0), txt("x")}, err(K::Div0)},
      // Ranges of 3 and 5 cells: positions 3 and 4 never match.
      {"SUMIFS", {price, numbers_column({1, 1, 1}), num(1), numbers_column({1, 1, 1, 1, 1}), num(1)}, num(60)},
      {"COUNTIFS", {numbers_column({1, 1, 1}), num(1), numbers_column({1, 1, 1, 1, 1}), num(1)}, num(3)},
      // The empty text criterion takes empty cells.
      {"COUNTIFS", {column({null(), txt(""), txt("a")}), txt("")}, num(2)},
      {"COUNTIFS", {column({null(), txt(""), txt("a")}), txt(""), numbers_column({1, 2, 3}), txt(">1")}, num(1)},
      // Pairing messages.
      {"SUMIFS", {price, region, txt("n"), units}, err(K::Value, "SUMIFS: criteria arguments must come in range/criteria pairs")},
      {"COUNTIFS", {region, txt("n"), units},
       err(K::Value, "COUNTIFS: criteria arguments must come in range/criteria pairs")},
      {"AVERAGEIFS", {price, region, txt("n"), units},
       err(K::Value, "AVERAGEIFS: criteria arguments must come in range/criteria pairs")},
      {"MAXIFS", {price, region, txt("n"), units},
       err(K::Value, "MAXIFS: criteria arguments must come in range/criteria pairs")},
      {"MINIFS", {price, region, txt("n"), units},
       err(K::Value, "MINIFS: criteria arguments must come in range/criteria pairs")},
      {"SUMIFS", {price, region}, err(K::Value, "SUMIFS requires at least 3 argument(s), got 2")},
      {"COUNTIF", {region, txt("n"), units}, err(K::Value, "COUNTIF accepts at most 2 argument(s), got 3")},
      // Overflow.
      {"SUMIFS", {numbers_column({1e308, 1e308}), numbers_column({1, 1}), num(1)}, err(K::Num)},
      {"MAXIFS", {numbers_column({-std::numeric_limits<double>::infinity()}), num(1), num(1)}, err(K::Num)},
  });
}

TEST(StatsConditional, MultiElementMultiCriteria) {
  CellValue units = numbers_column({1, 2, 3, 4});
  CellValue kind = column({txt("a"), txt("b"), txt("a"), txt("b")});
  run_cases({
      {"COUNTIFS", {units, arr({{txt(">1"), txt(">2")}})}, arr({{num(3), num(2)}})},
      {"SUMIFS", {units, kind, arr({{txt("a")}, {txt("b")}})}, arr({{num(4)}, {num(6)}})},
      // The first multi-element criterion fixes the shape; past the end of
      // the shorter one, its pair tests the empty criterion.
      {"COUNTIFS",
       {units, arr({{txt(">0"), txt(">1"), txt(">2")}}), kind, arr({{txt("a"), txt("b")}})},
       arr({{num(2), num(2), num(0)}})},
      {"COUNTIFS",
       {units, arr({{txt(">0"), txt(">0"), txt(">0")}}), column({txt("a"), txt("b"), null(), txt("a")}),
        arr({{txt("a"), txt("b")}})},
       arr({{num(2), num(1), num(1)}})},
      {"AVERAGEIFS", {units, kind, arr({{txt("a"), txt("z")}})}, arr({{num(2), err(K::Div0, kAvgMatcher)}})},
      {"MAXIFS", {column({num(1), err(K::Na), num(3), num(4)}), kind, arr({{txt("a"), txt("b")}})},
       arr({{num(3), err(K::Na)}})},
  });
}

TEST(StatsConditional, CompensatedSums) {
  // Ten times 0.1 is 0.9999999999999999 summed plainly, 1 when compensated.
  std::vector<CellValue> tenths(10, num(0.1));
  CellValue v = column(tenths);
  CellValue ones = column(std::vector<CellValue>(10, num(1)));
  EXPECT_TRUE(is_number(call("SUMIF", {ones, num(1), v}), 1));
  EXPECT_TRUE(is_number(call("SUMIF", {ones, txt(">0"), v}), 1));
  EXPECT_TRUE(is_number(call("SUMIFS", {v, ones, num(1)}), 1));
  EXPECT_TRUE(is_number(call("AVERAGEIFS", {v, ones, txt("=1")}), 0.1));
}

TEST(StatsConditional, RoutesAgree) {
  // Every plain criterion answers alike on the key route (SUMIF, COUNTIF)
  // and on the index and matcher routes (SUMIFS, COUNTIFS).
  functions::clear_function_caches();
  CellValue r = column({num(5), txt(" 5 "), txt("Apple"), txt("apple"), null(), txt(""), boolean(false), num(0),
                        err(K::Na), num(5.00000000001), txt("5"), num(-0.0)});
  std::vector<CellValue> vals;
  for (int i = 0; i < 12; ++i) vals.push_back(num(1 << i));
  CellValue v = column(vals);
  for (const CellValue& c : {num(5), txt("apple"), txt(""), null(), boolean(false), num(0), err(K::Na), txt("5"),
                             txt(" 5"), arr({{num(5)}})}) {
    EXPECT_EQ(show(call("SUMIF", {r, c, v})), show(call("SUMIFS", {v, r, c}))) << show(c);
    EXPECT_EQ(show(call("COUNTIF", {r, c})), show(call("COUNTIFS", {r, c, r, c}))) << show(c);
  }
}

// "<>n" and escaped wildcards answer alike with the per-thread caches on and
// off, through COUNTIF's key route and COUNTIFS's masks, and as hand counts.
TEST(StatsConditional, CachesAgreeOnNotEqualAndEscapes) {
  CellValue r = column({num(0), boolean(false), boolean(true), null(), txt(""), txt("0"), txt("x?y"), txt("X?Y"),
                        txt("xzy"), txt("a~b"), txt("a~~b"), err(K::Na), num(1), txt("x*y")});
  std::vector<CellValue> vals;
  for (int i = 0; i < 14; ++i) vals.push_back(num(1 << i));
  CellValue v = column(vals);
  // Hand counts over the fourteen cells above.
  const std::pair<CellValue, double> counts[] = {
      {txt("<>0"), 11},  // all but 0, "0" and #N/A: Booleans, the empty cell and texts count
      {txt("<>1"), 12},  {txt("x~?y"), 2}, {txt("x~*y"), 1}, {txt("a~~b"), 1}, {txt("x?y"), 4},
      {txt("~~"), 0},    {txt("<>x~?y"), 13},
  };
  for (bool caches : {true, false}) {
    functions::set_function_caches_enabled(caches);
    functions::clear_function_caches();
    for (const auto& [c, n] : counts) {
      EXPECT_EQ(show(call("COUNTIF", {r, c})), show(num(n))) << show(c) << " caches " << caches;
      EXPECT_EQ(show(call("COUNTIFS", {r, c, r, c})), show(num(n))) << show(c) << " caches " << caches;
      EXPECT_EQ(show(call("SUMIF", {r, c, v})), show(call("SUMIFS", {v, r, c}))) << show(c) << " caches " << caches;
    }
  }
  functions::set_function_caches_enabled(true);
}

// Reference values: exact rational sums (Python fractions) over the decimal
// amounts, labels a b b a b a b b a b a, printed by stats_reference_values.py
// beside this file.
TEST(StatsConditional, ReferenceTable) {
  CellValue amounts = numbers_column({3.7, 1.2, 9.85, 4.4, 6.1, 2.25, 7.3, 5.5, 8.05, 0.6, 4.4});
  std::vector<CellValue> l;
  for (const char* s : {"a", "b", "b", "a", "b", "a", "b", "b", "a", "b", "a"}) l.push_back(txt(s));
  CellValue labels = column(l);
  run_cases({
      {"SUMIFS", {amounts, labels, txt("b"), amounts, txt(">3")}, num(28.75), 1e-9},
      {"AVERAGEIF", {labels, txt("b"), amounts}, num(5.091666666666667), 1e-9},
      {"AVERAGEIFS", {amounts, labels, txt("a"), amounts, txt("<5")}, num(3.6875), 1e-9},
  });
}

}  // namespace
