// Rounding functions through the registry. Expected values are the published
// edge cases; the rest are hand computations noted beside them.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using namespace test_support;
using values::CellErrorKind;
using K = CellErrorKind;

TEST(Rounding, Digits) {
  run_cases({
      {"ROUND", {num(2.675), num(2)}, num(2.68)},
      {"ROUND", {num(1.005), num(2)}, num(1.01)},
      {"ROUND", {num(2.5), num(0)}, num(3)},
      {"ROUND", {num(-2.5), num(0)}, num(-3)},
      {"ROUND", {num(1234.5678), num(-2)}, num(1200)},
      {"ROUND", {num(2.5)}, num(3)},
      {"ROUND", {num(2.5), null()}, num(3)},
      {"ROUND", {num(2.567), num(1.9)}, num(2.6)},
      {"ROUND", {num(5), num(400)}, num(5)},
      {"ROUND", {num(-0.4)}, num(0)},  // negative zero comes back as 0
      {"ROUND", {txt("abc"), err(K::Na, "m")}, err(K::Na, "m")},
      {"ROUND", {err(K::Ref, "r"), txt("abc")}, err(K::Ref, "r")},
      {"ROUND", {txt("abc"), num(1)}, err(K::Value)},
      {"ROUND", {num(1), txt("abc")}, err(K::Value)},
      {"ROUND", {num(1e308), num(-400)}, err(K::Num, "ROUND: result overflow for value 1" + std::string(308, '0') +
                                                         " with -400 digits")},
      {"ROUNDUP", {num(0.1 + 0.2), num(1)}, num(0.4)},
      {"ROUNDUP", {num(-1.5), num(0)}, num(-2)},
      {"ROUNDUP", {num(3.2)}, num(4)},
      {"ROUNDDOWN", {num(-1.5), num(0)}, num(-1)},
      {"ROUNDDOWN", {num(3.99), num(1)}, num(3.9)},
      {"TRUNC", {num(3.14159), num(3)}, num(3.141)},
      {"TRUNC", {num(-8.9)}, num(-8)},
      {"TRUNC", {num(-0.5)}, num(0)},
      {"INT", {num(-2.5)}, num(-3)},
      {"INT", {num(2.9)}, num(2)},
      {"INT", {txt("inf")}, err(K::Num, "INT: result is not a finite number")},
  });
}

TEST(Rounding, MultiplesEvenOdd) {
  run_cases({
      {"MROUND", {num(10), num(3)}, num(9)},
      {"MROUND", {num(-10), num(-3)}, num(-9)},
      {"MROUND", {num(7.5), num(5)}, num(10)},
      {"MROUND", {num(0.15), num(0.1)}, num(0.2)},
      {"MROUND", {num(5), num(-2)}, err(K::Num, "MROUND: number (5) and multiple (-2) must have the same sign")},
      {"MROUND", {num(0), num(-2)}, num(0)},
      {"MROUND", {num(5), num(0)}, num(0)},
      {"MROUND", {num(5), null()}, num(0)},
      {"MROUND", {num(1e308), num(1e-308)},
       err(K::Num, "MROUND: result overflow for value 1" + std::string(308, '0') + " with multiple 0." +
                       std::string(307, '0') + "1")},
      {"EVEN", {num(1.5)}, num(2)},
      {"EVEN", {num(3)}, num(4)},
      {"EVEN", {num(-1)}, num(-2)},
      {"EVEN", {num(0)}, num(0)},
      {"EVEN", {boolean(false)}, num(0)},
      {"EVEN", {num(2)}, num(2)},
      {"ODD", {num(0)}, num(1)},
      {"ODD", {null()}, num(1)},
      {"ODD", {num(2)}, num(3)},
      {"ODD", {num(-1.5)}, num(-3)},
      {"ODD", {num(1)}, num(1)},
      {"ODD", {txt("inf")}, err(K::Num)},
  });
}

TEST(Rounding, CeilingAndFloor) {
  run_cases({
      {"CEILING", {num(2.5), num(0)}, num(0)},
      {"FLOOR", {num(2.5), num(0)}, err(K::Div0, "FLOOR: significance cannot be zero")},
      {"CEILING", {num(-2.5), num(2)}, num(-2)},
      {"CEILING", {num(-2.5), num(-2)}, num(-4)},
      {"FLOOR", {num(-2.5), num(2)}, num(-4)},
      {"FLOOR", {num(-2.5), num(-2)}, num(-2)},
      {"CEILING", {num(2.5), num(-2)},
       err(K::Num, "CEILING: positive number (2.5) cannot have negative significance (-2)")},
      {"FLOOR", {num(2.5), num(-2)}, err(K::Num, "FLOOR: positive number (2.5) cannot have negative significance (-2)")},
      {"CEILING", {num(4.1), num(0.5)}, num(4.5)},
      {"FLOOR", {err(K::Na), num(0)}, err(K::Na)},
      {"CEILING.MATH", {num(-2.5)}, num(-2)},
      {"CEILING.MATH", {num(-2.5), num(2), num(1)}, num(-4)},
      {"CEILING.MATH", {num(2.5), num(-2)}, num(4)},
      {"FLOOR.MATH", {num(-2.5)}, num(-3)},
      {"FLOOR.MATH", {num(-2.5), num(2), num(1)}, num(-2)},
      {"FLOOR.MATH", {num(2.5), num(2)}, num(2)},
      {"CEILING.MATH", {num(0), err(K::Na, "m")}, num(0)},
      {"CEILING.MATH", {num(5), err(K::Na, "m")}, err(K::Na, "m")},
      {"CEILING.MATH", {num(5), num(1), txt("abc")}, err(K::Value)},
      {"CEILING.MATH", {num(5), num(0), err(K::Na)}, num(0)},
      {"CEILING.MATH", {num(1e-300), num(1e300)}, num(0)},
      {"CEILING.MATH", {num(1e300), num(1e-300)},
       err(K::Num, "CEILING.MATH: magnitude mismatch between value 1" + std::string(300, '0') + " and significance 0." +
                       std::string(299, '0') + "1")},
      {"ISO.CEILING", {num(4.3), num(-2)}, num(6)},
      {"CEILING.PRECISE", {num(4.3), num(-2)}, num(6)},
      {"CEILING.PRECISE", {num(-2.5), num(2)}, num(-2)},
      {"CEILING.PRECISE", {num(-2.5)}, num(-2)},
      {"ISO.CEILING", {num(1e300), num(1e-300)},
       err(K::Num, "CEILING.PRECISE: result overflow for value 1" + std::string(300, '0') + " with significance 0." +
                       std::string(299, '0') + "1")},
      {"FLOOR.PRECISE", {num(-2.5)}, num(-3)},
      {"FLOOR.PRECISE", {num(-2.5), num(-2)}, num(-4)},
      {"FLOOR.PRECISE", {num(0), err(K::Div0)}, num(0)},
      {"FLOOR.PRECISE", {num(7), null()}, num(0)},
      {"FLOOR.PRECISE", {num(7), num(0)}, num(0)},
      {"FLOOR.PRECISE", {num(7), boolean(true)}, num(7)},
      {"FLOOR.PRECISE", {num(7), arr({{num(1), num(2)}})}, arr({{num(7), num(6)}})},  // broadcast
  });
}

}  // namespace
