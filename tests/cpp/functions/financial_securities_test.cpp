// Coupon schedules, bonds, discount securities and Treasury bills. Expected
// values are the published edge cases (calendar dates worked by hand), plain
// closed forms computed here, and yields checked by substituting them back
// into PRICE.
#include <gtest/gtest.h>

#include <cmath>

#include "functions/internal/financial.h"
#include "support.h"
#include "values/dates.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

CellValue date(int y, unsigned m, unsigned d) { return num(values::ymd_to_serial(y, m, d)); }
double serial(int y, unsigned m, unsigned d) { return values::ymd_to_serial(y, m, d); }

TEST(CouponSchedule, MonthEndDrift) {
  using functions::internal::add_months_clamped;
  EXPECT_EQ(add_months_clamped(serial(2024, 8, 31), -6), serial(2024, 2, 29));
  EXPECT_EQ(add_months_clamped(serial(2024, 2, 29), -6), serial(2023, 8, 29));
  EXPECT_EQ(add_months_clamped(serial(2024, 1, 31), 13), serial(2025, 2, 28));
  EXPECT_EQ(add_months_clamped(serial(2024, 1, 15), -13), serial(2022, 12, 15));
  const CellValue s = date(2022, 9, 1), m = date(2024, 8, 31);
  run_cases({
      {"COUPPCD", {s, m, num(2)}, date(2022, 8, 28)},
      {"COUPNCD", {s, m, num(2)}, date(2023, 2, 28)},
      {"COUPNUM", {s, m, num(2)}, num(4)},
  });
}

TEST(CouponSchedule, PeriodDays) {
  // Quarterly to 31 March 2024 from 15 October 2023: the walk passes
  // 31 December and stops at 30 September; NCD keeps day 30.
  const CellValue s = date(2023, 10, 15), m = date(2024, 3, 31);
  run_cases({
      {"COUPPCD", {s, m, num(4), num(1)}, num(45199)},
      {"COUPNCD", {s, m, num(4), num(1)}, num(45290)},
      {"COUPNUM", {s, m, num(4), num(1)}, num(2)},
      {"COUPDAYS", {s, m, num(4), num(1)}, num(91)},
      {"COUPDAYBS", {s, m, num(4), num(1)}, num(15)},
      {"COUPDAYSNC", {s, m, num(4), num(1)}, num(76)},
      {"COUPDAYS", {s, m, num(4), num(3)}, num(365.0 / 4)},
      {"COUPDAYS", {s, m, num(4)}, num(90)},
  });
  const CellValue s2 = date(2024, 1, 15);
  run_cases({
      {"COUPPCD", {s2, m, num(4), num(0)}, date(2023, 12, 31)},
      {"COUPDAYBS", {s2, m, num(4), num(0)}, num(15)},
      {"COUPDAYSNC", {s2, m, num(4), num(0)}, num(76)},
      {"COUPDAYS", {s2, m, num(4), num(0)}, num(90)},
  });
  // Settlement on a coupon date is its own previous coupon date.
  const CellValue s3 = date(2024, 12, 15), m3 = date(2025, 6, 15);
  run_cases({
      {"COUPPCD", {s3, m3, num(2), num(1)}, s3},
      {"COUPDAYBS", {s3, m3, num(2), num(1)}, num(0)},
      {"COUPNUM", {s3, m3, num(2), num(1)}, num(1)},
      {"COUPDAYSNC", {s3, m3, num(2), num(1)}, num(182)},
      {"COUPDAYS", {s3, m3, num(2), num(1)}, num(182)},
  });
  // Midday of a coupon date: the coupon date lies before the settlement value.
  const CellValue noon = num(serial(2023, 9, 30) + 0.5);
  run_cases({
      {"COUPPCD", {noon, m, num(4), num(1)}, date(2023, 9, 30)},
      {"COUPDAYBS", {noon, m, num(4), num(1)}, num(0)},
  });
}

