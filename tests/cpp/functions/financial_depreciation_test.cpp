// Depreciation and euro conversion. Expected values are the published edge
// cases, worked by hand from the period-by-period definitions (the walks
// written out here), or closed forms of the declining balance.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"
#include "values/dates.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue date(int y, unsigned m, unsigned d) { return num(values::ymd_to_serial(y, m, d)); }

TEST(Depreciation, StraightLineAndDigits) {
  run_cases({
      {"SLN", {num(30000), num(7500), num(10)}, num(2250)},
      {"SLN", {num(30000), num(7500), num(0)}, err(K::Div0, "SLN: life must not be 0")},
      {"SLN", {num(30000), num(7500), num(-2)}, err(K::Num, "SLN: life must be > 0, got -2")},
      {"SYD", {num(30000), num(7500), num(10), num(1)}, num(22500.0 * 10 / 55)},
      {"SYD", {num(30000), num(7500), num(10), num(1.5)}, num(22500 * 9.5 / 55)},
      {"SYD", {num(30000), num(7500), num(0), num(1)}, err(K::Num, "SYD: life must be > 0, got 0")},
      {"SYD", {num(30000), num(7500), num(10), num(11)}, err(K::Num, "SYD: per must be in 1..10, got 11")},
  });
}

TEST(Depreciation, FixedDecliningBalance) {
  // Rate 1 - 0.1^(1/6) to three places is 0.319; the first year has 7 months.
  const double rate = 0.319;
  double total = 0, book = 1e6, d[8] = {};
  for (int w = 1; w <= 7; ++w) {
    d[w] = w == 1 ? 7 * 1e6 * rate / 12 : rate * book;
    if (w == 7) d[w] = 5 * d[w] / 12;
    total += d[w];
    book = 1e6 - total;
  }
  EXPECT_NEAR(d[1], 186083.333, 5e-4);
  EXPECT_NEAR(d[7], 15845.098, 5e-4);
  for (int w : {1, 2, 5, 7})
    EXPECT_TRUE(is_near(call("DB", {num(1e6), num(1e5), num(6), num(w), num(7)}), d[w])) << w;
  run_cases({
      {"DB", {num(1e6), num(1e5), num(6), num(2), num(6.5)}, call("DB", {num(1e6), num(1e5), num(6), num(2), num(7)})},
      {"DB", {num(1e6), num(1e5), num(6), num(1), num(13)}, err(K::Num, "DB: month must be 1..12, got 13")},
      {"DB", {num(1e6), num(0), num(6), num(1)}, num(1e6)},
      {"DB", {num(1200), num(0), num(6), num(1), num(7)}, num(700)},
      {"DB", {num(1200), num(0), num(6), num(2), num(7)}, num(500)},
      {"DB", {num(1200), num(0), num(6), num(2), null()}, num(0)},
      {"DB", {num(-1), num(0), num(6), num(2)}, err(K::Num, "DB: cost and salvage must be >= 0 (cost=-1, salvage=0)")},
      {"DB", {num(100), num(10), num(0), num(2)}, err(K::Div0, "DB: life must not be 0")},
      {"DB", {num(100), num(10), num(5), num(7)}, err(K::Num, "DB: invalid life/period (life=5, period=7)")},
      {"DB", {num(100), num(10), num(5), num(0.5)}, err(K::Num, "DB: invalid life/period (life=5, period=0.5)")},
      {"DB", {num(100), num(10), num(5), num(std::nan(""))}, err(K::Num, "DB: period out of range for given life")},
  });
  // Far past the walk: with rate 1 the cost is gone after the second period.
  EXPECT_TRUE(is_number(call("DB", {num(1200), num(0), num(3e6), num(2e6), num(6)}), 0));
}

TEST(Depreciation, DoubleDecliningBalance) {
  double value = 2400, d10 = 0;
  for (int k = 1; k <= 10; ++k) {
    const double d = std::max(std::min(0.2 * value, value - 300), 0.0);
    value -= d;
    d10 = d;
  }
  run_cases({
      {"DDB", {num(2400), num(300), num(10), num(1)}, num(480)},
      {"DDB", {num(2400), num(300), num(10), num(10)}, num(d10)},
      {"DDB", {num(2400), num(300), num(10), num(2.7)}, num(384)},
      {"DDB", {num(2400), num(300), num(10), num(1), num(1.5)}, num(360)},
      {"DDB", {num(2400), num(300), num(10), num(1), null()}, num(480)},
      {"DDB", {num(2400), num(-3), num(10), num(1)}, err(K::Num, "DDB: cost and salvage must be >= 0 (cost=2400, salvage=-3)")},
      {"DDB", {num(2400), num(300), num(0), num(1)}, err(K::Div0, "DDB: life must not be 0")},
      {"DDB", {num(2400), num(300), num(10), num(11)}, err(K::Num, "DDB: invalid life/period (life=10, period=11)")},
      {"DDB", {num(2400), num(300), num(10), num(1), num(0)}, err(K::Num, "DDB: factor must be > 0, got 0")},
  });
  EXPECT_NEAR(d10, 22.1225, 5e-5);
  // Past the walk: (1 - r)^(p - 1) of the cost, times r.
  const double life = 4e6, r = 2 / life;
  EXPECT_TRUE(is_near(call("DDB", {num(1e6), num(0), num(life), num(2e6)}), 1e6 * std::pow(1 - r, 2e6 - 1) * r, 1e-9));
}

