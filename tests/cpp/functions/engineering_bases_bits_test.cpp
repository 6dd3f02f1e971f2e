// Base conversions, bit operations, DELTA, GESTEP and the error functions.
// Expected values are the published edge cases and two's-complement values
// worked by hand; erf values are the tabulated constants.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(BaseConversion, ToDecimal) {
  run_cases({
      {"BIN2DEC", {txt("1111111111")}, num(-1)},
      {"BIN2DEC", {txt("0111111111")}, num(511)},
      {"BIN2DEC", {txt(" 101 ")}, num(5)},
      {"BIN2DEC", {num(101)}, num(5)},
      {"BIN2DEC", {txt("")}, err(K::Num, "BIN2DEC: value '' is not a valid binary number")},
      {"BIN2DEC", {null()}, err(K::Num, "BIN2DEC: value '' is not a valid binary number")},
      {"BIN2DEC", {boolean(true)}, err(K::Num, "BIN2DEC: value 'TRUE' is not a valid binary number")},
      {"BIN2DEC", {txt("11111111111")}, err(K::Num, "BIN2DEC: value '11111111111' is not a valid binary number")},
      {"BIN2DEC", {txt("-101")}, err(K::Num, "BIN2DEC: value '-101' is not a valid binary number")},
      {"BIN2DEC", {txt("1 01")}, err(K::Num, "BIN2DEC: value '1 01' is not a valid binary number")},
      {"BIN2DEC", {err(K::Ref, "gone")}, err(K::Ref, "gone")},
      {"BIN2DEC", {arr({{txt("1"), txt("10")}})}, arr({{num(1), num(2)}})},
      {"HEX2DEC", {txt("ff")}, num(255)},
      {"HEX2DEC", {txt("FFFFFFFFFF")}, num(-1)},
      {"HEX2DEC", {txt("8000000000")}, num(-549755813888)},
      {"HEX2DEC", {txt("G1")}, err(K::Num, "HEX2DEC: value 'G1' is not a valid hexadecimal number")},
      {"OCT2DEC", {txt("7777777777")}, num(-1)},
      {"OCT2DEC", {txt("4000000000")}, num(-536870912)},
      {"OCT2DEC", {txt("8")}, err(K::Num, "OCT2DEC: value '8' is not a valid octal number")},
  });
}

TEST(BaseConversion, FromDecimal) {
  run_cases({
      {"DEC2BIN", {num(-1)}, txt("1111111111")},
      {"DEC2BIN", {num(-512)}, txt("1000000000")},
      {"DEC2BIN", {num(5.9)}, txt("101")},
      {"DEC2BIN", {num(-0.5)}, txt("0")},
      {"DEC2BIN", {txt("12")}, txt("1100")},
      {"DEC2BIN", {num(512)}, err(K::Num, "DEC2BIN: value 512 is out of range (-512 to 511)")},
      {"DEC2BIN", {num(5), num(8)}, txt("00000101")},
      {"DEC2BIN", {num(5), num(3)}, txt("101")},
      {"DEC2BIN", {num(5), num(3.9)}, txt("101")},
      {"DEC2BIN", {num(5), num(2)}, err(K::Num, "result '101' has 3 digits which exceeds places=2")},
      {"DEC2BIN", {num(5), num(11)}, err(K::Num, "places must be between 0 and 10, got 11")},
      {"DEC2BIN", {num(5), num(-1)}, err(K::Num, "places must be between 0 and 10, got -1")},
      {"DEC2BIN", {num(0), num(0)}, err(K::Num, "result '0' has 1 digits which exceeds places=0")},
      {"DEC2BIN", {num(-1), num(3)}, txt("1111111111")},
      {"DEC2BIN", {num(-1), txt("abc")}, err(K::Value)},
      {"DEC2BIN", {txt("abc")}, err(K::Value)},
      {"DEC2BIN", {err(K::Na, "m")}, err(K::Na, "m")},
      {"DEC2HEX", {num(255)}, txt("FF")},
      {"DEC2HEX", {num(-1)}, txt("FFFFFFFFFF")},
      {"DEC2HEX", {num(549755813888)}, err(K::Num, "DEC2HEX: value 549755813888 is out of range for hex conversion")},
      {"DEC2HEX", {num(1e300)},
       err(K::Num, "DEC2HEX: value 9223372036854775807 is out of range for hex conversion")},
      {"DEC2OCT", {num(-1)}, txt("7777777777")},
      {"DEC2OCT", {num(536870912)}, err(K::Num, "DEC2OCT: value 536870912 is out of range for octal conversion")},
  });
}