TEST(CouponSchedule, SharedCheck) {
  const CellValue s = date(2023, 10, 15), m = date(2024, 3, 31);
  run_cases({
      {"COUPNUM", {s, m, num(2.9), num(4.9)}, call("COUPNUM", {s, m, num(2), num(4)})},
      {"COUPDAYS", {s, m, num(4), num(-0.5)}, num(90)},
      {"COUPDAYS", {s, m, num(4), num(5)}, err(K::Num, "basis must be 0..4, got 5")},
      {"COUPPCD", {s, m, num(4), num(-1)}, err(K::Num, "basis must be 0..4, got -1")},
      {"COUPNCD", {s, m, num(3)}, err(K::Num, "frequency must be 1, 2, or 4, got 3")},
      {"COUPDAYBS", {m, s, num(3), num(9)}, err(K::Num, "settlement must be before maturity")},
      {"COUPDAYSNC", {m, m, num(2)}, err(K::Num, "settlement must be before maturity")},
      {"COUPNUM", {txt("x"), err(K::Na), num(2)}, err(K::Value)},
      {"COUPNUM", {txt("2023-10-15"), m, num(4), null()}, num(2)},
  });
}

TEST(Bonds, Price) {
  const CellValue s = date(2008, 2, 15), m = date(2017, 11, 15);
  EXPECT_TRUE(is_near(call("PRICE", {s, m, num(0.0575), num(0.065), num(100), num(2), num(0)}), 94.63436162132213,
                      1e-13));
  // One coupon left: the single-period formula, PCD 30 December 2023,
  // DSC 165, A 15, E 180.
  EXPECT_TRUE(is_near(call("PRICE", {date(2024, 1, 15), date(2024, 6, 30), num(0.05), num(0.06), num(100), num(2)}),
                      102.5 / (1 + 0.03 * 165.0 / 180) - 2.5 * 15 / 180));
  // Zero coupon, yield 0: the redemption.
  EXPECT_TRUE(is_near(call("PRICE", {s, m, num(0), num(0), num(100), num(2)}), 100));
  run_cases({
      {"PRICE", {m, s, num(0.05), num(0.06), num(100), num(2)}, err(K::Num, "PRICE: settlement must be before maturity")},
      {"PRICE", {s, m, num(-0.05), num(0.06), num(100), num(2), num(9)},
       err(K::Num, "PRICE: rate and yield must be >= 0 (rate=-0.05, yield=0.06)")},
      {"PRICE", {s, m, num(0.05), num(0.06), num(0), num(2)}, err(K::Num, "PRICE: redemption must be > 0, got 0")},
      {"PRICE", {s, m, num(0.05), num(0.06), num(100), num(3)},
       err(K::Num, "PRICE: frequency must be 1, 2, or 4, got 3")},
      {"PRICE", {s, m, num(0.05), num(0.06), num(100), num(2), num(7)}, err(K::Num, "PRICE: basis must be 0..4, got 7")},
  });
}

TEST(Bonds, Yield) {
  const CellValue s = date(2008, 2, 15), m = date(2016, 11, 15);
  const CellValue y = call("YIELD", {s, m, num(0.0575), num(95.04287), num(100), num(2), num(0)});
  ASSERT_TRUE(y.is_number()) << show(y);
  EXPECT_NEAR(y.as_number(), 0.065, 1e-6);
  EXPECT_TRUE(is_near(call("PRICE", {s, m, num(0.0575), y, num(100), num(2), num(0)}), 95.04287, 1e-9));
  run_cases({
      {"YIELD", {s, m, num(0.0575), num(1e9), num(100), num(2), num(0)},
       err(K::Num, "YIELD: failed to converge — check inputs")},
      {"YIELD", {s, m, num(0.0575), num(0), num(100), num(2)},
       err(K::Num, "YIELD: rate >= 0, pr > 0, redemption > 0 required (rate=0.0575, pr=0, redemption=100)")},
      {"YIELD", {m, s, num(0.0575), num(90), num(100), num(2)}, err(K::Num, "YIELD: settlement must be before maturity")},
      {"YIELD", {s, m, num(0.0575), num(90), num(100), num(5)},
       err(K::Num, "YIELD: frequency must be 1, 2, or 4, got 5")},
      {"YIELD", {s, m, num(0.0575), num(90), num(100), num(2), num(-2)},
       err(K::Num, "YIELD: basis must be 0..4, got -2")},
  });
}