TEST(Depreciation, VariableDecliningBalance) {
  // A life past 2^53 periods, where one more period no longer changes a double:
  // the search for the switch to straight line still ends.
  const CellValue huge = call("VDB", {num(1e5), num(1e-300), num(1.8e19), num(12.7), num(1.8e19)});
  ASSERT_TRUE(huge.is_number()) << show(huge);
  EXPECT_GE(huge.as_number(), 0);
  EXPECT_LE(huge.as_number(), 1e5);
  EXPECT_TRUE(is_near(call("VDB", {num(2400), num(0), num(10), num(0), num(10)}), 2400));
  EXPECT_TRUE(is_near(call("VDB", {num(2400), num(0), num(10), num(0), num(10), num(2), boolean(true)}),
                      2400 * (1 - std::pow(0.8, 10))));
  EXPECT_NEAR(call("VDB", {num(2400), num(0), num(10), num(0), num(10), num(2), boolean(true)}).as_number(), 2142.302,
              5e-4);
  run_cases({
      {"VDB", {num(2400), num(300), num(10), num(0), num(0.875)}, num(0)},
      {"VDB", {num(2400), num(300), num(10), num(0.5), num(2.5)}, num(864)},
      {"VDB", {num(2400), num(300), num(10), num(0), num(2)}, num(864)},
      {"VDB", {num(2400), num(300), num(10), num(0), num(2), null(), txt("yes")}, num(864)},
      {"VDB", {num(2400), num(300), num(10), num(0), num(2), num(2), err(K::Ref, "m")}, err(K::Ref)},
      {"VDB", {num(2400), num(300), num(0), num(0), num(2)}, err(K::Num, "VDB: life must be > 0, got 0")},
      {"VDB", {num(2400), num(300), num(10), num(3), num(2)},
       err(K::Num, "VDB: invalid period range (start=3, end=2, life=10)")},
      {"VDB", {num(2400), num(300), num(10), num(0), num(2), num(-1)}, err(K::Num, "VDB: factor must be > 0, got -1")},
  });
  // Past the walk without switching: the value lost between the two bounds.
  const double life = 4e6, r = 2 / life;
  EXPECT_TRUE(is_near(call("VDB", {num(1e6), num(0), num(life), num(1e6), num(3e6), num(2), boolean(true)}),
                      1e6 * (std::pow(1 - r, 1e6) - std::pow(1 - r, 3e6)), 1e-9));
  // With the switch, the whole depreciable amount over the whole life.
  EXPECT_TRUE(is_near(call("VDB", {num(1e6), num(0), num(3e6), num(0), num(3e6)}), 1e6, 1e-9));
  // Past the walk with the switch: the period-by-period walk written out here.
  for (double factor : {2.0, 1.5, 40.0}) {
    const double cost = 1e6, salvage = 1e4, life = 2e6, start = 3e5, end = 1.5e6, rate = factor / life;
    double value = cost, sum = 0;
    for (double k = 0; k < end; ++k) {
      const double straight = (value - salvage) / (life - k);
      const double d = value <= salvage ? 0 : std::max(std::min(std::max(rate * value, straight), value - salvage), 0.0);
      if (k >= start) sum += d;
      value -= d;
    }
    EXPECT_TRUE(is_near(call("VDB", {num(cost), num(salvage), num(life), num(start), num(end), num(factor)}), sum, 1e-8))
        << factor;
  }
}

