// Series and counting functions. Expected values are the published edge cases
// or hand computations (factorial products, binomial coefficients).
#include <gtest/gtest.h>

#include "functions/numeric.h"
#include "support.h"

namespace {

using namespace test_support;
using values::CellErrorKind;
using K = CellErrorKind;

TEST(Combinatorics, SeriesAndFactorials) {
  run_cases({
      {"SERIESSUM", {num(2), num(1), num(2), arr({{num(1), num(2), num(3)}})}, num(114)},
      {"SERIESSUM", {num(2), num(1), num(2), CellValue::array({}, 3)}, num(0)},
      {"SERIESSUM", {num(2), num(1), num(2), arr({{num(1), err(K::Na, "m")}})}, err(K::Na)},
      {"SERIESSUM", {num(2), num(0), num(1), num(5)}, num(5)},
      {"SERIESSUM", {num(2), num(0), num(1), arr({{txt("x")}})}, err(K::Value)},
      {"SERIESSUM", {txt("x"), err(K::Ref, "r"), num(1), num(1)}, err(K::Ref, "r")},
      {"SERIESSUM", {num(10), num(400), num(1), num(1)}, err(K::Num)},
      {"FACTDOUBLE", {num(-1)}, num(1)},
      {"FACTDOUBLE", {num(0)}, num(1)},
      {"FACTDOUBLE", {num(1)}, num(1)},
      {"FACTDOUBLE", {num(6)}, num(48)},
      {"FACTDOUBLE", {num(7)}, num(105)},
      {"FACTDOUBLE", {num(-0.5)}, num(1)},
      {"FACTDOUBLE", {num(301)}, err(K::Num, "FACTDOUBLE: number (301) too large, maximum is 300")},
      {"FACTDOUBLE", {num(-1.5)}, err(K::Num, "FACTDOUBLE: number (-1.5) must be >= -1")},
      {"COMBINA", {num(4), num(3)}, num(20)},
      {"COMBINA", {num(0), num(1)},
       err(K::Num, "COMBINA: number (0) must be >= 1 and number_chosen (1) must be non-negative")},
      {"COMBINA", {num(1), num(-1)},
       err(K::Num, "COMBINA: number (1) must be >= 1 and number_chosen (-1) must be non-negative")},
      {"COMBINA", {num(1000), num(32)},
       err(K::Num, "COMBINA: number + number_chosen - 1 (1031) too large, maximum is 1030")},
      {"COMBINA", {num(1), num(0)}, num(1)},
      {"COMBINA", {num(10), num(3)}, num(220)},  // C(12, 3)
      {"COMBINA", {num(1e300), num(1e300)},
       err(K::Num, "COMBINA: number + number_chosen - 1 (9223372036854775807) too large, maximum is 1030")},
      {"COMBINA", {num(1e300), num(1)},
       err(K::Num, "COMBINA: number + number_chosen - 1 (9223372036854775807) too large, maximum is 1030")},
      {"PERMUTATIONA", {num(3), num(2)}, num(9)},
      {"PERMUTATIONA", {num(0), num(0)}, num(1)},
      {"PERMUTATIONA", {num(10), num(400)}, err(K::Num, "PERMUTATIONA: result overflow for 10^400")},
      {"PERMUTATIONA", {num(-1), num(2)},
       err(K::Num, "PERMUTATIONA: number (-1) and number_chosen (2) must be non-negative")},
      {"MULTINOMIAL", {num(2), num(3), num(4)}, num(1260)},
      {"MULTINOMIAL", {txt("x"), boolean(true)}, err(K::Num, "MULTINOMIAL: expected at least one numeric value")},
      {"MULTINOMIAL", {num(2), num(-1)}, err(K::Num, "MULTINOMIAL: all values must be non-negative, got -1")},
      {"MULTINOMIAL", {num(2.9), num(1)}, num(3)},
      {"MULTINOMIAL", {arr({{num(1), num(1)}, {num(1), num(1)}})}, num(24)},
      {"MULTINOMIAL", {num(1), err(K::Div0, "m"), num(-1)}, err(K::Div0)},
      {"MULTINOMIAL", {num(1000), num(1000)}, err(K::Num, "MULTINOMIAL: result overflow")},
  });
}

TEST(Combinatorics, BinomialAndLnGamma) {
  using functions::binomial_coefficient;
  using functions::ln_gamma;
  EXPECT_EQ(binomial_coefficient(5, 7), 0);
  EXPECT_EQ(binomial_coefficient(5, 0), 1);
  EXPECT_EQ(binomial_coefficient(20, 10), 184756);
  EXPECT_EQ(binomial_coefficient(30, 15), 155117520);
  EXPECT_EQ(binomial_coefficient(52, 5), 2598960);
  EXPECT_EQ(ln_gamma(0), 0);
  EXPECT_EQ(ln_gamma(-3), 0);
  EXPECT_NEAR(ln_gamma(1), 0, 1e-14);
  EXPECT_NEAR(ln_gamma(0.5), 0.5723649429247001, 1e-14);  // ln(sqrt(pi))
  EXPECT_NEAR(ln_gamma(0.25), 1.2880225246980774, 1e-13);  // reflection branch
  EXPECT_NEAR(ln_gamma(11), 15.104412573075516, 1e-12);   // ln(10!)
}

}  // namespace

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(Combinatorics, FactorialsCombinationsPermutations) {
  run_cases({
      {"FACT", {num(0)}, num(1)},
      {"FACT", {num(1)}, num(1)},
      {"FACT", {num(5.9)}, num(120)},
      {"FACT", {num(171)}, err(K::Num, "FACT: number (171) too large, maximum is 170")},
      {"FACT", {num(-1)}, err(K::Num, "FACT: number (-1) must be non-negative")},
      {"FACT", {txt("nan")}, err(K::Num, "FACT: number (NaN) must be non-negative")},
      {"FACT", {txt("3")}, num(6)},
      {"FACT", {num(170)}, num(7.257415615307994e306), 1e-14},  // 170!
      {"COMBIN", {num(5), num(2)}, num(10)},
      {"COMBIN", {num(30), num(15)}, num(155117520)},
      {"COMBIN", {num(1030), num(515)}, err(K::Num, "COMBIN: result overflow for C(1030, 515)")},
      {"COMBIN", {num(1031), num(1)}, err(K::Num, "COMBIN: number (1031) too large, maximum is 1030")},
      {"COMBIN", {num(2), num(3)}, err(K::Num, "COMBIN: number (2) must be >= number_chosen (3)")},
      {"COMBIN", {num(-1), num(0)}, err(K::Num, "COMBIN: number (-1) and number_chosen (0) must be non-negative")},
      {"COMBIN", {err(K::Na, "a"), err(K::Ref)}, err(K::Na, "a")},
      {"COMBIN", {num(7), num(7)}, num(1)},
      {"PERMUT", {num(5), num(0)}, num(1)},
      {"PERMUT", {num(5), num(2)}, num(20)},
      {"PERMUT", {num(200), num(171)}, err(K::Num, "PERMUT: number_chosen (171) too large, maximum is 170")},
      {"PERMUT", {num(1000), num(170)}, err(K::Num, "PERMUT: result overflow for P(1000, 170)")},
      {"PERMUT", {num(2), num(3)}, err(K::Num, "PERMUT: number (2) must be >= number_chosen (3)")},
      {"PERMUT", {num(-2), num(1)}, err(K::Num, "PERMUT: number (-2) and number_chosen (1) must be non-negative")},
  });
}