TEST(Bonds, Duration) {
  const CellValue s = date(2018, 7, 1), m = date(2048, 1, 1);
  const CellValue d = call("DURATION", {s, m, num(0.08), num(0.09), num(2), num(1)});
  EXPECT_NEAR(d.as_number(), 10.919145, 5e-7);
  EXPECT_TRUE(is_near(call("MDURATION", {s, m, num(0.08), num(0.09), num(2), num(1)}), d.as_number() / 1.045));
  // Frequency 2.5: DURATION with 2, MDURATION divides by 1 + 0.09 / 2.5.
  EXPECT_TRUE(is_near(call("DURATION", {s, m, num(0.08), num(0.09), num(2.5), num(1)}), d.as_number()));
  EXPECT_TRUE(is_near(call("MDURATION", {s, m, num(0.08), num(0.09), num(2.5), num(1)}),
                      d.as_number() / (1 + 0.09 / 2.5)));
  // A zero coupon: the time to maturity, (DSC / E + N - 1) / frequency.
  const CellValue zs = date(2024, 1, 1), zm = date(2026, 1, 1);
  EXPECT_TRUE(is_near(call("DURATION", {zs, zm, num(0), num(0.05), num(2), num(0)}), 2));
  run_cases({
      {"MDURATION", {m, s, num(0.08), num(0.09), num(2)}, err(K::Num, "DURATION: settlement must be before maturity")},
      {"DURATION", {s, m, num(-0.08), num(0.09), num(2)},
       err(K::Num, "DURATION: coupon and yield must be >= 0 (coupon=-0.08, yield=0.09)")},
      {"DURATION", {s, m, num(0.08), num(0.09), num(3)}, err(K::Num, "DURATION: frequency must be 1, 2, or 4, got 3")},
      {"MDURATION", {s, m, num(0.08), num(0.09), num(2), num(5)}, err(K::Num, "DURATION: basis must be 0..4, got 5")},
  });
}

TEST(Bonds, AccruedInterest) {
  const CellValue issue = date(2008, 3, 1), first = date(2008, 8, 31), settle = date(2008, 5, 1);
  // 30/360: 60 days of 10 % on 1000.
  run_cases({
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(0)}, num(0.1 * 1000 * 60 / 360)},
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(0), boolean(true)},
       num(0.1 * 1000 * 60 / 360)},
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(0), txt("no")}, num(0.1 * 1000 * 60 / 360)},
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(0), err(K::Na)}, num(0.1 * 1000 * 60 / 360)},
      // From the first interest date, after settlement: (5 - 8) * 30 + 1 - 30 days.
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(0), boolean(false)},
       num(0.1 * 1000 * -119 / 360)},
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(0), num(0)}, num(0.1 * 1000 * -119 / 360)},
      // Basis 1 uses the settlement's year (2009: 365 days) for a 2008 start.
      {"ACCRINT", {date(2008, 12, 1), first, date(2009, 1, 31), num(0.1), num(1000), num(2), num(1)},
       num(0.1 * 1000 * 61 / 365)},
      {"ACCRINT", {issue, first, settle, num(0), num(1000), num(2)}, err(K::Num, "ACCRINT: rate must be > 0, got 0")},
      {"ACCRINT", {settle, first, issue, num(0.1), num(1000), num(2)},
       err(K::Num, "ACCRINT: issue must be before settlement")},
      {"ACCRINT", {issue, first, settle, num(0.1), num(-1), num(2)}, err(K::Num, "ACCRINT: par must be > 0, got -1")},
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(3)},
       err(K::Num, "ACCRINT: frequency must be 1, 2, or 4, got 3")},
      {"ACCRINT", {issue, first, settle, num(0.1), num(1000), num(2), num(5)},
       err(K::Num, "ACCRINT: basis must be 0..4, got 5")},
      // 75 actual days over 365.
      {"ACCRINTM", {date(2008, 4, 1), date(2008, 6, 15), num(0.1), num(1000), num(3)}, num(0.1 * 1000 * 75 / 365)},
      {"ACCRINTM", {settle, issue, num(0.1), num(1000)}, err(K::Num, "ACCRINTM: issue must be before settlement")},
      {"ACCRINTM", {issue, settle, num(-0.1), num(1000)}, err(K::Num, "ACCRINTM: rate must be > 0, got -0.1")},
      {"ACCRINTM", {issue, settle, num(0.1), num(0)}, err(K::Num, "ACCRINTM: par must be > 0, got 0")},
      {"ACCRINTM", {issue, settle, num(0.1), num(1), num(-1)}, err(K::Num, "ACCRINTM: basis must be 0..4, got -1")},
  });
}

