// Financial and engineering functions through the evaluator: cash flows in
// ranges with texts, blanks and errors among them, dated flows in two ranges,
// empty arguments taking the registry row's defaults, and broadcasts.
// Expected numbers are computed independently in Python from the textbook
// formulas (bisection for the internal rates); errors from the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/workbook_fixture.h"

namespace {

using eval_test::show;
using eval_test::Workbook;

struct Case {
  const char* formula;
  const char* expected;  // a number (compared to 1e-9 relative) or a shown value
};

void expect_table(Workbook& wb, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const auto v = wb.value_of(c.formula);
    char* end = nullptr;
    const double want = std::strtod(c.expected, &end);
    if (end && *end == '\0' && end != c.expected) {
      ASSERT_TRUE(v.is_number()) << c.formula << " gave " << show(v);
      EXPECT_NEAR(v.as_number(), want, 1e-9 * std::max(1.0, std::fabs(want))) << c.formula;
    } else {
      EXPECT_EQ(show(v), c.expected) << c.formula;
    }
  }
}

TEST(FinancialFamily, CashFlowsInRanges) {
  // A1:A3 = 100, "x", 200; B1:B4 = -100, 50, TRUE, 60; C1:C2 = -100, #DIV/0!; D1:D2 = blank, -5.
  Workbook wb({{"A1", "100"}, {"A2", "x"}, {"A3", "200"}, {"B1", "-100"}, {"B2", "50"}, {"B3", "TRUE"},
               {"B4", "60"}, {"C1", "-100"}, {"C2", "#DIV/0!"}, {"D2", "-5"}, {"E1", "0.1"}});
  expect_table(wb, {
                       {"=NPV(E1,A1:A3)", "256.198347107438"},    // the text is skipped, not counted
                       {"=NPV(0.1,A1,\"x\",A3)", "256.198347107438"},
                       {"=NPV(0.1,100,200,300)", "481.592787377911"},
                       {"=NPV(-1,A1:A3)", "#NUM!"},
                       {"=NPV(0.1,C1:C2)", "#DIV/0!"},
                       {"=NPV({0.1,0.2},A1)", "#VALUE!"},         // an array rate is no number
                       {"=IRR(B1:B4)", "0.0639410298049853"},     // -100, 50, 60: TRUE skipped
                       {"=IRR(B1:B4,)", "0.0639410298049853"},    // empty guess starts from 0
                       {"=IRR({-100,30,40,50})", "0.0889633946933500"},
                       {"=IRR(A1:A3)", "#NUM!"},
                       {"=IRR(B1)", "#NUM!"},
                       {"=IRR(C1:C2)", "#DIV/0!"},
                       {"=MIRR(B1:B4,0.1,0.1)", "0.0723805294763609"},  // sqrt((55+60)/100) - 1
                       {"=MIRR(B1:B4,0.1)", "#VALUE!"},
                   });
  EXPECT_EQ(wb.value_of("=NPV(-1,A1:A3)").error_message(), "NPV: result is not finite");
  EXPECT_EQ(wb.value_of("=IRR(A1:A3)").error_message(), "IRR: cash flows must have both positive and negative values");
  EXPECT_EQ(wb.value_of("=IRR(B1)").error_message(), "IRR: need at least 2 cash flows");
  EXPECT_FALSE(wb.value_of("=IRR(C1:C2)").has_error_message());
}

TEST(FinancialFamily, DatedFlowsInTwoRanges) {
  // Values -1000, 600, 600 on 2024-01-01 (45292), 2024-06-30 (45473), 2024-12-31 (45657).
  Workbook wb({{"A1", "-1000"}, {"A2", "600"}, {"A3", "600"}, {"B1", "45292"}, {"B2", "45473"}, {"B3", "45657"},
               {"C1", "-1000"}, {"C2", "600"}, {"C3", "600"}, {"D1", "45292"}, {"D2", "'2024-06-30"}, {"D3", "TRUE"},
               {"E1", "#N/A"}, {"F1", "45000"}});
  expect_table(wb, {
                       {"=XNPV(0.1,A1:A3,B1:B3)", "117.756217471130"},
                       {"=XNPV(0.1,C1:C3,D1:D3)", "-427.698327983415"},  // the pair with a TRUE date is skipped
                       {"=XNPV(0,A1:A3,B1:B3)", "#NUM!"},
                       {"=XNPV(0,E1:E3,B1:B3)", "#NUM!"},                 // the rate is checked first
                       {"=XNPV(0.1,A1:A3,{45292;45000;45657})", "#NUM!"},
                       {"=XNPV(0.1,E1,B1)", "#N/A"},
                   });
  EXPECT_EQ(wb.value_of("=XNPV(0,E1:E3,B1:B3)").error_message(), "XNPV: rate must be > 0, got 0");
  EXPECT_EQ(wb.value_of("=XNPV(0.1,A1:A3,{45292;45000;45657})").error_message(),
            "XNPV: all dates must be >= base date (45292), got 45000");
  // XIRR solves the same flows: at its rate the present value is zero.
  const auto rate = wb.value_of("=XIRR(A1:A3,B1:B3)");
  ASSERT_TRUE(rate.is_number()) << show(rate);
  const auto residual = wb.value_of("=XNPV(" + std::to_string(rate.as_number()) + ",A1:A3,B1:B3)");
  ASSERT_TRUE(residual.is_number());
  EXPECT_NEAR(residual.as_number(), 0.0, 1e-3);
}

