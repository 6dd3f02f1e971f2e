// Hypothesis tests through direct registry calls with array arguments. The
// p-values marked "reference" come from stats_reference.py (Debian's
// python3-mpmath at 50 digits over the exact binary data, independent of
// Boost); the rest are the documented edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "stats_support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

// The data sets of stats_reference.py.
const CellValue kA = numbers_row({3.1, 4.5, 2.8, 5.0, 4.2, 3.9});
const CellValue kB = numbers_row({2.5, 3.9, 3.0, 4.1, 3.6, 2.2});
const CellValue kC = numbers_row({1, 2, 3, 4});
const CellValue kD = numbers_row({2, 4, 6, 8});
const CellValue kE = numbers_row({12.5, 9.75, 14.0, 11.25, 10.5, 13.0, 8.5});
const CellValue kC1 = numbers_row({2, 3, 4, 5});

TEST(StatsTests, AgreeWithReference) {
  struct Row {
    const char* name;
    std::vector<CellValue> args;
    double want;
  };
  const std::vector<Row> rows = {
      {"T.TEST", {kA, kB, num(1), num(1)}, 0.01908053325886058},
      {"T.TEST", {kA, kB, num(1), num(2)}, 0.08171648765646172},
      {"T.TEST", {kA, kB, num(1), num(3)}, 0.0818131976933182},
      {"T.TEST", {kA, kB, num(2), num(1)}, 0.03816106651772116},
      {"TTEST", {kA, kB, num(2), num(2)}, 0.16343297531292345},
      {"T.TEST", {kA, kB, num(2), num(3)}, 0.1636263953866364},
      {"T.TEST", {kA, kE, num(2), num(3)}, 1.1050997304998375e-05},
      // t = −1.0954451150103321 with 6 degrees of freedom.
      {"T.TEST", {kC, kC1, num(2), num(2)}, 0.31533359620122975},
      {"F.TEST", {kA, kB}, 0.8645529486607885},
      {"FTEST", {kA, kE}, 0.08617305073995526},
      // Variances 1.6666666666666667 and 6.666666666666667: F = 0.25.
      {"F.TEST", {kC, kD}, 0.284756979865294},
      {"Z.TEST", {kA, num(3.5)}, 0.11153116989298334},
      {"Z.TEST", {kA, num(4.4), num(1.2)}, 0.8380806235331936},
      {"ZTEST", {kE, num(10)}, 0.03180194236124102},
      {"CHISQ.TEST",
       {arr({{num(20), num(30)}, {num(25), num(25)}, {num(15), num(35)}}),
        arr({{num(18.5), num(31.5)}, {num(24), num(26)}, {num(17.5), num(32.5)}})},
       0.6627784723506064},
      {"CHITEST", {numbers_row({12, 18, 25, 45}), numbers_row({20, 20, 25, 35})}, 0.09974829682630382},
      // χ² = 10 with 2 degrees of freedom: e^−5.
      {"CHISQ.TEST", {numbers_row({10, 20, 30}), numbers_row({20, 20, 20})}, 0.006737946999085467},
      // A 2 × 2 observed range has 1 degree of freedom (mpmath).
      {"CHISQ.TEST", {arr({{num(10), num(20)}, {num(30), num(40)}}), arr({{num(15), num(15)}, {num(35), num(35)}})},
       0.029096331741252215},
      {"Z.TEST", {numbers_row({2}), num(1), boolean(true)}, 0.15865525393145705},
  };
  for (const Row& r : rows) EXPECT_TRUE(within_reference(call(r.name, r.args), r.want)) << r.name;
}