TEST(Depreciation, FrenchAccounting) {
  const CellValue bought = date(2008, 8, 19), first = date(2008, 12, 31);
  run_cases({
      {"AMORLINC", {num(2400), bought, first, num(300), num(1), num(0.15), num(1)}, num(360)},
      {"AMORLINC", {num(2400), bought, first, num(300), num(0), num(0.15), num(1)}, num(360.0 * 134 / 366)},
      // 131.8 + 5 * 360 leaves 168.2 of the 2100 after period 5, nothing after 6.
      {"AMORLINC", {num(2400), bought, first, num(300), num(6), num(0.15), num(1)},
       num(2100 - 360.0 * 134 / 366 - 5 * 360)},
      {"AMORLINC", {num(2400), bought, first, num(300), num(7), num(0.15), num(1)}, num(0)},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(0), num(0.15), num(1)}, num(0.3 * 2400 * 134 / 366)},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(1), num(0.15), num(1)},
       num(0.3 * (2400 - 0.3 * 2400 * 134 / 366))},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(0), num(0.2), num(1)}, num(0.4 * 2400 * 134 / 366)},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(0), num(0.25), num(1)}, num(0.375 * 2400 * 134 / 366)},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(0), num(0.5), num(1)}, num(0.5 * 2400 * 134 / 366)},
      {"AMORLINC", {num(100), bought, first, num(300), num(1), num(0.15)},
       err(K::Num, "AMORLINC: invalid cost/salvage (cost=100, salvage=300)")},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(1), num(0)}, err(K::Num, "AMORDEGRC: rate must be > 0, got 0")},
      {"AMORDEGRC", {num(2400), bought, first, num(300), num(-1), num(0.1)},
       err(K::Num, "AMORDEGRC: period must be >= 0, got -1")},
      {"AMORLINC", {num(2400), bought, first, num(300), num(1), num(0.1), num(5)},
       err(K::Num, "AMORLINC: basis must be 0..4, got 5")},
  });
  EXPECT_NEAR(call("AMORDEGRC", {num(2400), bought, first, num(300), num(1), num(0.15), num(1)}).as_number(), 640.918,
              5e-4);
}

TEST(Euro, Conversion) {
  run_cases({
      {"EUROCONVERT", {num(1), txt("DEM"), txt("EUR")}, num(0.51)},
      {"EUROCONVERT", {num(1), txt("dem"), txt("eur")}, num(0.51)},
      {"EUROCONVERT", {num(100), txt("FRF"), txt("DEM")}, num(29.82)},
      {"EUROCONVERT", {num(100), txt("FRF"), txt("DEM"), boolean(true)}, num(100 / 6.55957 * 1.95583)},
      {"EUROCONVERT", {num(100), txt("FRF"), txt("DEM"), num(2)}, num(100 / 6.55957 * 1.95583)},
      {"EUROCONVERT", {num(100), txt("FRF"), txt("DEM"), num(0)}, num(29.82)},
      {"EUROCONVERT", {num(1.23456), txt("FRF"), txt("frf")}, num(1.23456)},
      {"EUROCONVERT", {num(1000), txt("ITL"), txt("EUR")}, num(0.52)},
      {"EUROCONVERT", {num(1), txt("EUR"), txt("ITL")}, num(1936)},
      // Precision 15.9 counts as 15: 15.24490172... euros, 29.8164... marks.
      {"EUROCONVERT", {num(100), txt("FRF"), txt("DEM"), boolean(false), num(15.9)}, num(29.82)},
      {"EUROCONVERT", {num(100), txt("FRF"), txt("DEM"), boolean(false), num(0)}, num(29.34)},
      {"EUROCONVERT", {num(1), txt("DEM"), txt("EUR"), boolean(false), num(16)},
       err(K::Num, "EUROCONVERT: precision must be 0..15, got 16")},
      {"EUROCONVERT", {num(1), txt("DEM"), txt("EUR"), boolean(false), num(-0.5)},
       err(K::Num, "EUROCONVERT: precision must be 0..15, got -1")},
      {"EUROCONVERT", {num(1), txt(" DEM"), txt("EUR")}, err(K::Value, "EUROCONVERT: unknown source currency ' DEM'")},
      {"EUROCONVERT", {num(1), txt("DEM"), txt("usd")}, err(K::Value, "EUROCONVERT: unknown target currency 'USD'")},
      {"EUROCONVERT", {num(1), num(5), txt("EUR")}, err(K::Value, "EUROCONVERT: source_currency must be text")},
      {"EUROCONVERT", {num(1), txt("DEM"), null()}, err(K::Value, "EUROCONVERT: target_currency must be text")},
      {"EUROCONVERT", {num(1), err(K::Na, "m"), txt("EUR")}, err(K::Na)},
      {"EUROCONVERT", {err(K::Ref, "gone"), txt("DEM"), txt("EUR")}, err(K::Ref, "gone")},
      {"EUROCONVERT", {num(1), txt("DEM"), txt("EUR"), err(K::Div0, "m")}, err(K::Div0)},
      {"EUROCONVERT", {num(0), txt("DEM"), txt("EUR")}, num(0)},
      {"EUROCONVERT", {num(1), txt("DEM"), txt("EUR"), boolean(false), txt("inf")}, err(K::Value)},
      {"EUROCONVERT", {num(1), txt("DEM"), txt("EUR"), boolean(false), null()}, num(1)},  // precision 0: 1 euro
  });
}

}  // namespace
