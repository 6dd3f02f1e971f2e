// Complex numbers, Bessel functions and CONVERT. Expected values are the
// published edge cases, tabulated Bessel values (Abramowitz and Stegun,
// tables 9.1 and 9.8) and unit factors multiplied out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "functions/internal/engineering.h"
#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;
using functions::internal::parse_complex_text;

std::string parsed(const char* text) {
  auto z = parse_complex_text(text);
  if (!z) return "none";
  return show(num(z->re)) + "," + show(num(z->im)) + "," + z->suffix;
}

TEST(Complex, ParseText) {
  EXPECT_EQ(parsed("3+4i"), "3,4,i");
  EXPECT_EQ(parsed("3-4j"), "3,-4,j");
  EXPECT_EQ(parsed("-3.5e2-1.5e-3i"), "-350,-0.0015,i");
  EXPECT_EQ(parsed("1e5+2i"), "100000,2,i");
  EXPECT_EQ(parsed("1e-5i"), "0,1.0000000000000001e-05,i");
  EXPECT_EQ(parsed("i"), "0,1,i");
  EXPECT_EQ(parsed("-j"), "0,-1,j");
  EXPECT_EQ(parsed("+i"), "0,1,i");
  EXPECT_EQ(parsed("3+i"), "3,1,i");
  EXPECT_EQ(parsed("  3+4i "), "3,4,i");
  EXPECT_EQ(parsed("5"), "5,0,i");
  for (const char* bad : {"3 + 4i", "4i+3", "3+4I", "1-2-3i", "+", "", "x", "ij"}) EXPECT_EQ(parsed(bad), "none") << bad;
}

TEST(Complex, BuildAndTakeApart) {
  run_cases({
      {"COMPLEX", {num(3), num(4)}, txt("3+4i")},
      {"COMPLEX", {num(3), num(-4), txt("j")}, txt("3-4j")},
      {"COMPLEX", {num(0), num(1)}, txt("i")},
      {"COMPLEX", {num(0), num(-1)}, txt("-i")},
      {"COMPLEX", {num(3), num(1)}, txt("3+i")},
      {"COMPLEX", {num(3), num(0)}, txt("3")},
      {"COMPLEX", {num(0), num(0)}, txt("0")},
      {"COMPLEX", {num(1.5), num(2.25)}, txt("1.5+2.25i")},
      {"COMPLEX", {num(1.5e20), num(1e-7)}, txt("150000000000000000000+0.0000001i")},
      {"COMPLEX", {num(1), num(1), txt("I")}, err(K::Value, "COMPLEX: suffix must be 'i' or 'j', got 'I'")},
      {"COMPLEX", {num(1), num(1), txt("")}, err(K::Value, "COMPLEX: suffix must be 'i' or 'j', got ''")},
      {"COMPLEX", {num(1), num(1), null()}, err(K::Value, "COMPLEX: suffix must be 'i' or 'j', got ''")},
      {"COMPLEX", {txt("x"), num(1)}, err(K::Value)},
      {"IMABS", {txt("3+4i")}, num(5)},
      {"IMREAL", {txt("i")}, num(0)},
      {"IMAGINARY", {num(5)}, num(0)},
      {"IMAGINARY", {txt("2-3.5j")}, num(-3.5)},
      {"IMARGUMENT", {txt("i")}, num(std::numbers::pi / 2)},
      {"IMARGUMENT", {num(0)}, err(K::Div0, "IMARGUMENT: argument of zero is undefined")},
      {"IMREAL", {txt("abc")}, err(K::Num, "IMREAL: argument is not a valid complex number")},
      {"IMREAL", {err(K::Ref, "gone")}, err(K::Ref, "gone")},
      {"IMCONJUGATE", {txt("3+4j")}, txt("3-4j")},
  });
}

