// Median, mode, trimmed mean, ranks, k-th values, FREQUENCY and PROB through
// the registry. Expected values are the published edge cases or exact
// rational computations (Python's fractions module over the decimal inputs).
#include <gtest/gtest.h>

#include <vector>

#include "functions/sorted_cache.h"
#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

// The eleven values of the reference table, unsorted, with a text, a
// boolean and an empty cell that the numbers-only rule passes over.
CellValue reference_data() {
  return arr({{num(3.7), num(1.2), num(9.85), txt("7"), num(4.4), num(6.1), num(2.25), null()},
              {num(7.3), num(5.5), boolean(true), num(8.05), num(0.6), num(4.4), txt("x"), null()}});
}

TEST(StatsCentral, MedianAndMode) {
  run_cases({
      {"MEDIAN", {num(1), num(2), num(3), num(4)}, num(2.5)},
      {"MEDIAN", {num(3), num(1), num(2)}, num(2)},
      {"MEDIAN", {num(-7)}, num(-7)},
      {"MEDIAN", {arr({{txt("a"), txt("1")}})}, err(K::Num, "MEDIAN: no numeric values in data")},
      {"MEDIAN", {num(1), arr({{num(2), err(K::Na, "m")}}), err(K::Div0)}, err(K::Na)},
      {"MODE", {num(1), num(2), num(2), num(3), num(3)}, num(2)},
      {"MODE", {num(3), num(3), num(2), num(2)}, num(3)},
      {"MODE", {num(0), num(-0.0), num(5)}, num(0)},
      {"MODE", {num(1), num(2), num(3)}, err(K::Na, "MODE: no repeating values found")},
      {"MODE.SNGL", {txt("1"), boolean(true)}, err(K::Na, "MODE: no numeric values in data")},
      {"MODE.SNGL", {arr({{num(4), num(4)}})}, num(4)},
      {"MODE.MULT", {num(3), num(3), num(2), num(2), num(1)}, numbers_column({2, 3})},
      {"MODE.MULT", {num(1), num(2), num(2)}, numbers_column({2})},
      {"MODE.MULT", {num(1), num(2)}, err(K::Na, "MODE.MULT: no repeating values found")},
      {"MODE.MULT", {null()}, err(K::Na, "MODE.MULT: no numeric values in data")},
      {"MODE.MULT", {num(1), num(1), err(K::Ref, "m")}, err(K::Ref)},
  });
}

