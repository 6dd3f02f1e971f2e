// Awkward arguments over every distribution and test function: seeded random
// calls at every allowed arity must answer a Number or an error (or, where an
// array is broadcast, an array of those), never crash or throw.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

bool allowed(const CellValue& v) {
  if (v.is_number()) return std::isfinite(v.as_number());
  if (v.is_error()) return true;
  if (!v.is_array()) return false;
  for (const CellValue& e : v.as_array().data())
    if (!(e.is_error() || (e.is_number() && std::isfinite(e.as_number())))) return false;
  return true;
}

TEST(StatsSweep, AwkwardArgumentsNeverCrash) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<CellValue> pool = {
      num(0), num(-0.0), num(1), num(-1), num(0.5), num(2), num(3.5), num(40), num(1000.5), num(1e308),
      num(-1e308), num(5e-324), num(1e-300), num(inf), num(-inf), num(std::nan("")), num(9007199254740993.0),
      num(1e19), num(1e300), num(0.999999999999), num(1e-12), num(2e11), txt("abc"), txt(" 1.5 "),
      txt("2024-01-15"), txt(""), boolean(true), boolean(false), null(), err(K::Na, "m"), err(K::Div0),
      arr({{num(1), num(2), num(3)}}), arr({{num(0.5)}}), arr({{num(4), txt("x")}, {num(1e300), null()}}),
  };
  const char* names[] = {
      "NORM.DIST", "NORMDIST", "NORM.INV", "NORM.S.DIST", "NORMSDIST", "NORM.S.INV", "PHI", "GAUSS", "STANDARDIZE",
      "LOGNORM.DIST", "LOGNORMDIST", "LOGNORM.INV", "EXPON.DIST", "WEIBULL.DIST", "CONFIDENCE.NORM",
      "CONFIDENCE.T", "T.DIST", "T.DIST.2T", "T.DIST.RT", "TDIST", "T.INV", "T.INV.2T", "F.DIST", "F.DIST.RT",
      "F.INV", "F.INV.RT", "CHISQ.DIST", "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT", "GAMMA.DIST", "GAMMA.INV",
      "GAMMA", "GAMMALN", "BETA.DIST", "BETADIST", "BETA.INV", "BINOM.DIST", "BINOM.DIST.RANGE", "BINOM.INV",
      "NEGBINOM.DIST", "NEGBINOMDIST", "HYPGEOM.DIST", "HYPGEOMDIST", "POISSON.DIST", "F.TEST", "T.TEST",
      "Z.TEST", "CHISQ.TEST",
  };
  std::mt19937_64 rng(20261217);
  for (const char* name : names) {
    const auto* entry = functions::FunctionRegistry::instance().get(name);
    ASSERT_NE(entry, nullptr) << name;
    const std::size_t lo = entry->min_args(), hi = *entry->max_args();
    for (int i = 0; i < 400; ++i) {
      std::vector<CellValue> args(lo + rng() % (hi - lo + 1));
      for (CellValue& a : args) a = pool[rng() % pool.size()];
      const CellValue got = call(name, args);
      ASSERT_TRUE(allowed(got)) << name << " gave " << show(got);
    }
  }
}

TEST(StatsSweep, HugeShapesAnswerThroughAsymptoticForms) {
  // Shapes where the series of the incomplete functions stop converging.
  EXPECT_TRUE(is_near(call("BETA.INV", {num(0.5), num(1e300), num(1e300)}), 0.5, 1e-12));
  EXPECT_TRUE(is_near(call("F.INV", {num(0.5), num(1e300), num(1e300)}), 1, 1e-12));
  EXPECT_TRUE(is_near(call("F.DIST", {num(1), num(1e18), num(1e18), boolean(true)}), 0.5, 1e-8));
  // P(a, a) = ½ + 1/(3·√(2πa)) to order 1/a.
  EXPECT_TRUE(is_near(call("GAMMA.DIST", {num(1e12), num(1e12), num(1), boolean(true)}),
                      0.5 + 1 / (3 * std::sqrt(2 * 3.141592653589793 * 1e12)), 1e-14));
  EXPECT_TRUE(is_near(call("BINOM.INV", {num(1e12), num(0.5), num(0.5)}), 5e11, 1e-12));
}

}  // namespace