TEST(Complex, Arithmetic) {
  run_cases({
      {"IMSUM", {txt("3+4i"), txt("1-2i")}, txt("4+2i")},
      {"IMSUM", {num(3), txt("4j")}, txt("3+4j")},
      {"IMSUM", {txt("3+4i"), txt("2j")}, err(K::Value, "IMSUM: mismatched imaginary suffixes ('i' vs 'j')")},
      {"IMSUM", {txt("2j"), txt("3+4i")}, err(K::Value, "IMSUM: mismatched imaginary suffixes ('i' vs 'j')")},
      {"IMSUM", {txt("3+4i"), txt("0j")}, err(K::Value, "IMSUM: mismatched imaginary suffixes ('i' vs 'j')")},
      {"IMSUM", {txt("1"), txt("x")}, err(K::Num, "IMSUM: argument 2 is not a valid complex number")},
      {"IMSUM", {arr({{txt("1"), txt("2")}})}, err(K::Value)},
      {"IMSUB", {txt("3+4i"), txt("0j")}, txt("3+4i")},
      {"IMSUB", {txt("3"), txt("1+2j")}, txt("2-2j")},
      {"IMSUB", {txt("x"), err(K::Na, "m")}, err(K::Na, "m")},
      {"IMSUB", {txt("x"), txt("1")}, err(K::Num, "IMSUB: first argument is not a valid complex number")},
      {"IMSUB", {txt("1"), txt("x")}, err(K::Num, "IMSUB: second argument is not a valid complex number")},
      {"IMPRODUCT", {txt("1+2i"), txt("3-i")}, txt("5+5i")},
      {"IMPRODUCT", {txt("2j"), txt("3+4i")}, err(K::Value, "IMPRODUCT: mismatched imaginary suffixes ('i' vs 'j')")},
      {"IMPRODUCT", {txt("x")}, err(K::Num, "IMPRODUCT: argument 1 is not a valid complex number")},
      {"IMDIV", {txt("-238+240i"), txt("10+24i")}, txt("5+12i")},
      {"IMDIV", {txt("1+i"), num(0)}, err(K::Num, "IMDIV: division by zero")},
      {"IMDIV", {txt("1+2i"), txt("3+4j")}, err(K::Value, "IMDIV: mismatched imaginary suffixes ('i' vs 'j')")},
      {"IMDIV", {txt("x"), txt("1")}, err(K::Num, "IMDIV: numerator is not a valid complex number")},
      {"IMDIV", {txt("1"), txt("x")}, err(K::Num, "IMDIV: denominator is not a valid complex number")},
      {"IMPOWER", {txt("i"), num(2)}, txt("-1")},
      {"IMPOWER", {txt("2i"), num(2)}, txt("-4")},
      {"IMPOWER", {num(0), num(0)}, err(K::Num, "IMPOWER: cannot raise zero to a negative or zero power")},
      {"IMPOWER", {num(0), num(-1)}, err(K::Num, "IMPOWER: cannot raise zero to a negative or zero power")},
      {"IMPOWER", {num(0), num(2)}, txt("0")},
      {"IMPOWER", {txt("x"), txt("y")}, err(K::Num, "IMPOWER: first argument is not a valid complex number")},
      {"IMSQRT", {txt("-4")}, txt("2i")},
      {"IMSQRT", {txt("3+4j")}, txt("2+j")},
  });
}

TEST(Complex, Transcendental) {
  const CellValue minus_one = call("IMEXP", {call("COMPLEX", {num(0), num(std::numbers::pi)})});
  EXPECT_EQ(show(minus_one), "\"-1\"");
  // e^(1+i) = e·cos 1 + e·sin 1 i.
  auto z = parse_complex_text(call("IMEXP", {txt("1+i")}).text_view());
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->re, std::exp(1) * std::cos(1), 1e-15);
  EXPECT_NEAR(z->im, std::exp(1) * std::sin(1), 1e-15);
  // ln(-1) = πi; log10 and log2 scale both parts.
  z = parse_complex_text(call("IMLN", {txt("-1")}).text_view());
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->im, std::numbers::pi, 1e-15);
  z = parse_complex_text(call("IMLOG2", {txt("8")}).text_view());
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->re, 3, 1e-15);
  // sin(iy) = i sinh y; cos(iy) = cosh y; tan z · cot z = 1.
  z = parse_complex_text(call("IMSIN", {txt("2j")}).text_view());
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->im, std::sinh(2), 1e-14);
  EXPECT_EQ(z->suffix, 'j');
  z = parse_complex_text(call("IMCOS", {txt("2i")}).text_view());
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->re, std::cosh(2), 1e-14);
  const CellValue t = call("IMTAN", {txt("1+2i")});
  const CellValue product = call("IMPRODUCT", {t, call("IMCOT", {txt("1+2i")})});
  z = parse_complex_text(product.text_view());
  ASSERT_TRUE(z);
  EXPECT_NEAR(z->re, 1, 1e-14);
  EXPECT_NEAR(z->im, 0, 1e-14);
  // sec z · cos z = 1 and so on for the other reciprocals.
  for (auto [rec, base] : {std::pair{"IMSEC", "IMCOS"}, {"IMCSC", "IMSIN"}, {"IMSECH", "IMCOSH"}, {"IMCSCH", "IMSINH"}}) {
    z = parse_complex_text(call("IMPRODUCT", {call(rec, {txt("0.5-0.3i")}), call(base, {txt("0.5-0.3i")})}).text_view());
    ASSERT_TRUE(z) << rec;
    EXPECT_NEAR(z->re, 1, 1e-14) << rec;
  }
  run_cases({
      {"IMLN", {num(0)}, err(K::Num, "IMLN: logarithm of zero is undefined")},
      {"IMLOG10", {num(0)}, err(K::Num, "IMLOG10: logarithm of zero is undefined")},
      {"IMLOG2", {txt("0i")}, err(K::Num, "IMLOG2: logarithm of zero is undefined")},
      {"IMLOG10", {num(100)}, txt("2")},
      {"IMCOT", {num(0)}, err(K::Num, "IMCOT: division by zero (sin(z) = 0)")},
      {"IMCSC", {num(0)}, err(K::Num, "IMCSC: division by zero (sin(z) = 0)")},
      {"IMCSCH", {num(0)}, err(K::Num, "IMCSCH: division by zero (sinh(z) = 0)")},
      {"IMSINH", {num(0)}, txt("0")},
      {"IMCOSH", {num(0)}, txt("1")},
      {"IMSEC", {num(0)}, txt("1")},
      {"IMSECH", {num(0)}, txt("1")},
      {"IMTAN", {num(0)}, txt("0")},
      {"IMCOS", {txt("x")}, err(K::Num, "IMCOS: argument is not a valid complex number")},
  });
}

