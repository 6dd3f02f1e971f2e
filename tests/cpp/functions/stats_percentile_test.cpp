// Percentiles, quartiles and percent ranks through the registry. Expected
// values are the published edge cases or exact rational computations
// (Python's fractions module over the decimal inputs).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue one_to_four() { return arr({{num(4), num(2)}, {txt("9"), num(3)}, {num(1), boolean(true)}}); }

TEST(StatsPercentile, InclusiveAndExclusivePercentiles) {
  CellValue d = one_to_four();
  run_cases({
      {"PERCENTILE.INC", {d, num(0.5)}, num(2.5)},
      {"PERCENTILE.INC", {d, num(0.25)}, num(1.75)},
      {"PERCENTILE.INC", {d, num(1)}, num(4)},
      {"PERCENTILE.INC", {d, num(0)}, num(1)},
      {"PERCENTILE", {num(7), num(0.3)}, num(7)},
      {"PERCENTILE", {arr({{num(7)}}), num(1)}, num(7)},
      {"PERCENTILE.INC", {d, num(1.5)}, err(K::Num, "PERCENTILE.INC: k must be between 0 and 1, got 1.5")},
      {"PERCENTILE", {d, num(-0.25)}, err(K::Num, "PERCENTILE.INC: k must be between 0 and 1, got -0.25")},
      {"PERCENTILE.INC", {txt("x"), num(0.5)}, err(K::Num, "PERCENTILE.INC: data array contains no numeric values")},
      {"PERCENTILE.EXC", {d, num(0.5)}, num(2.5)},
      {"PERCENTILE.EXC", {d, num(0.25)}, num(1.25)},
      {"PERCENTILE.EXC", {d, num(0.8)}, num(4)},
      {"PERCENTILE.EXC", {d, num(0.1)},
       err(K::Num, "PERCENTILE.EXC: k=0.1 is out of interpolation range for 4 data points")},
      {"PERCENTILE.EXC", {d, num(0.9)},
       err(K::Num, "PERCENTILE.EXC: k=0.9 is out of interpolation range for 4 data points")},
      {"PERCENTILE.EXC", {d, num(0)}, err(K::Num, "PERCENTILE.EXC: k must be strictly between 0 and 1, got 0")},
      {"PERCENTILE.EXC", {d, num(1)}, err(K::Num, "PERCENTILE.EXC: k must be strictly between 0 and 1, got 1")},
      {"PERCENTILE.EXC", {null(), num(0.5)}, err(K::Num, "PERCENTILE.EXC: data array contains no numeric values")},
      // The single-valued argument is checked before the data.
      {"PERCENTILE.INC", {arr({{err(K::Na, "m")}}), num(2)},
       err(K::Num, "PERCENTILE.INC: k must be between 0 and 1, got 2")},
      {"PERCENTILE.INC", {arr({{num(1), err(K::Na, "m")}}), num(0.5)}, err(K::Na)},
      {"PERCENTILE.INC", {d, err(K::Ref, "m")}, err(K::Ref)},
      {"PERCENTILE.INC", {d, txt("abc")}, err(K::Value)},
      {"PERCENTILE.INC", {d, txt("nan")}, err(K::Num, "PERCENTILE.INC: k must be between 0 and 1, got NaN")},
  });
}