TEST(DiscountSecurities, Values) {
  const CellValue s = date(2008, 2, 16), m = date(2008, 3, 1);
  const CellValue s2 = date(2008, 2, 15), m2 = date(2008, 5, 15);
  run_cases({
      {"DISC", {s, m, num(99.795), num(100), num(2)}, num((0.205 / 100) / (14.0 / 360)), 1e-12},
      {"PRICEDISC", {s, m, num(0.0525), num(100), num(2)}, num(100 - 5.25 * 14 / 360), 1e-12},
      {"YIELDDISC", {s, m, num(99.795), num(100), num(2)}, num((0.205 / 99.795) / (14.0 / 360)), 1e-12},
      {"INTRATE", {s2, m2, num(1000000), num(1014420), num(2)}, num(0.05768), 1e-12},
      {"RECEIVED", {s2, m2, num(1000000), num(0.0575), num(2)}, num(1000000 / (1 - 0.0575 * 90 / 360)), 1e-12},
      // 30 years of actual days averaged over 7 leap years: 10776 / 365.2333...
      {"DISC", {date(2018, 7, 1), date(2048, 1, 1), num(97.975), num(100), num(1)},
       num((2.025 / 100) / (10776 / (365 + 7.0 / 30))), 1e-12},
  });
  EXPECT_NEAR(call("PRICEMAT", {s2, date(2008, 4, 13), date(2007, 11, 11), num(0.061), num(0.061), num(0)}).as_number(),
              99.984499, 5e-7);
  EXPECT_NEAR(
      call("YIELDMAT", {date(2008, 3, 15), date(2008, 11, 3), date(2007, 11, 8), num(0.0625), num(100.0123), num(0)})
          .as_number(),
      0.0609543, 5e-8);
}

