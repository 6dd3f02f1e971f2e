// Trigonometric, hyperbolic, logarithmic and power functions. Expected values
// are the published edge cases, or closed forms (pi/4, ln 2 ...) computed by
// hand and noted beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support.h"

namespace {

using namespace test_support;
using values::CellErrorKind;
using K = CellErrorKind;
constexpr double kPi = 3.141592653589793;

TEST(Transcendental, Trigonometry) {
  run_cases({
      {"PI", {}, num(3.141592653589793)},
      {"SIN", {num(0)}, num(0)},
      {"SIN", {num(kPi / 2)}, num(1)},
      {"COS", {num(0)}, num(1)},
      {"TAN", {num(kPi / 4)}, num(1), 1e-15},
      {"TAN", {txt("inf")}, err(K::Num, "TAN: undefined at inf (near odd multiple of pi/2)")},
      {"SIN", {txt("inf")}, err(K::Num, "SIN: result is not a finite number")},
      {"ASIN", {num(1.0000001)}, err(K::Num, "ASIN: number must be between -1 and 1, got 1.0000001")},
      {"ASIN", {num(1)}, num(kPi / 2)},
      {"ACOS", {num(-1)}, num(kPi)},
      {"ACOS", {num(2)}, err(K::Num, "ACOS: number must be between -1 and 1, got 2")},
      {"ATAN", {num(1)}, num(kPi / 4)},
      {"COT", {num(0)}, err(K::Div0, "COT: sin(0) is 0 (division by zero)")},
      {"COT", {null()}, err(K::Div0, "COT: sin(0) is 0 (division by zero)")},
      {"COT", {num(kPi / 4)}, num(1), 1e-15},
      {"CSC", {num(0)}, err(K::Div0, "CSC: sin(0) is 0 (division by zero)")},
      {"CSC", {num(kPi / 2)}, num(1)},
      {"SEC", {num(0)}, num(1)},
      {"ACOT", {num(0)}, num(kPi / 2)},
      {"ACOT", {num(-1)}, num(3 * kPi / 4)},
      {"ACOT", {num(1)}, num(kPi / 4)},
      {"ATAN2", {num(0), num(0)}, err(K::Div0, "ATAN2: both x and y are 0")},
      {"ATAN2", {num(0), num(1)}, num(kPi / 2)},
      {"ATAN2", {num(1), num(1)}, num(kPi / 4)},
      {"ATAN2", {num(-1), num(0)}, num(kPi)},
      {"ATAN2", {err(K::Na, "a"), err(K::Ref, "b")}, err(K::Na, "a")},
      {"DEGREES", {boolean(true)}, num(57.29577951308232)},
      {"DEGREES", {txt(" 90 ")}, num(5156.620156177409)},
      {"RADIANS", {null()}, num(0)},
      {"RADIANS", {num(180)}, num(kPi)},
      {"DEGREES", {num(1e308)}, err(K::Num, "DEGREES: result is not a finite number")},
  });
}

TEST(Transcendental, Hyperbolic) {
  run_cases({
      {"SINH", {num(0)}, num(0)},
      {"COSH", {num(0)}, num(1)},
      {"TANH", {num(0)}, num(0)},
      {"SINH", {num(1000)}, err(K::Num, "SINH: result is not a finite number")},
      {"COSH", {num(1000)}, err(K::Num, "COSH: result is not a finite number")},
      {"COTH", {num(1000)}, err(K::Num)},
      {"ASINH", {num(-1)}, num(-0.881373587019543), 1e-15},
      {"ASINH", {num(0)}, num(0)},
      {"ACOSH", {num(1)}, num(0)},
      {"ACOSH", {num(0.5)}, err(K::Num, "ACOSH: number must be >= 1, got 0.5")},
      {"ATANH", {num(1)}, err(K::Num, "ATANH: number must be between -1 and 1 (exclusive), got 1")},
      {"ATANH", {num(-1)}, err(K::Num, "ATANH: number must be between -1 and 1 (exclusive), got -1")},
      {"ATANH", {num(0.5)}, num(0.5493061443340549), 1e-15},  // ln(3)/2
      {"ACOTH", {num(1)}, err(K::Num, "ACOTH: number must have |n| > 1, got 1")},
      {"ACOTH", {num(2)}, num(0.5493061443340549)},
      {"COTH", {num(0)}, err(K::Div0, "COTH: sinh(0) is 0 (division by zero)")},
      {"CSCH", {num(0)}, err(K::Div0, "CSCH: sinh(0) is 0 (division by zero)")},
      {"SECH", {num(0)}, num(1)},
  });
}

TEST(Transcendental, LogsAndRoots) {
  run_cases({
      {"LN", {num(0)}, err(K::Num, "LN: number must be > 0, got 0")},
      {"LN", {num(-1)}, err(K::Num, "LN: number must be > 0, got -1")},
      {"LN", {null()}, err(K::Num, "LN: number must be > 0, got 0")},
      {"LN", {num(1)}, num(0)},
      {"EXP", {num(710)}, err(K::Num, "EXP: result overflow for exponent 710")},
      {"EXP", {num(-1000)}, num(0)},
      {"EXP", {num(1)}, num(std::numbers::e)},
      {"SQRT", {num(-1)}, err(K::Num, "SQRT: number must be >= 0, got -1")},
      {"SQRT", {num(-0.0)}, num(0)},
      {"SQRT", {num(16)}, num(4)},
      {"SQRTPI", {num(1)}, num(1.7724538509055159)},
      {"SQRTPI", {num(-2)}, err(K::Num, "SQRTPI: number must be >= 0, got -2")},
      {"LOG10", {num(0)}, err(K::Num, "LOG10: number must be > 0, got 0")},
      {"LOG10", {num(-2.5)}, err(K::Num, "LOG10: number must be > 0, got -2.5")},
      {"LOG10", {txt("nope")}, err(K::Value)},
      {"LOG10", {num(1000)}, num(3)},
      {"LOG", {num(100)}, num(2)},
      {"LOG", {num(8), num(2)}, num(3)},
      {"LOG", {num(10), num(1)}, err(K::Div0, "LOG: base must not be 1 (division by ln(1)=0)")},
      {"LOG", {num(-1), num(1)}, err(K::Div0, "LOG: base must not be 1 (division by ln(1)=0)")},
      {"LOG", {num(-1), num(0)}, err(K::Num, "LOG: base must be > 0, got 0")},
      {"LOG", {num(-1), null()}, err(K::Num, "LOG: base must be > 0, got 0")},
      {"LOG", {num(0), num(10)}, err(K::Num, "LOG: number must be > 0, got 0")},
      {"LOG", {txt("x"), num(0)}, err(K::Num, "LOG: base must be > 0, got 0")},
  });
  // An omitted base arrives as the registered default 10.
  auto base = functions::FunctionRegistry::instance().get("LOG")->default_arg(1);
  ASSERT_TRUE(base.has_value());
  EXPECT_TRUE(is_number(call("LOG", {num(100), *base}), 2));
}

TEST(Transcendental, Power) {
  run_cases({
      {"POWER", {num(0), num(0)}, err(K::Num, "POWER: 0 raised to power 0 is undefined")},
      {"POWER", {num(0), num(-1)}, err(K::Div0, "POWER: 0 raised to negative power -1 (division by zero)")},
      {"POWER", {num(0), num(2)}, num(0)},
      {"POWER", {num(-8), num(1.0 / 3)}, num(-2), 1e-15},
      {"POWER", {num(-32), num(0.2)}, num(-2), 1e-15},
      {"POWER", {num(-8), num(2.0 / 3)}, num(4), 1e-14},
      {"POWER", {num(-2), num(0.5)}, err(K::Num, "POWER: negative base -2 with non-integer exponent 0.5")},
      {"POWER", {num(-1), num(1e20)}, err(K::Num, "POWER: exponent 100000000000000000000 exceeds precision for base -1")},
      {"POWER", {num(-1), num(3)}, num(-1)},
      {"POWER", {num(-1), num(4)}, num(1)},
      {"POWER", {num(1), num(1e308)}, num(1)},
      {"POWER", {num(2), num(-1e308)}, num(0)},
      {"POWER", {num(0.5), num(-1e308)}, num(0)},
      {"POWER", {num(2), num(1e308)},
       err(K::Num, "POWER: exponent 1" + std::string(308, '0') + " too large for base 2")},
      {"POWER", {num(1e-310), num(-1)},
       err(K::Div0, "POWER: subnormal base 0." + std::string(309, '0') + "1 with negative exponent -1 (division by zero)")},
      {"POWER", {num(0.5), num(-2000)}, err(K::Div0, "POWER: 0.5^-2000 overflows (division by zero)")},
      {"POWER", {num(2), num(2000)}, err(K::Num, "POWER: 2^2000 is not a finite number")},
      {"POWER", {num(2), num(10)}, num(1024)},
      {"POWER", {txt("3"), boolean(true)}, num(3)},
  });
}

}  // namespace