TEST(StatsPercentile, Quartiles) {
  CellValue d = one_to_four();
  run_cases({
      {"QUARTILE.INC", {d, num(1)}, num(1.75)},
      {"QUARTILE.INC", {d, num(1.9)}, num(1.75)},
      {"QUARTILE", {d, num(2)}, num(2.5)},
      {"QUARTILE", {d, num(4)}, num(4)},
      {"QUARTILE.INC", {d, num(0)}, num(1)},
      {"QUARTILE.INC", {d, num(4.5)}, err(K::Num, "QUARTILE.INC: quart must be between 0 and 4, got 4.5")},
      {"QUARTILE", {txt("1"), num(1)}, err(K::Num, "QUARTILE.INC: data array contains no numeric values")},
      {"QUARTILE.EXC", {d, num(1)}, num(1.25)},
      {"QUARTILE.EXC", {d, num(3)}, num(3.75)},
      {"QUARTILE.EXC", {d, num(2.5)}, num(2.5)},
      {"QUARTILE.EXC", {d, num(0)}, err(K::Num, "QUARTILE.EXC: quart must be between 1 and 3, got 0")},
      {"QUARTILE.EXC", {d, null()}, err(K::Num, "QUARTILE.EXC: quart must be between 1 and 3, got 0")},
      {"QUARTILE.EXC", {d, num(3.5)}, err(K::Num, "QUARTILE.EXC: quart must be between 1 and 3, got 3.5")},
      {"QUARTILE.EXC", {num(5), num(1)},
       err(K::Num, "QUARTILE.EXC: quartile 1 is out of interpolation range for 1 data points")},
      {"QUARTILE.EXC", {arr({{num(1), num(2)}}), num(3.9)},
       err(K::Num, "QUARTILE.EXC: quart must be between 1 and 3, got 3.9")},
      {"QUARTILE.EXC", {arr({{num(1), num(2)}}), num(2)}, num(1.5)},
      {"QUARTILE.EXC", {arr({{txt("a")}}), num(2)}, err(K::Num, "QUARTILE.EXC: data array contains no numeric values")},
  });
}

TEST(StatsPercentile, PercentRanks) {
  CellValue d = one_to_four();
  run_cases({
      {"PERCENTRANK.INC", {d, num(2)}, num(0.333)},
      {"PERCENTRANK.INC", {d, num(2.5)}, num(0.5)},
      {"PERCENTRANK.INC", {d, num(4)}, num(1)},
      {"PERCENTRANK.INC", {d, num(1)}, num(0)},
      {"PERCENTRANK.INC", {d, num(2), num(1)}, num(0.3)},
      {"PERCENTRANK.INC", {d, num(2), num(1.9)}, num(0.3)},
      {"PERCENTRANK.INC", {d, num(5)},
       err(K::Na, "PERCENTRANK.INC: value 5 is outside the data range [1, 4]")},
      {"PERCENTRANK.INC", {d, num(0.5)},
       err(K::Na, "PERCENTRANK.INC: value 0.5 is outside the data range [1, 4]")},
      {"PERCENTRANK.INC", {d, txt("nan")},
       err(K::Na, "PERCENTRANK.INC: value NaN is outside the data range [1, 4]")},
      {"PERCENTRANK.INC", {d, num(2), num(0.5)},
       err(K::Num, "PERCENTRANK.INC: significance must be >= 1, got 0.5")},
      {"PERCENTRANK.INC", {txt("1"), num(1)},
       err(K::Num, "PERCENTRANK.INC: data array contains no numeric values")},
      {"PERCENTRANK.EXC", {d, num(2)}, num(0.4)},
      {"PERCENTRANK.EXC", {d, num(1)}, num(0.2)},
      {"PERCENTRANK.EXC", {d, num(2.5)}, num(0.5)},
      {"PERCENTRANK.EXC", {d, num(4.5)},
       err(K::Na, "PERCENTRANK.EXC: value 4.5 is outside the data range [1, 4]")},
      {"PERCENTRANK.EXC", {d, num(2), num(0)},
       err(K::Num, "PERCENTRANK.EXC: significance must be >= 1, got 0")},
      {"PERCENTRANK.EXC", {arr({{txt("a")}}), num(2)},
       err(K::Num, "PERCENTRANK.EXC: data array contains no numeric values")},
      // Within 1e-15 of a data value counts as that value.
      {"PERCENTRANK.INC", {d, num(2 - 1e-16 * 4)}, num(0.333)},
      // Past 10^308 the scale overflows.
      {"PERCENTRANK.INC", {d, num(2), num(309)}, err(K::Num)},
      {"PERCENTRANK.INC", {d, num(2), num(15)}, num(0.333333333333333), 1e-15},
      // Infinite data values are found like any other.
      {"PERCENTRANK.EXC", {arr({{num(1), num(INFINITY)}}), num(INFINITY)}, num(0.666)},
      {"PERCENTRANK.INC", {arr({{num(-INFINITY), num(1)}}), num(-INFINITY)}, num(0)},
      // A one-value sample: x is its top and its bottom.
      {"PERCENTRANK.INC", {num(5), num(5)}, num(1)},
      {"PERCENTRANK.EXC", {num(5), num(5)}, num(0.5)},
      // x and significance before the data.
      {"PERCENTRANK.INC", {arr({{err(K::Na, "m")}}), txt("x")}, err(K::Value)},
      {"PERCENTRANK.INC", {arr({{err(K::Na, "m")}}), num(1), num(0)},
       err(K::Num, "PERCENTRANK.INC: significance must be >= 1, got 0")},
      {"PERCENTRANK.INC", {arr({{num(1), err(K::Na, "m")}}), num(1)}, err(K::Na)},
  });
}