TEST(DiscountSecurities, SameDayAndChecks) {
  const double day = serial(2024, 5, 1);
  const CellValue s = num(day + 0.2), m = num(day + 0.7);
  run_cases({
      {"DISC", {s, m, num(99), num(100)}, err(K::Num, "DISC: year fraction is zero")},
      {"INTRATE", {s, m, num(99), num(100)}, err(K::Num, "INTRATE: year fraction is zero")},
      {"YIELDDISC", {s, m, num(99), num(100)}, err(K::Num, "YIELDDISC: year fraction is zero")},
      {"PRICEDISC", {s, m, num(0.05), num(100)}, num(100)},
      {"RECEIVED", {s, m, num(1000), num(0.05)}, num(1000)},
      {"TBILLPRICE", {s, m, num(0.05)}, num(100)},
      {"TBILLYIELD", {s, m, num(99)}, err(K::Num)},
      {"TBILLEQ", {s, m, num(0.05)}, err(K::Num)},
  });
  const CellValue a = date(2008, 2, 16), b = date(2008, 3, 1), issue = date(2007, 11, 11);
  run_cases({
      {"DISC", {b, a, num(99), num(100)}, err(K::Num, "DISC: settlement must be before maturity")},
      {"DISC", {a, b, num(0), num(100), num(9)}, err(K::Num, "DISC: pr and redemption must be > 0 (pr=0, redemption=100)")},
      {"DISC", {a, b, num(99), num(100), num(-1)}, err(K::Num, "DISC: basis must be 0..4, got -1")},
      {"DISC", {a, b, num(99), num(100), num(4.7)}, call("DISC", {a, b, num(99), num(100), num(4)})},
      {"INTRATE", {a, b, num(-5), num(100)},
       err(K::Num, "INTRATE: investment and redemption must be > 0 (investment=-5, redemption=100)")},
      {"PRICEDISC", {a, b, num(0), num(100)},
       err(K::Num, "PRICEDISC: discount and redemption must be > 0 (discount=0, redemption=100)")},
      {"RECEIVED", {a, b, num(1000), num(0)},
       err(K::Num, "RECEIVED: investment and discount must be > 0 (investment=1000, discount=0)")},
      {"RECEIVED", {a, b, num(1000), num(30)}, err(K::Num, "RECEIVED: denominator (1 - discount * year_frac) is <= 0")},
      {"YIELDDISC", {a, b, num(99), num(0)}, err(K::Num, "YIELDDISC: pr and redemption must be > 0 (pr=99, redemption=0)")},
      {"PRICEMAT", {a, b, a, num(0.05), num(0.05)}, err(K::Num, "PRICEMAT: issue must be before settlement")},
      {"PRICEMAT", {a, b, issue, num(0.05), num(-0.5)},
       err(K::Num, "PRICEMAT: rate and yield must be >= 0 (rate=0.05, yield=-0.5)")},
      {"PRICEMAT", {a, b, issue, num(0.05), num(0.05), num(6)}, err(K::Num, "PRICEMAT: basis must be 0..4, got 6")},
      {"YIELDMAT", {b, a, issue, num(0.05), num(99)}, err(K::Num, "YIELDMAT: settlement must be before maturity")},
      {"YIELDMAT", {a, b, issue, num(0.05), num(0)},
       err(K::Num, "YIELDMAT: rate must be >= 0 and pr must be > 0 (rate=0.05, pr=0)")},
      {"YIELDMAT", {a, b, issue, num(0.05), num(-1e9)},
       err(K::Num, "YIELDMAT: rate must be >= 0 and pr must be > 0 (rate=0.05, pr=-1000000000)")},
  });
}

TEST(TreasuryBills, Values) {
  const CellValue s = date(2008, 3, 31), m = date(2008, 6, 1);
  run_cases({
      {"TBILLPRICE", {s, m, num(0.09)}, num((62 * 0.09 / -360 + 1) * 100), 1e-14},
      {"TBILLYIELD", {s, m, num(98.45)}, num(360.0 / 62 * (1.55 / 98.45)), 1e-12},
      {"TBILLEQ", {s, m, num(0.0914)}, num(365.0 / 62 * ((100 - (1 - 62 * 0.0914 / 360) * 100) /
                                                         ((1 - 62 * 0.0914 / 360) * 100))), 1e-12},
      {"TBILLPRICE", {s, num(serial(2008, 3, 31) + 361), num(0.09)},
       err(K::Num, "TBILLPRICE: days to maturity must be <= 360, got 361")},
      {"TBILLYIELD", {s, num(serial(2008, 3, 31) + 360), num(98)}, num(360.0 / 360 * (2.0 / 98)), 1e-12},
      {"TBILLYIELD", {s, m, num(0)}, err(K::Num, "TBILLYIELD: price must be > 0, got 0")},
      {"TBILLEQ", {s, m, num(-0.1)}, err(K::Num, "TBILLEQ: discount must be > 0, got -0.1")},
      {"TBILLEQ", {m, s, num(0.1)}, err(K::Num, "TBILLEQ: settlement must be before maturity")},
  });
  EXPECT_NEAR(call("TBILLYIELD", {s, m, num(98.45)}).as_number(), 0.0914170, 5e-8);
  EXPECT_NEAR(call("TBILLEQ", {s, m, num(0.0914)}).as_number(), 0.0941515, 5e-8);
}

}  // namespace