TEST(StatsTests, TTestChecksInOrder) {
  const CellValue texts = arr({{txt("a"), txt("b")}});
  run_cases({
      {"T.TEST", {kC, kC1, num(2), num(1)}, err(K::Div0, "T.TEST: paired differences have zero variance")},
      {"T.TEST", {texts, texts, num(3), num(1)}, err(K::Num, "T.TEST: tails must be 1 or 2, got 3")},
      {"T.TEST", {kA, kB, num(0.5), num(1)}, err(K::Num, "T.TEST: tails must be 1 or 2, got 0")},
      {"T.TEST", {kA, kB, num(3), num(4)}, err(K::Num, "T.TEST: tails must be 1 or 2, got 3")},
      {"T.TEST", {kA, kB, num(1), num(-1.5)}, err(K::Num, "T.TEST: type must be 1, 2, or 3, got -1")},
      {"TTEST", {kA, kB, txt("zz"), num(4)}, err(K::Value)},
      {"T.TEST", {kA, kB, num(3), txt("zz")}, err(K::Value)},
      {"T.TEST", {kA, kB, err(K::Ref, "r"), num(1)}, err(K::Ref)},
      {"T.TEST", {kA, kB, arr({{num(1)}}), num(1)}, err(K::Value)},
      {"T.TEST", {arr({{num(1), err(K::Na, "m")}}), kB, num(2), num(2)}, err(K::Na)},
      {"T.TEST", {numbers_row({1, 2, 3, 4, 5}), arr({{num(1), num(2), txt("x"), num(3), num(4)}}), num(2), num(1)},
       err(K::Na, "T.TEST: paired test requires equal-length arrays, got 5 and 4")},
      {"T.TEST", {numbers_row({1}), kB, num(2), num(2)},
       err(K::Div0, "T.TEST: need at least 2 data points in each array, got 1 and 6")},
      {"T.TEST", {numbers_row({4, 4}), numbers_row({4, 4, 4}), num(2), num(2)},
       err(K::Div0, "T.TEST: pooled standard error is zero")},
      {"T.TEST", {numbers_row({4, 4}), numbers_row({5, 5, 5}), num(2), num(3)},
       err(K::Div0, "T.TEST: Welch standard error is zero")},
      // Infinite variances leave no degrees of freedom.
      {"T.TEST", {numbers_row({1e300, -1e300}), numbers_row({1e300, -1e300}), num(2), num(3)},
       err(K::Num, "T.TEST: invalid distribution parameters")},
  });
  // Truncated tails: 2.9 counts as 2.
  EXPECT_EQ(show(call("T.TEST", {kA, kB, num(2.9), num(2)})), show(call("T.TEST", {kA, kB, num(2), num(2)})));
}

TEST(StatsTests, FZAndChiSquaredEdges) {
  run_cases({
      {"F.TEST", {kC, kC1}, num(1)},
      {"F.TEST", {kA, numbers_row({5, 5, 5})}, err(K::Div0, "F.TEST: second array has zero variance")},
      {"FTEST", {kA, numbers_row({5, 5, 5})}, err(K::Div0, "F.TEST: second array has zero variance")},
      {"F.TEST", {numbers_row({5, 5, 5}), kA}, num(0)},
      {"F.TEST", {kA, numbers_row({5})},
       err(K::Div0, "F.TEST: need at least 2 data points in each array, got 6 and 1")},
      {"F.TEST", {arr({{err(K::Num, "x")}}), arr({{err(K::Na)}})}, err(K::Num)},
      {"Z.TEST", {numbers_row({1, 2, 3, 4, 5}), num(3)}, num(0.5)},
      {"Z.TEST", {numbers_row({1, 2, 3, 4, 5}), num(3), num(0)}, err(K::Num, "Z.TEST: sigma must be positive, got 0")},
      {"Z.TEST", {numbers_row({1, 2}), num(3), num(-2.5)}, err(K::Num, "Z.TEST: sigma must be positive, got -2.5")},
      {"ZTEST", {numbers_row({4, 4, 4}), num(3)}, err(K::Num, "Z.TEST: sigma must be positive, got 0")},
      {"Z.TEST", {numbers_row({4}), num(3)},
       err(K::Num, "Z.TEST: need at least 2 data points when sigma is not provided")},
      {"Z.TEST", {arr({{txt("a")}}), num(3)}, err(K::Na, "Z.TEST: data array contains no numeric values")},
      // The error in x is reported before the one in the data.
      {"Z.TEST", {arr({{err(K::Div0)}}), err(K::Na, "m")}, err(K::Na)},
      {"Z.TEST", {arr({{err(K::Div0)}}), num(1)}, err(K::Div0)},
      {"Z.TEST", {numbers_row({1, 2}), txt("zz")}, err(K::Value)},
      {"Z.TEST", {numbers_row({1, 2}), num(1), arr({{num(1)}})}, err(K::Value)},
      {"Z.TEST", {numbers_row({1, 2}), num(1), null()}, err(K::Num, "Z.TEST: sigma must be positive, got 0")},
      {"CHISQ.TEST", {numbers_row({1, 2, 3}), numbers_row({1, 2})},
       err(K::Na, "CHISQ.TEST: observed and expected arrays must be non-empty and same length, got 3 and 2")},
      {"CHITEST", {arr({{txt("a")}}), arr({{txt("b")}})},
       err(K::Na, "CHISQ.TEST: observed and expected arrays must be non-empty and same length, got 0 and 0")},
      {"CHISQ.TEST", {numbers_row({5, 5, 5}), numbers_row({5, 0, 5})},
       err(K::Num, "CHISQ.TEST: all expected values must be positive")},
      // A single pair uses 1 degree of freedom; equal values give 1.
      {"CHISQ.TEST", {num(7), num(7)}, num(1)},
      {"CHISQ.TEST", {arr({{num(1), err(K::Ref)}}), numbers_row({1, 2})}, err(K::Ref)},
  });
}

}  // namespace