TEST(StatsPercentile, EmptyThirdArgumentDefaults) {
  // An empty third argument is 3 for the .INC and .EXC names only; the legacy
  // name reads it as 0 and refuses it.
  const auto& reg = functions::FunctionRegistry::instance();
  ASSERT_TRUE(reg.get("PERCENTRANK.INC")->default_arg(2).has_value());
  EXPECT_TRUE(is_number(*reg.get("PERCENTRANK.INC")->default_arg(2), 3));
  EXPECT_TRUE(is_number(*reg.get("PERCENTRANK.EXC")->default_arg(2), 3));
  EXPECT_FALSE(reg.get("PERCENTRANK")->default_arg(2).has_value());
  EXPECT_TRUE(is_error(call("PERCENTRANK", {one_to_four(), num(2), null()}), K::Num,
                       "PERCENTRANK.INC: significance must be >= 1, got 0"));
}

// Reference values: exact rational arithmetic (Python fractions) over the
// sorted sample 0.6 1.2 2.25 3.7 4.4 4.4 5.5 6.1 7.3 8.05 9.85, printed by
// stats_reference_values.py beside this file.
TEST(StatsPercentile, ReferenceTable) {
  CellValue d = arr({{num(3.7), num(1.2), num(9.85), num(4.4), num(6.1), num(2.25)},
                     {num(7.3), num(5.5), num(8.05), num(0.6), num(4.4), txt("3")}});
  run_cases({
      {"PERCENTILE.INC", {d, num(0.33)}, num(3.91), 1e-9},
      {"PERCENTILE.INC", {d, num(0.15)}, num(1.725), 1e-9},
      {"PERCENTILE.INC", {d, num(0.77)}, num(6.94), 1e-9},
      {"PERCENTILE.EXC", {d, num(0.2)}, num(1.62), 1e-9},
      {"PERCENTILE.EXC", {d, num(0.61)}, num(5.692), 1e-9},
      {"QUARTILE.INC", {d, num(1)}, num(2.975), 1e-9},
      {"QUARTILE.INC", {d, num(3)}, num(6.7), 1e-9},
      {"QUARTILE.EXC", {d, num(1)}, num(2.25), 1e-9},
      {"QUARTILE.EXC", {d, num(3)}, num(7.3), 1e-9},
      // Ranks truncated to six places, away from any truncation boundary.
      {"PERCENTRANK.INC", {d, num(5), num(6)}, num(0.554545), 1e-9},
      {"PERCENTRANK.INC", {d, num(2), num(6)}, num(0.17619), 1e-9},
      {"PERCENTRANK.EXC", {d, num(5), num(6)}, num(0.545454), 1e-9},
      {"PERCENTRANK.EXC", {d, num(8.5), num(6)}, num(0.854166), 1e-9},
      {"PERCENTRANK.EXC", {d, num(2), num(6)}, num(0.230158), 1e-9},
      {"PERCENTRANK.EXC", {d, num(6.7), num(6)}, num(0.708333), 1e-9},
  });
}

}  // namespace
