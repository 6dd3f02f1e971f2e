// Argument reading, annuities, cash flows and the root search. Expected values
// are checked independently: closed forms and period-by-period balances
// computed here, roots checked by substituting them into the residual, and
// the published edge cases of each function.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "functions/root_search.h"
#include "support.h"

namespace {

using namespace test_support;
using K = values::CellErrorKind;

double value_of(const CellValue& v) { return v.is_number() ? v.as_number() : std::nan(""); }

TEST(FinancialArgs, NumericReading) {
  run_cases({
      {"PV", {num(0), num(2), null()}, num(0)},                    // empty required argument is 0
      {"PV", {num(0), txt(" 7 "), num(-1)}, num(7)},               // trimmed numeric text
      {"PV", {num(0), txt("abc"), num(1)}, err(K::Value)},         // no message
      {"PV", {num(0), txt("   "), num(1)}, err(K::Value)},
      {"PV", {num(0), txt("inf"), num(1)}, err(K::Value)},         // only finite numbers from text
      {"PV", {num(0), txt("12e"), num(1)}, err(K::Value)},         // no separator: no date attempt
      {"PV", {num(0), txt("2024-01-15"), num(-1)}, num(45306)},    // date text is its serial
      {"PV", {num(0), boolean(true), num(-3)}, num(3)},
      {"PV", {num(0), err(K::Div0, "boom"), num(1)}, err(K::Div0)},  // message dropped
      {"PV", {txt("x"), err(K::Na), num(1)}, err(K::Value)},       // first failing argument wins
      {"PV", {num(0), num(1), num(0)}, num(0)},                    // -0 leaves as +0
      {"PV", {num(0), num(1e308), num(1e308)}, err(K::Num)},       // overflow
      {"PV", {num(0), num(2), num(-1), null(), null()}, num(2)},   // empty optionals take their defaults
  });
  EXPECT_TRUE(is_number(call("PV", {num(0), num(1), num(0)}), 0.0));
  // An array where NPV reads its rate is not broadcast.
  EXPECT_TRUE(is_error(call("NPV", {arr({{num(0.1), num(0.2)}}), num(1)}), K::Value));
  // Broadcast over a scalar parameter.
  CellValue b = call("PV", {num(0), arr({{num(1), num(2)}}), num(-1)});
  ASSERT_TRUE(b.is_array());
  EXPECT_EQ(show(b), "{1x2:1,2}");
}

TEST(TimeValue, AnnuitiesAgreeWithSums) {
  // PV of an ordinary annuity: the sum of each payment discounted.
  double pv = 0;
  for (int k = 1; k <= 10; ++k) pv += 100 / std::pow(1.05, k);
  EXPECT_TRUE(is_near(call("PV", {num(0.05), num(10), num(-100)}), pv));
  // Annuity due: every payment one period earlier.
  EXPECT_TRUE(is_near(call("PV", {num(0.05), num(10), num(-100), num(0), num(1)}), pv * 1.05));
  // FV by walking the balance: deposits of 200 at the start of each month on 500.
  double bal = 500;
  for (int k = 0; k < 10; ++k) bal = (bal + 200) * 1.005;
  EXPECT_TRUE(is_near(call("FV", {num(0.005), num(10), num(-200), num(-500), num(1)}), bal));
  // PMT: the payment whose discounted sum repays the loan.
  const double pmt = value_of(call("PMT", {num(0.08 / 12), num(10), num(10000)}));
  double repaid = 0;
  for (int k = 1; k <= 10; ++k) repaid += -pmt / std::pow(1 + 0.08 / 12, k);
  EXPECT_NEAR(repaid, 10000, 1e-8);
  // NPER substituted into FV gives the target.
  const double n = value_of(call("NPER", {num(0.01), num(-100), num(-1000), num(10000), num(1)}));
  EXPECT_TRUE(is_near(call("FV", {num(0.01), num(n), num(-100), num(-1000), num(1)}), 10000, 1e-10));
  run_cases({
      {"PV", {num(0), num(10), num(-100), num(50)}, num(950)},
      {"FV", {num(0), num(10), num(-100), num(50)}, num(950)},
      {"PMT", {num(0), num(4), num(100), num(20)}, num(-30)},
      {"PMT", {num(0), num(0), num(100)}, err(K::Num)},
      {"NPER", {num(0), num(-100), num(1000)}, num(10)},
      {"NPER", {num(0), num(0), num(1000)}, err(K::Div0, "NPER: pmt must not be 0 when rate is 0")},
      {"NPER", {num(0.1), num(-10), num(100)}, err(K::Num, "NPER: denominator is zero — no solution exists")},
      {"NPER", {num(0.1), num(-5), num(100)},
       err(K::Num, "NPER: no solution — logarithm argument is non-positive")},
      {"NPER", {num(0.1), num(-10), num(100), num(0), num(3)}, err(K::Num, "NPER: type must be 0 or 1, got 3")},
  });
}

TEST(TimeValue, TypeIsTruncated) {
  const CellValue end = call("PV", {num(0.05), num(10), num(-100), num(0), num(0)});
  const CellValue start = call("PV", {num(0.05), num(10), num(-100), num(0), num(1)});
  EXPECT_EQ(show(call("PV", {num(0.05), num(10), num(-100), num(0), num(0.9)})), show(end));
  EXPECT_EQ(show(call("PV", {num(0.05), num(10), num(-100), num(0), num(-0.5)})), show(end));
  EXPECT_EQ(show(call("FV", {num(0.05), num(10), num(-100), num(0), num(1.7)})),
            show(call("FV", {num(0.05), num(10), num(-100), num(0), num(1)})));
  EXPECT_NE(show(start), show(end));
  run_cases({
      {"PV", {num(0.05), num(10), num(-100), num(0), num(2)}, err(K::Num, "PV: type must be 0 or 1, got 2")},
      {"FV", {num(0.05), num(10), num(-100), num(0), num(-1.5)}, err(K::Num, "FV: type must be 0 or 1, got -1")},
      {"PMT", {num(0.05), num(10), num(-100), num(0), num(2.5)}, err(K::Num, "PMT: type must be 0 or 1, got 2")},
  });
}

TEST(TimeValue, Rate) {
  // The rate substituted into the loan's present value repays 8000.
  const double r = value_of(call("RATE", {num(48), num(-200), num(8000)}));
  EXPECT_TRUE(is_near(call("PV", {num(r), num(48), num(-200)}), 8000, 1e-10));
  const double r1 = value_of(call("RATE", {num(10), num(-100), num(800), num(0), num(1)}));
  EXPECT_TRUE(is_near(call("PV", {num(r1), num(10), num(-100), num(0), num(1)}), 800, 1e-10));
  // Growth with fractional periods and no payments: (fv / -pv)^(1/nper) - 1.
  EXPECT_TRUE(is_near(call("RATE", {num(2.5), num(0), num(-100), num(150)}), std::pow(1.5, 1 / 2.5) - 1, 1e-9));
  run_cases({
      {"RATE", {num(10), num(0), num(0), num(0)}, num(0.1)},  // residual 0 at the guess
      {"RATE", {num(10), num(0), num(0), num(0), num(0), num(0.3)}, num(0.3)},
      {"RATE", {num(10), num(0), num(0), num(0), num(0), null()}, num(0.1)},  // empty guess: 0.1
      {"RATE", {num(0), num(-1), num(10)}, err(K::Num, "RATE: nper must be > 0, got 0")},
      {"RATE", {num(10), num(-1), num(10), num(0), num(7)}, err(K::Num, "RATE: type must be 0 or 1, got 7")},
      {"RATE", {num(10), num(0), num(100), num(0)},
       err(K::Num, "RATE: no solution — pmt=0 and fv=0 with non-zero pv")},
      {"RATE", {num(10), num(100), num(100), num(100)}, err(K::Num, "RATE: failed to converge — check inputs")},
  });
}

TEST(TimeValue, InterestAndPrincipalParts) {
  // Period 2 of an annuity due: interest on the balance left after the first
  // payment, (1000 - P) * 5 %, P = 1000 * 0.05 / (1 - 1.05^-10) / 1.05.
  const double p = 1000 * 0.05 / (1 - std::pow(1.05, -10)) / 1.05;
  EXPECT_TRUE(is_near(call("IPMT", {num(0.05), num(2), num(10), num(1000), num(0), num(1)}), -(1000 - p) * 0.05));
  EXPECT_TRUE(is_near(call("IPMT", {num(0.05), num(2), num(10), num(1000), num(0), num(1)}),
                      value_of(call("CUMIPMT", {num(0.05), num(10), num(1000), num(2), num(2), num(1)}))));
  EXPECT_NEAR(value_of(call("IPMT", {num(0.05), num(2), num(10), num(1000), num(0), num(1)})), -43.833115, 5e-7);
  EXPECT_TRUE(is_near(call("PPMT", {num(0.05), num(2), num(10), num(1000), num(0), num(1)}), -p + (1000 - p) * 0.05));
  // Ordinary loan, period 1: interest on the full balance.
  EXPECT_TRUE(is_near(call("IPMT", {num(0.01), num(1), num(12), num(1000)}), -10));
  run_cases({
      {"IPMT", {num(0.05), num(1), num(10), num(1000), num(0), num(1)}, num(0)},
      {"IPMT", {num(0), num(3), num(10), num(1000)}, num(0)},
      {"IPMT", {num(0.05), num(0.5), num(10), num(1000)}, err(K::Num, "IPMT: per must be in 1..10, got 0.5")},
      {"IPMT", {num(0.05), num(1), num(0), num(1000)}, err(K::Num, "IPMT: per must be in 1..0, got 1")},
      {"IPMT", {num(0.05), num(1), num(-1), num(1000)}, err(K::Num, "IPMT: per must be in 1..-1, got 1")},
      {"IPMT", {num(0.05), num(1), num(10), num(1000), num(0), num(2)}, err(K::Num, "IPMT: type must be 0 or 1, got 2")},
      {"PPMT", {num(0.05), num(11), num(10), num(1000)}, err(K::Num, "PPMT: per must be in 1..10, got 11")},
      {"PPMT", {num(0), num(3), num(10), num(1000)}, num(-100)},
      {"ISPMT", {num(0.1), num(1), num(4), num(1000)}, num(-75)},
      {"ISPMT", {num(0.1), num(1), num(0), num(1000)}, err(K::Num, "ISPMT: nper must not be 0")},
  });
  EXPECT_TRUE(call("IPMT", {num(0.05), num(10), num(10), num(1000)}).is_number());  // per = nper allowed
}

TEST(TimeValue, Cumulative) {
  // Period-by-period walk of a 30-year mortgage, months 13 to 24.
  const double r = 0.09 / 12, payment = 125000 * r / (1 - std::pow(1 + r, -360));
  double bal = 125000, interest = 0, principal = 0;
  for (int k = 1; k <= 24; ++k) {
    const double i = bal * r;
    if (k >= 13) {
      interest += i;
      principal += i - payment;
    }
    bal += i - payment;
  }
  EXPECT_TRUE(is_near(call("CUMIPMT", {num(r), num(360), num(125000), num(13), num(24), num(0)}), -interest, 1e-10));
  EXPECT_TRUE(is_near(call("CUMPRINC", {num(r), num(360), num(125000), num(13), num(24), num(0)}), principal, 1e-10));
  // Fractional bounds are checked as given and then truncated.
  EXPECT_EQ(show(call("CUMIPMT", {num(0.05), num(10), num(1000), num(1.5), num(2.5), num(0)})),
            show(call("CUMIPMT", {num(0.05), num(10), num(1000), num(1), num(2), num(0)})));
  // Beyond the walk, the closed form of the balance agrees with the sum of the
  // single periods' interest.
  const double big = 3e6;
  const CellValue whole = call("CUMIPMT", {num(1e-6), num(big), num(1000), num(1), num(big), num(0)});
  const double pay = value_of(call("PMT", {num(1e-6), num(big), num(1000)}));
  EXPECT_TRUE(is_near(whole, -(-pay * big - 1000), 1e-6));
  run_cases({
      {"CUMIPMT", {num(0), num(10), num(1000), num(1), num(2), num(0)},
       err(K::Num, "CUMIPMT: rate, nper, pv must be > 0 (rate=0, nper=10, pv=1000)")},
      {"CUMPRINC", {num(0.1), num(10), num(-5), num(1), num(2), num(0)},
       err(K::Num, "CUMPRINC: rate, nper, pv must be > 0 (rate=0.1, nper=10, pv=-5)")},
      {"CUMIPMT", {num(0.1), num(10), num(1000), num(0.5), num(2), num(0)},
       err(K::Num, "CUMIPMT: invalid period range (start=0.5, end=2, nper=10)")},
      {"CUMPRINC", {num(0.1), num(10), num(1000), num(3), num(2), num(0)},
       err(K::Num, "CUMPRINC: invalid period range (start=3, end=2, nper=10)")},
      {"CUMPRINC", {num(0.1), num(10), num(1000), num(1), num(2), num(2)},
       err(K::Num, "CUMPRINC: type must be 0 or 1, got 2")},
  });
}

TEST(TimeValue, RateConversions) {
  run_cases({
      {"EFFECT", {num(0.0525), num(4)}, num(std::pow(1 + 0.0525 / 4, 4) - 1)},
      {"EFFECT", {num(0.12), num(12.9)}, num(std::pow(1.01, 12) - 1)},
      {"EFFECT", {num(0.1), num(0.5)}, err(K::Num, "EFFECT: npery must be >= 1, got 0.5")},
      {"EFFECT", {num(0), num(4)}, err(K::Num, "EFFECT: nominal_rate must be > 0, got 0")},
      {"NOMINAL", {num(0.21), num(2)}, num(2 * (std::pow(1.21, 0.5) - 1))},
      {"NOMINAL", {num(-0.1), num(2)}, err(K::Num, "NOMINAL: effect_rate must be > 0, got -0.1")},
      {"NOMINAL", {num(0.1), num(0)}, err(K::Num, "NOMINAL: npery must be >= 1, got 0")},
      {"PDURATION", {num(0.025), num(2000), num(2200)}, num((std::log(2200) - std::log(2000)) / std::log(1.025))},
      {"PDURATION", {num(0), num(1), num(2)}, err(K::Num, "PDURATION: rate must be > 0, got 0")},
      {"PDURATION", {num(0.1), num(-1), num(-2)}, err(K::Num, "PDURATION: pv must be > 0, got -1")},
      {"PDURATION", {num(0.1), num(1), num(0)}, err(K::Num, "PDURATION: fv must be > 0, got 0")},
      {"RRI", {num(96), num(10000), num(11000)}, num(std::pow(1.1, 1.0 / 96) - 1)},
      {"RRI", {num(0), num(1), num(2)}, err(K::Num, "RRI: nper must be > 0, got 0")},
      {"RRI", {num(1), num(0), num(2)}, err(K::Num, "RRI: pv must be > 0, got 0")},
      {"RRI", {num(1), num(1), num(-2)}, err(K::Num, "RRI: fv must be > 0, got -2")},
      {"DOLLARDE", {num(1.02), num(16)}, num(1.125)},
      {"DOLLARDE", {num(-1.02), num(16)}, num(-1.125)},
      {"DOLLARDE", {num(1.1), num(32)}, num(1.3125), 1e-14},  // two digits: 1 + 10/32
      {"DOLLARDE", {num(1.5), num(10)}, num(1.5)},                  // one digit
      {"DOLLARDE", {num(1.5), num(0.5)}, err(K::Num, "DOLLARDE: fraction must be >= 1, got 0.5")},
      {"DOLLARFR", {num(1.125), num(16)}, num(1.02)},
      {"DOLLARFR", {num(1.125), num(0)}, err(K::Num, "DOLLARFR: fraction must be >= 1, got 0")},
      {"FVSCHEDULE", {num(1), arr({{num(0.09), num(0.11), num(0.1)}})}, num(1.09 * 1.11 * 1.1)},
      {"FVSCHEDULE", {num(100), arr({{num(0.1), txt("x"), null(), boolean(true)}})}, num(100 * 1.1 * 2)},
      {"FVSCHEDULE", {err(K::Ref, "gone"), arr({{num(0.1)}})}, err(K::Ref, "gone")},
      {"FVSCHEDULE", {num(100), arr({{num(0.1), err(K::Na, "m")}})}, err(K::Na)},
      {"FVSCHEDULE", {num(100), arr({})}, num(100)},
  });
}

TEST(CashFlow, Npv) {
  double want = 0;
  const double flows[] = {-10000, 3000, 4200, 6800};
  for (int i = 0; i < 4; ++i) want += flows[i] / std::pow(1.1, i + 1);
  EXPECT_TRUE(is_near(call("NPV", {num(0.1), num(-10000), num(3000), num(4200), num(6800)}), want));
  run_cases({
      // The text is skipped and not counted: 200 is discounted one period.
      {"NPV", {num(0.1), arr({{num(100), txt("x"), num(200)}})}, num(100 / 1.1 + 200 / (1.1 * 1.1))},
      {"NPV", {num(0.1), txt("5"), boolean(true), num(110)}, num(110 / 1.1)},
      {"NPV", {num(-1), num(1)}, err(K::Num, "NPV: result is not finite")},
      {"NPV", {num(0.1), num(1), err(K::Na, "m")}, err(K::Na)},
      {"NPV", {txt("x"), err(K::Na)}, err(K::Value)},
  });
}

TEST(CashFlow, IrrAndMirr) {
  const CellValue flows = arr({{num(-70000), num(12000), num(15000), num(18000), num(21000), num(26000)}});
  const double r = value_of(call("IRR", {flows}));
  // The rate makes the flows' present value vanish (the first is not discounted).
  EXPECT_NEAR(value_of(call("NPV", {num(r), flows})) * (1 + r), 0, 1e-6);
  EXPECT_NEAR(r, 0.0866309480365, 1e-10);
  const CellValue short_flows = arr({{num(-70000), num(12000), num(15000)}});
  const double r2 = value_of(call("IRR", {short_flows, num(-0.1)}));
  EXPECT_NEAR(value_of(call("NPV", {num(r2), short_flows})), 0, 1e-6);
  EXPECT_LT(r2, 0);
  run_cases({
      {"IRR", {arr({{num(-100)}})}, err(K::Num, "IRR: need at least 2 cash flows")},
      {"IRR", {arr({{num(100), num(5)}})}, err(K::Num, "IRR: cash flows must have both positive and negative values")},
      {"IRR", {arr({{num(-100), txt("x"), boolean(true), num(110)}})}, num(0.1), 1e-12},
      {"IRR", {arr({{num(-100), err(K::Div0, "m")}})}, err(K::Div0)},
      {"IRR", {arr({{num(-100), num(110)}}), txt("x")}, err(K::Value)},
      {"MIRR", {arr({{num(-100), num(50), num(60)}}), num(0.1), num(0.1)}, num(std::sqrt((50 * 1.1 + 60) / 100) - 1),
       1e-14},
      {"MIRR", {arr({{num(-100)}}), num(0.1), num(0.1)}, err(K::Num, "MIRR: need at least 2 cash flows")},
      {"MIRR", {arr({{num(-100), num(-5)}}), num(0.1), num(0.1)},
       err(K::Num, "MIRR: cash flows must have both positive and negative values")},
      {"MIRR", {arr({{num(-100), err(K::Ref)}}), txt("x"), num(0.1)}, err(K::Ref)},
      {"MIRR", {arr({{num(-100), num(50)}}), txt("x"), num(0.1)}, err(K::Value)},
      {"MIRR", {arr({{num(50), num(-100)}}), num(-2), num(0.1)},
       err(K::Num, "MIRR: present value of negative cash flows is non-negative")},
  });
}

TEST(CashFlow, DatedFlows) {
  const CellValue values = arr({{num(-10000), num(2750), num(4250), num(3250), num(2750)}});
  const CellValue dates = arr({{num(39448), num(39508), num(39751), num(39859), num(39904)}});
  double want = 0;
  const double v[] = {-10000, 2750, 4250, 3250, 2750}, d[] = {39448, 39508, 39751, 39859, 39904};
  for (int i = 0; i < 5; ++i) want += v[i] / std::pow(1.09, (d[i] - d[0]) / 365);
  EXPECT_TRUE(is_near(call("XNPV", {num(0.09), values, dates}), want));
  const double r = value_of(call("XIRR", {values, dates}));
  double residual = 0;
  for (int i = 0; i < 5; ++i) residual += v[i] / std::pow(1 + r, (d[i] - d[0]) / 365);
  EXPECT_NEAR(residual, 0, 1e-6);
  EXPECT_NEAR(r, 0.373362535, 5e-9);  // published to nine places
  // XIRR checks no date order; XNPV names the base date and the early date.
  const CellValue early = arr({{num(39448), num(39400)}});
  const CellValue two = arr({{num(-100), num(110)}});
  EXPECT_TRUE(call("XIRR", {two, early}).is_number());
  run_cases({
      {"XNPV", {num(0.1), two, early}, err(K::Num, "XNPV: all dates must be >= base date (39448), got 39400")},
      {"XNPV", {num(0), arr({{err(K::Na)}}), dates}, err(K::Num, "XNPV: rate must be > 0, got 0")},
      {"XNPV", {num(0.1), arr({{num(1), err(K::Na, "m")}}), dates}, err(K::Na)},
      {"XNPV", {num(0.1), arr({{num(1)}}), arr({{boolean(true)}})}, err(K::Num, "XNPV: no valid value/date pairs")},
      {"XNPV", {num(0.1), arr({{num(1)}}), arr({{num(-3)}})}, err(K::Num, "XNPV: base date must be >= 0")},
      // The empty value at a dated position is 0; the logical date is skipped.
      {"XNPV", {num(0.1), arr({{num(100), null(), num(5)}}), arr({{num(1000), num(1365), boolean(true)}})}, num(100)},
      // A date text counts as its serial.
      {"XNPV", {num(0.1), arr({{num(100), num(110)}}), arr({{txt("2024-01-15"), num(45306 + 365)}})},
       num(100 + 110 / 1.1), 1e-14},
      {"XIRR", {arr({{num(-100)}}), arr({{num(1)}})}, err(K::Num, "XIRR: need at least 2 value/date pairs")},
      {"XIRR", {arr({{num(1), num(2)}}), arr({{num(1), num(2)}})},
       err(K::Num, "XIRR: cash flows must have both positive and negative values")},
      {"XIRR", {two, arr({{num(1000), num(1365)}})}, num(0.1), 1e-12},
  });
}

TEST(RootSearch, Stages) {
  using functions::RootSearchSettings;
  using functions::root_search;
  constexpr double starts[] = {0, 0.5};
  // Exact zero at the guess converges at once.
  RootSearchSettings s;
  s.f = [](double r) { return r - 0.25; };
  s.df = [](double) { return 1.0; };
  s.guess = 0.25;
  s.starts = starts;
  auto r = root_search(s);
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.solution, std::vector<double>{0.25});
  EXPECT_EQ(r.message, "Root found (0 evals, residual 0.00e0)");
  EXPECT_EQ(r.termination, functions::SolverTermination::Converged);
  // Newton never works (no derivative): a scan bracket refined by Brent.
  s.f = [](double r) { return r * r * r - 0.3; };
  s.df = [](double) { return std::nan(""); };
  s.guess = 0.1;
  s.ftol = 1e-12;
  r = root_search(s);
  ASSERT_TRUE(r.converged);
  EXPECT_NEAR(r.solution[0], std::cbrt(0.3), 1e-9);
  // A guess outside the bounds is skipped; the start table still finds the root.
  s.f = [](double r) { return r - 0.25; };
  s.df = [](double) { return 1.0; };
  s.guess = -0.995;
  s.lower = -0.99;
  r = root_search(s);
  EXPECT_TRUE(r.converged);
  EXPECT_DOUBLE_EQ(r.solution[0], 0.25);
  // No root anywhere and no Newton point: NaN and the largest residual.
  s.f = [](double r) { return r * r + 1; };
  s.df = [](double) { return 0.0; };
  r = root_search(s);
  EXPECT_FALSE(r.converged);
  EXPECT_TRUE(std::isnan(r.solution[0]));
  EXPECT_EQ(r.objective_value, DBL_MAX);
  EXPECT_EQ(r.message, "Root not found (0 evals, best residual 1.80e308)");
  EXPECT_EQ(r.termination, functions::SolverTermination::MaxIterations);
  EXPECT_EQ(functions::root_solve_result(true, 3, 0.5, 1.234e-12).message, "Root found (0 evals, residual 1.23e-12)");
}

}  // namespace