TEST(BaseConversion, BetweenBases) {
  run_cases({
      {"HEX2BIN", {txt("200")}, err(K::Num, "HEX2BIN: value 512 is out of range for binary conversion")},
      {"HEX2BIN", {txt("FFFFFFFE00")}, txt("1000000000")},
      {"HEX2BIN", {txt("f"), num(6)}, txt("001111")},
      {"HEX2OCT", {txt("FFE0000000")}, txt("4000000000")},  // -2^29, the lowest octal value
      {"HEX2OCT", {txt("FFD0000000")}, err(K::Num, "HEX2OCT: value -805306368 is out of range for octal conversion")},
      {"HEX2OCT", {txt("FFFFFFFFFF")}, txt("7777777777")},
      {"OCT2BIN", {txt("1000")}, err(K::Num, "OCT2BIN: value 512 is out of range for binary conversion")},
      {"OCT2BIN", {txt("17")}, txt("1111")},
      {"BIN2HEX", {txt("1111111111")}, txt("FFFFFFFFFF")},
      {"BIN2HEX", {txt("11111011"), num(4)}, txt("00FB")},
      {"BIN2OCT", {txt("1111111111")}, txt("7777777777")},
      {"OCT2HEX", {txt("7777777777")}, txt("FFFFFFFFFF")},
      {"OCT2HEX", {txt("9")}, err(K::Num, "OCT2HEX: value '9' is not a valid octal number")},
  });
}

TEST(Bits, Operations) {
  run_cases({
      {"BITAND", {num(12), num(10)}, num(8)},
      {"BITOR", {num(12), num(10)}, num(14)},
      {"BITXOR", {num(12), num(10)}, num(6)},
      {"BITAND", {num(281474976710655), num(1)}, num(1)},
      {"BITAND", {num(3.00000000001), num(1)}, num(1)},
      {"BITAND", {num(-1), num(5)}, err(K::Num, "BITAND: arguments must be non-negative integers <= 2^48-1, got -1 and 5")},
      {"BITOR", {num(281474976710656), num(1)},
       err(K::Num, "BITOR: arguments must be non-negative integers <= 2^48-1, got 281474976710656 and 1")},
      {"BITXOR", {num(-0.5), num(1)},
       err(K::Num, "BITXOR: arguments must be non-negative integers <= 2^48-1, got -0.5 and 1")},
      {"BITAND", {num(1.5), num(2)}, err(K::Num, "BITAND: arguments must be integers, got 1.5 and 2")},
      {"BITAND", {txt("x"), err(K::Na)}, err(K::Value)},
      {"BITLSHIFT", {num(1), num(4)}, num(16)},
      {"BITLSHIFT", {num(16), num(-4)}, num(1)},
      {"BITRSHIFT", {num(17), num(2)}, num(4)},
      {"BITRSHIFT", {num(1), num(-47)}, num(140737488355328)},
      {"BITLSHIFT", {num(1), num(48)}, err(K::Num, "BITLSHIFT: result 281474976710656 exceeds 48-bit range")},
      {"BITLSHIFT", {num(1), num(54)}, err(K::Num, "BITLSHIFT: shift_amount must be between -53 and 53, got 54")},
      {"BITRSHIFT", {num(1), num(-54.0000000000001)},
       err(K::Num, "BITRSHIFT: shift_amount must be between -53 and 53, got -54")},
      {"BITLSHIFT", {num(1), num(53.5)}, err(K::Num, "BITLSHIFT: arguments must be integers, got 1 and 53.5")},
      {"BITRSHIFT", {num(-1), num(1)},
       err(K::Num, "BITRSHIFT: number must be a non-negative integer <= 2^48-1, got -1")},
      {"BITRSHIFT", {num(0), num(3)}, num(0)},
  });
}

TEST(Bits, StepsAndErrorFunctions) {
  const double inf = std::numeric_limits<double>::infinity();
  run_cases({
      {"DELTA", {num(5)}, num(0)},
      {"DELTA", {num(0)}, num(1)},
      {"DELTA", {num(5), num(5)}, num(1)},
      {"DELTA", {num(1), num(1.0000000001)}, num(0)},
      {"DELTA", {txt("a")}, err(K::Value)},
      {"GESTEP", {num(0)}, num(1)},
      {"GESTEP", {num(-0.5)}, num(0)},
      {"GESTEP", {num(5), num(5)}, num(1)},
      {"ERF", {num(0)}, num(0)},
      {"ERF", {num(1e-17)}, num(0)},
      {"ERF", {num(1)}, num(0.8427007929497149), 1e-15},
      {"ERF", {num(0), num(1)}, num(0.8427007929497149), 1e-15},
      {"ERF", {num(1), num(0)}, num(-0.8427007929497149), 1e-15},
      {"ERF", {num(-inf)}, num(-1)},
      {"ERF", {err(K::Na, "m")}, err(K::Na, "m")},
      {"ERF", {num(std::nan(""))}, err(K::Num)},
      {"ERF.PRECISE", {num(1)}, num(0.8427007929497149), 1e-15},
      {"ERFC", {num(0)}, num(1)},
      {"ERFC", {num(1)}, num(0.15729920705028513), 1e-15},
      {"ERFC", {num(inf)}, num(0)},
      {"ERFC.PRECISE", {num(-inf)}, num(2)},
  });
}

}  // namespace