TEST(Bessel, TabulatedValues) {
  run_cases({
      {"BESSELJ", {num(0), num(0)}, num(1)},
      {"BESSELI", {num(0), num(0)}, num(1)},
      {"BESSELJ", {num(0), num(1)}, num(0)},
      {"BESSELI", {num(0), num(3)}, num(0)},
      {"BESSELJ", {num(1e-10), num(100)}, num(0)},
      {"BESSELJ", {num(1), num(0)}, num(0.7651976865579666), 1e-12},
      {"BESSELJ", {num(1.9), num(2)}, num(0.32992572769238715), 1e-12},  // the series summed to 40 terms
      {"BESSELI", {num(1.5), num(1)}, num(0.9816664285779076), 1e-12},
      {"BESSELK", {num(1.5), num(1)}, num(0.2773878004568438), 1e-6},
      {"BESSELK", {num(3), num(0)}, num(0.0347395043862793), 1e-6},
      {"BESSELY", {num(2.5), num(1)}, num(0.1459181380), 1e-6},
      {"BESSELY", {num(5), num(0)}, num(-0.30851762), 1e-6},
      {"BESSELY", {num(10), num(1)}, num(0.24901542), 1e-6},
      {"BESSELY", {num(1), num(0)}, num(0.0882569642), 1e-8},
  });
  for (double x : {0.7, 2.3}) {
    EXPECT_TRUE(is_near(call("BESSELJ", {num(-x), num(3)}), -call("BESSELJ", {num(x), num(3)}).as_number()));
    EXPECT_TRUE(is_near(call("BESSELJ", {num(-x), num(2)}), call("BESSELJ", {num(x), num(2)}).as_number()));
    EXPECT_TRUE(is_near(call("BESSELI", {num(-x), num(3)}), -call("BESSELI", {num(x), num(3)}).as_number()));
  }
  // Second kind at higher orders: the upward recurrence from orders 0 and 1.
  const double y0 = call("BESSELY", {num(1), num(0)}).as_number(), y1 = call("BESSELY", {num(1), num(1)}).as_number();
  EXPECT_TRUE(is_near(call("BESSELY", {num(1), num(2)}), 2 * y1 - y0));
  const double k0 = call("BESSELK", {num(1), num(0)}).as_number(), k1 = call("BESSELK", {num(1), num(1)}).as_number();
  EXPECT_TRUE(is_near(call("BESSELK", {num(1), num(2)}), k0 + 2 * k1));
}

