// Random numbers: ranges, shapes and the published error messages. Values are
// random, so only their bounds and kinds are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

TEST(Random, RandAndRandbetween) {
  std::set<double> seen;
  for (int i = 0; i < 100; ++i) {
    CellValue r = call("RAND", {});
    ASSERT_TRUE(r.is_number());
    EXPECT_GE(r.as_number(), 0);
    EXPECT_LT(r.as_number(), 1);
    seen.insert(r.as_number());
  }
  EXPECT_GT(seen.size(), 90u);
  EXPECT_TRUE(is_number(call("RANDBETWEEN", {num(5), num(5)}), 5));
  for (int i = 0; i < 50; ++i) {
    CellValue r = call("RANDBETWEEN", {num(1.2), num(3.8)});
    ASSERT_TRUE(r.is_number());
    EXPECT_TRUE(r.as_number() == 2 || r.as_number() == 3) << r.as_number();
  }
  run_cases({
      {"RANDBETWEEN", {num(1.5), num(1.7)}, err(K::Num, "RANDBETWEEN: bottom (2) must be <= top (1)")},
      {"RANDBETWEEN", {arr({{num(1), num(2)}}), num(5)}, err(K::Value)},
      {"RANDBETWEEN", {err(K::Na, "m"), txt("x")}, err(K::Na, "m")},
  });
}

TEST(Random, RandarrayShapesAndErrors) {
  CellValue one = call("RANDARRAY", {});
  ASSERT_TRUE(one.is_number());
  EXPECT_LT(one.as_number(), 1);
  CellValue r = call("RANDARRAY", {num(2), num(3)});
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.as_array().rows(), 2u);
  EXPECT_EQ(r.as_array().cols(), 3u);
  r = call("RANDARRAY", {num(2.9), num(1.5)});
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.as_array().rows(), 2u);
  EXPECT_EQ(r.as_array().cols(), 1u);
  r = call("RANDARRAY", {num(1000), num(2000)});
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.as_array().size(), 2'000'000u);
  r = call("RANDARRAY", {num(3), num(1), num(1), num(6), num(1)});
  ASSERT_TRUE(r.is_array());
  for (const CellValue& v : r.as_array().data()) {
    ASSERT_TRUE(v.is_number());
    EXPECT_EQ(v.as_number(), std::floor(v.as_number()));
    EXPECT_GE(v.as_number(), 1);
    EXPECT_LE(v.as_number(), 6);
  }
  r = call("RANDARRAY", {num(4), num(4), num(-3), num(-2.5)});
  for (const CellValue& v : r.as_array().data()) {
    EXPECT_GE(v.as_number(), -3);
    EXPECT_LT(v.as_number(), -2.5);
  }
  CellValue none = err(K::Value, "RANDARRAY: no integers between 0.2 and 0.8");
  run_cases({
      {"RANDARRAY", {num(0)}, err(K::Value, "RANDARRAY: rows (0) and cols (1) must be >= 1")},
      {"RANDARRAY", {null(), null(), num(1), num(10)}, err(K::Value, "RANDARRAY: rows (0) and cols (0) must be >= 1")},
      {"RANDARRAY", {num(2000), num(1001)}, err(K::Calc, "RANDARRAY: dimensions 2000x1001 too large")},
      {"RANDARRAY", {num(1048577)}, err(K::Calc, "RANDARRAY: dimensions 1048577x1 too large")},
      {"RANDARRAY", {num(1), num(16385)}, err(K::Calc, "RANDARRAY: dimensions 1x16385 too large")},
      {"RANDARRAY", {num(2), num(2), num(5), num(1)}, err(K::Value, "RANDARRAY: min (5) must be <= max (1)")},
      {"RANDARRAY", {num(2), num(2), num(0.2), num(0.8), boolean(true)}, arr({{none, none}, {none, none}})},
      {"RANDARRAY", {num(1), num(1), num(3), num(3), boolean(true)}, num(3)},
      // Equal bounds give that value; an unbounded span gives #NUM!.
      {"RANDARRAY", {num(1), num(2), num(4), num(4)}, arr({{num(4), num(4)}})},
      {"RANDARRAY", {num(1), num(1), num(-1e308), num(1e308)},
       err(K::Num, "RANDARRAY: span between min (-1" + std::string(308, '0') + ") and max (1" +
                       std::string(308, '0') + ") is not finite")},
      {"RANDARRAY", {num(1), txt("x"), err(K::Ref, "r")}, err(K::Ref, "r")},
      {"RANDARRAY", {arr({{num(1)}})}, err(K::Value)},
  });
}

}  // namespace