TEST(FinancialFamily, EmptyArgumentsAndCellArguments) {
  // A1 blank; A2 the text " 7 "; A3 the text "abc"; A4 the date text 2024-01-15.
  Workbook wb({{"A2", "' 7 "}, {"A3", "abc"}, {"A4", "'2024-01-15"}, {"B1", "0.01"}, {"B2", "0.02"}});
  expect_table(wb, {
                       {"=PMT(0.1/12,12,1000)", "-87.9158872300099"},
                       {"=PMT(0.1/12,12,1000,,)", "-87.9158872300099"},  // empty fv and type read as 0
                       {"=PMT(0.1/12,12,1000,A1,A1)", "-87.9158872300099"},
                       {"=FV(0.01,12,-100)", "1268.25030131970"},
                       {"=ROUND(FV(B1:B2,12,-100),6)", "{1268.250301;1341.208973}"},
                       {"=NPER(0,A2,-70)", "10"},                         // " 7 " counts as 7
                       {"=NPER(0,A3,-70)", "#VALUE!"},
                       {"=PV(0,A4,-1)", "45306"},                          // a date text is its serial
                       {"=DB(10000,1000,5,1,)", "3690"},                   // empty month defaults to 12
                       {"=DB(10000,1000,5,1,6)", "1845"},
                       {"=DDB(10000,1000,5,1,)", "4000"},                  // empty factor defaults to 2
                       {"=SLN(10000,1000,A1)", "#DIV/0!"},
                       {"=VDB(2400,300,10,0,1,,)", "480"},                 // factor 2, switching: 2400 * 2 / 10
                       {"=PV(0.1,10,-100,,)", "614.456710570468"},          // 100 * (1 - 1.1^-10) / 0.1
                       {"=NPER(0.1,-100,1000,,)", "#NUM!"},                // the payment only covers interest
                   });
  const auto rate = wb.value_of("=RATE(12,-100,1000,,,)");  // empty guess: 0.1
  ASSERT_TRUE(rate.is_number()) << show(rate);
  // At the rate found the payment of 12 periods pays off 1000.
  const auto pmt = wb.value_of("=PMT(" + std::to_string(rate.as_number()) + ",12,1000)");
  ASSERT_TRUE(pmt.is_number());
  EXPECT_NEAR(pmt.as_number(), -100.0, 1e-3);
}

TEST(FinancialFamily, BondsWithDatesFromCells) {
  // A1 the text 2008-02-15, A2 the serial of 2017-11-15; B: 2018-07-01, 2048-01-01 as serials;
  // C: settlement 2022-09-01 and maturity 2024-08-31 (month-end drift), D: 2023-10-15 and 2024-03-31.
  // Expected values are the worked examples of the bond and coupon rules.
  Workbook wb({{"A1", "'2008-02-15"}, {"A2", "43054"}, {"B1", "43282"}, {"B2", "54058"}, {"C1", "44805"},
               {"C2", "45535"}, {"D1", "45214"}, {"D2", "45382"}, {"E1", "0.0575"}, {"E2", "0.065"}});
  expect_table(wb, {
                       {"=PRICE(A1,A2,E1,E2,100,2,0)", "94.6343616213221"},
                       {"=PRICE(A1,A2,E1,E2,100,2,)", "94.6343616213221"},  // empty basis reads as 0
                       {"=ROUND(DURATION(B1,B2,0.08,0.09,2,1),6)", "10.919145"},
                       {"=ROUND(MDURATION(B1,B2,0.08,0.09,2,1),6)", "10.448943"},
                       {"=COUPPCD(C1,C2,2)", "44801"},                      // 2022-08-28
                       {"=COUPNUM(C1,C2,2)", "4"},
                       {"=COUPPCD(D1,D2,4,1)", "45199"},
                       {"=COUPDAYSNC(D1,D2,4,1)", "76"},
                       {"=PRICE(A1,A2,E1,E2,100,3,0)", "#NUM!"},
                       {"=MDURATION(B2,B1,0.08,0.09,2,1)", "#NUM!"},
                   });
  EXPECT_EQ(wb.value_of("=PRICE(A1,A2,E1,E2,100,3,0)").error_message(),
            "PRICE: frequency must be 1, 2, or 4, got 3");
  EXPECT_EQ(wb.value_of("=MDURATION(B2,B1,0.08,0.09,2,1)").error_message(),
            "DURATION: settlement must be before maturity");
}

TEST(EngineeringFamily, CellsAndBroadcasts) {
  Workbook wb({{"A1", "10"}, {"A2", "255"}, {"A3", "'1010"}, {"B1", "4"}});
  expect_table(wb, {
                       {"=DEC2BIN(A1)", "\"1010\""},
                       {"=DEC2BIN(A1,8)", "\"00001010\""},
                       {"=DEC2HEX(A1:A2)", "{\"A\";\"FF\"}"},
                       {"=BIN2DEC(A3)", "10"},
                       {"=BITAND(A1:A2,{6,12})", "{2,8;6,12}"},
                       {"=BITLSHIFT(1,B1)", "16"},
                       {"=DELTA(A1,10)", "1"},
                       {"=DELTA(A1)", "0"},
                       {"=GESTEP(A1:A2,100)", "{0;1}"},
                       {"=CONVERT(A1,\"m\",\"cm\")", "1000"},
                       {"=COMPLEX(3,B1)", "\"3+4i\""},
                       {"=IMABS(COMPLEX(3,B1))", "5"},
                       {"=DEC2BIN(B9)", "\"0\""},                 // an empty cell is 0
                       {"=COMPLEX(1,1,)", "#VALUE!"},              // an empty suffix is no suffix
                       {"=COMPLEX(1,1,B9)", "#VALUE!"},
                       {"=COMPLEX(1,-1,\"j\")", "\"1-j\""},
                   });
}

}  // namespace