TEST(Combinatorics, GcdAndLcm) {
  run_cases({
      {"GCD", {num(12), num(18)}, num(6)},
      {"GCD", {num(0), num(5)}, num(5)},
      {"GCD", {num(0), num(0)}, num(0)},
      {"GCD", {num(7.9), num(14)}, num(7)},
      {"GCD", {boolean(true)}, err(K::Num, "GCD: expected at least one numeric value")},
      {"GCD", {arr({{txt("12"), num(18)}})}, num(6)},
      {"GCD", {arr({{txt("x")}})}, err(K::Value)},
      {"GCD", {num(4), num(-2)}, err(K::Num, "GCD: all values must be non-negative, got -2")},
      {"GCD", {num(1), num(2), err(K::Na, "m")}, err(K::Na)},  // collected before the walk stops at 1
      {"LCM", {num(4), num(6)}, num(12)},
      {"LCM", {num(5), num(0)}, num(0)},
      {"LCM", {num(0), num(5)}, num(0)},
      {"LCM", {num(0), num(0)}, err(K::Num)},
      {"LCM", {num(2), num(3), num(4)}, num(12)},
      {"LCM", {txt("-1")}, err(K::Num, "LCM: all values must be non-negative, got -1")},
      {"LCM", {null()}, err(K::Num, "LCM: expected at least one numeric value")},
  });
  // Large primes multiply past the float range.
  std::vector<CellValue> primes(40, num(2147483647));
  for (int i = 0; i < 40; ++i) primes[i] = num(2147483647.0 - 2 * i);  // odd, nearly coprime
  EXPECT_TRUE(is_error(call("LCM", primes), K::Num, "LCM: result overflow"));
}

}  // namespace