TEST(Bessel, Checks) {
  run_cases({
      {"BESSELJ", {num(1), num(2.5)}, err(K::Num, "BESSELJ: order must be a non-negative integer <= 200, got 2.5")},
      {"BESSELI", {num(1), num(201)}, err(K::Num, "BESSELI: order must be a non-negative integer <= 200, got 201")},
      {"BESSELJ", {num(1), num(-1)}, err(K::Num, "BESSELJ: order must be a non-negative integer <= 200, got -1")},
      {"BESSELJ", {num(1), num(1.9999999999)},
       err(K::Num, "BESSELJ: order must be a non-negative integer <= 200, got 1.9999999999")},
      {"BESSELJ", {num(1), num(2.00000000001)}, call("BESSELJ", {num(1), num(2)})},
      {"BESSELK", {num(0), num(1)}, err(K::Num, "BESSELK: x must be positive, got 0")},
      {"BESSELY", {num(-1), num(0)}, err(K::Num, "BESSELY: x must be positive, got -1")},
      {"BESSELK", {num(-1), num(2.5)}, err(K::Num, "BESSELK: x must be positive, got -1")},
      {"BESSELY", {num(1), num(std::nan(""))},
       err(K::Num, "BESSELY: order must be a non-negative integer <= 200, got NaN")},
      {"BESSELJ", {txt("x"), err(K::Na)}, err(K::Value)},
      {"BESSELJ", {err(K::Na, "m"), num(1)}, err(K::Na, "m")},
      {"BESSELK", {num(1e-300), num(200)}, err(K::Num)},
  });
}

TEST(Convert, Units) {
  run_cases({
      {"CONVERT", {num(1), txt("lbm"), txt("kg")}, num(0.45359237)},
      {"CONVERT", {num(1), txt("mi"), txt("km")}, num(1.609344)},
      {"CONVERT", {num(1), txt("ft"), txt("m")}, num(0.3048)},
      {"CONVERT", {num(1), txt("kibyte"), txt("bit")}, num(8192)},
      {"CONVERT", {num(1), txt("Ebyte"), txt("byte")}, num(1e18)},
      {"CONVERT", {num(1), txt("dam"), txt("m")}, num(10)},
      {"CONVERT", {num(1), txt("mm"), txt("m")}, num(0.001)},
      {"CONVERT", {num(1), txt("kPa"), txt("Pa")}, num(1000)},
      {"CONVERT", {num(1), txt("ebyte"), txt("bit")}, num(80)},
      {"CONVERT", {num(1), txt("e"), txt("J")}, num(1e-7)},
      {"CONVERT", {num(1), txt("pt"), txt("l")}, num(0.000473176473 / 0.001), 1e-15},
      {"CONVERT", {num(1), txt("ha"), txt("m2")}, num(10000)},
      {"CONVERT", {num(2), txt("hr"), txt("mn")}, num(120)},
      {"CONVERT", {num(0), txt("m"), txt("ft")}, num(0)},
      {"CONVERT", {num(68), txt("F"), txt("C")}, num(20)},
      {"CONVERT", {num(0), txt("C"), txt("K")}, num(273.15)},
      {"CONVERT", {num(100), txt("cel"), txt("fah")}, num(212)},
      {"CONVERT", {num(0), txt("C"), txt("Rank")}, num(491.67)},
      {"CONVERT", {num(80), txt("Reau"), txt("C")}, num(100)},
      {"CONVERT", {num(1), txt("m"), txt("sec")},
       err(K::Na, "CONVERT: cannot convert from 'm' (distance) to 'sec' (time)")},
      {"CONVERT", {num(1), txt("C"), txt("m")},
       err(K::Na, "CONVERT: cannot convert from 'C' (temperature) to 'm' (distance)")},
      {"CONVERT", {num(1), txt("M"), txt("m")}, err(K::Na, "CONVERT: unrecognized unit 'M'")},
      {"CONVERT", {num(1), txt("ms"), txt("sec")}, err(K::Na, "CONVERT: unrecognized unit 'ms'")},
      {"CONVERT", {num(1), txt("kC"), txt("K")}, err(K::Na, "CONVERT: unrecognized unit 'kC'")},
      {"CONVERT", {num(1), txt(" m"), txt("ft")}, err(K::Na, "CONVERT: unrecognized unit ' m'")},
      {"CONVERT", {num(1), txt("kibyte"), txt("kim")}, err(K::Na, "CONVERT: unrecognized unit 'kim'")},
      {"CONVERT", {num(1), txt("kmm"), txt("m")}, err(K::Na, "CONVERT: unrecognized unit 'kmm'")},
      {"CONVERT", {txt("abc"), txt("m"), txt("ft")}, err(K::Value)},
      {"CONVERT", {num(1), err(K::Ref, "gone"), txt("ft")}, err(K::Ref, "gone")},
      {"CONVERT", {num(1e308), txt("ly"), txt("ang")}, err(K::Num)},
  });
}

}  // namespace