TEST(StatsCentral, TrimmedMean) {
  CellValue one_to_ten = numbers_column({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  run_cases({
      {"TRIMMEAN", {one_to_ten, num(0.2)}, num(5.5)},
      {"TRIMMEAN", {one_to_ten, num(0.25)}, num(5.5)},
      {"TRIMMEAN", {numbers_column({1, 2, 30}), num(0)}, num(11)},
      {"TRIMMEAN", {numbers_column({1, 2, 30}), num(0.999)}, num(2)},
      {"TRIMMEAN", {one_to_ten, num(1)}, err(K::Num, "TRIMMEAN: percent must be between 0 and 1, got 1")},
      {"TRIMMEAN", {one_to_ten, num(-0.25)}, err(K::Num, "TRIMMEAN: percent must be between 0 and 1, got -0.25")},
      {"TRIMMEAN", {one_to_ten, txt("abc")}, err(K::Value)},
      {"TRIMMEAN", {one_to_ten, arr({{num(0.1), num(0.2)}})}, err(K::Value)},
      // The percent is checked before the data.
      {"TRIMMEAN", {err(K::Na), num(2)}, err(K::Num, "TRIMMEAN: percent must be between 0 and 1, got 2")},
      {"TRIMMEAN", {arr({{txt("1")}}), num(0.1)}, err(K::Num, "TRIMMEAN: no numeric values in data")},
  });
}

TEST(StatsCentral, Ranks) {
  CellValue data = numbers_column({1, 5, 5, 9});
  run_cases({
      {"RANK", {num(5), data}, num(2)},
      {"RANK", {num(5), data, num(1)}, num(2)},
      {"RANK.EQ", {num(9), data}, num(1)},
      {"RANK.EQ", {num(9), data, num(1)}, num(4)},
      {"RANK.AVG", {num(5), data}, num(2.5)},
      {"RANK.AVG", {num(5), data, num(1)}, num(2.5)},
      {"RANK", {num(5.00000000001), data}, num(2)},
      {"RANK", {num(4), data}, err(K::Na, "RANK: value 4 not found in data array")},
      {"RANK.EQ", {num(4.5), data}, err(K::Na, "RANK: value 4.5 not found in data array")},
      {"RANK.AVG", {num(4), data}, err(K::Na, "RANK.AVG: value 4 not found in data array")},
      {"RANK", {num(1), data, num(0.7)}, num(4)},
      {"RANK", {num(1), data, num(-1)}, num(1)},
      {"RANK", {txt("5"), data}, num(2)},
      {"RANK", {num(1), arr({{txt("1")}})}, err(K::Na, "RANK: value 1 not found in data array")},
      {"RANK", {txt("nan"), data}, err(K::Na, "RANK: value NaN not found in data array")},
      // number (with its message), then order, then the data.
      {"RANK", {err(K::Ref, "gone"), err(K::Na)}, err(K::Ref, "gone")},
      {"RANK", {num(5), arr({{num(5), err(K::Na, "m")}}), txt("x")}, err(K::Value)},
      {"RANK", {num(5), arr({{num(5), err(K::Na, "m")}})}, err(K::Na)},
      {"RANK", {num(5), data, arr({{num(1), num(0)}})}, err(K::Value)},
  });
}

TEST(StatsCentral, RankSharesSortedDataAcrossCalls) {
  // A column of RANK formulas over one range: the thread sorts it once, and
  // a different range is never answered from that entry.
  functions::clear_sorted_cache();
  CellValue data = numbers_column({4, 8, 15, 16, 23, 42});
  const double ranks[] = {6, 5, 4, 3, 2, 1};
  const double xs[] = {4, 8, 15, 16, 23, 42};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(is_number(call("RANK", {num(xs[i]), data}), ranks[i]));
  EXPECT_EQ(functions::sorted_cache_size(), 1u);
  EXPECT_TRUE(is_number(call("RANK", {num(4), numbers_column({4, 8, 15, 16, 23, 41})}), 6));
  EXPECT_TRUE(is_number(call("RANK", {num(42), numbers_column({42, 8, 15, 16, 23, 4})}), 1));
}

TEST(StatsCentral, LargeAndSmall) {
  CellValue data = numbers_column({3, 1, 2});
  run_cases({
      {"LARGE", {data, num(1)}, num(3)},
      {"LARGE", {data, num(2.9)}, num(2)},
      {"SMALL", {data, num(1)}, num(1)},
      {"SMALL", {data, num(3)}, num(3)},
      {"SMALL", {data, num(0)}, err(K::Num, "SMALL: k must be >= 1, got 0")},
      {"LARGE", {data, num(0.5)}, err(K::Num, "LARGE: k must be >= 1, got 0.5")},
      {"LARGE", {data, txt("nan")}, err(K::Num, "LARGE: k must be >= 1, got NaN")},
      {"LARGE", {CellValue::array({}, 3), num(1)}, err(K::Num, "LARGE: k=1 exceeds data size of 0")},
      {"SMALL", {data, num(4)}, err(K::Num, "SMALL: k=4 exceeds data size of 3")},
      {"LARGE", {data, num(1e300)}, err(K::Num, "LARGE: k=18446744073709551615 exceeds data size of 3")},
      {"LARGE", {data, boolean(true)}, num(3)},
      {"SMALL", {arr({{num(1), err(K::Div0, "m")}}), num(1)}, err(K::Div0)},
      {"SMALL", {err(K::Na), num(0)}, err(K::Num, "SMALL: k must be >= 1, got 0")},
      {"LARGE", {data, err(K::Ref, "m")}, err(K::Ref)},
  });
}

TEST(StatsCentral, Frequency) {
  CellValue data = numbers_column({1, 2, 3, 4, 5});
  run_cases({
      {"FREQUENCY", {data, numbers_column({4, 2})}, numbers_column({2, 2, 1})},
      {"FREQUENCY", {data, numbers_column({2, 2})}, numbers_column({2, 0, 3})},
      {"FREQUENCY", {data, arr({{txt("x")}})}, numbers_column({5})},
      {"FREQUENCY", {arr({{txt("x")}}), numbers_column({1, 2})}, numbers_column({0, 0, 0})},
      {"FREQUENCY", {num(3), num(3)}, numbers_column({1, 0})},
      {"FREQUENCY", {arr({{num(1), err(K::Na, "m")}}), arr({{err(K::Ref)}})}, err(K::Na)},
      {"FREQUENCY", {data, arr({{err(K::Ref, "m")}})}, err(K::Ref)},
  });
}

TEST(StatsCentral, Prob) {
  CellValue xs = numbers_column({1, 2, 3});
  run_cases({
      {"PROB", {xs, numbers_column({0.2, 0.3, 0.5}), num(2), num(3)}, num(0.8), 1e-12},
      {"PROB", {xs, numbers_column({0.2, 0.3, 0.5}), num(2)}, num(0.3)},
      {"PROB", {xs, numbers_column({0.2, 0.3, 0.5}), num(3), num(2)}, num(0)},
      {"PROB", {xs, numbers_column({0.2, 0.3, 0.495}), num(1), num(3)}, num(0.995), 1e-12},
      {"PROB", {xs, numbers_column({0.2, 0.3, 0.49}), num(1), num(3)},
       err(K::Num, "PROB: probabilities must sum to 1, got 0.99")},
      {"PROB", {xs, numbers_column({0.2, 1.3, -0.5}), num(1)},
       err(K::Num, "PROB: all probabilities must be between 0 and 1")},
      {"PROB", {xs, numbers_column({0.5, 0.5}), num(1)},
       err(K::Na, "PROB: x_range length (3) must match prob_range length (2) and be non-empty")},
      {"PROB", {arr({{txt("a")}}), arr({{txt("b")}}), num(1)},
       err(K::Na, "PROB: x_range length (0) must match prob_range length (0) and be non-empty")},
      {"PROB", {xs, numbers_column({0.2, 0.3, 0.5}), txt("x")}, err(K::Value)},
      // Limits first, then x_range, then prob_range.
      {"PROB", {err(K::Na), err(K::Ref), err(K::Div0, "m")}, err(K::Div0)},
      {"PROB", {err(K::Na, "m"), err(K::Ref), num(1)}, err(K::Na)},
  });
}

// Reference values: exact rational arithmetic over the decimal inputs
// (Python fractions), printed by stats_reference_values.py beside this file.
TEST(StatsCentral, ReferenceTable) {
  CellValue data = reference_data();
  run_cases({
      {"MEDIAN", {data}, num(4.4), 1e-9},
      {"TRIMMEAN", {data, num(0.4)}, num(4.807142857142857), 1e-9},
      {"RANK.AVG", {num(4.4), data}, num(6.5), 1e-9},
      {"RANK.AVG", {num(4.4), data, num(1)}, num(5.5), 1e-9},
      {"RANK", {num(9.85), data}, num(1), 1e-9},
      {"LARGE", {data, num(3)}, num(7.3), 1e-9},
      {"SMALL", {data, num(3)}, num(2.25), 1e-9},
      {"MODE", {data}, num(4.4), 1e-9},
  });
}

}  // namespace
