// Formulas through the whole evaluator against a small workbook. Expected
// values come from the operator rules (and, for dates, from the 1900 serials).
#include <gtest/gtest.h>

#include "common/eval_tables.h"
#include "eval/operators.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::show;
using eval_test::Workbook;

TEST(Operators, ArithmeticAndConversions) {
  Workbook wb({{"A1", "'1"}, {"A2", "' 2 "}, {"A3", "'"}, {"A4", "'abc"}, {"A5", "'1/2/2024"}, {"A6", "TRUE"}});
  expect_table(wb, {
                       {"=A1+1", "2"},
                       {"=A2*3", "6"},
                       {"=A3+1", "#VALUE!"},
                       {"=A4+1", "#VALUE!"},
                       {"=A5+0", "45293"},
                       {"=TRUE+TRUE", "2"},
                       {"=Z9+1", "1"},
                       {"=0.1+0.2-0.3", "0"},
                       {"=1.1-1-0.1", "0"},
                       {"=1-1E-20", "1"},
                       {"=1/0", "#DIV/0!"},
                       {"=#N/A+#DIV/0!", "#N/A"},
                       {"=A4+#N/A", "#VALUE!"},
                       {"=1E308*10", "#NUM!"},
                       {"=-0", "0"},
                       {"=50%", "0.5"},
                       {"=+A4", "\"abc\""},
                       {"=+A2", "2"},
                       {"=-A3", "#VALUE!"},
                       {"=-Z9", "0"},
                   });
}

TEST(Operators, PowerEdges) {
  Workbook wb;
  expect_table(wb, {
                       {"=0^0", "#NUM!"},
                       {"=0^-1", "#DIV/0!"},
                       {"=0^2", "0"},
                       {"=(-8)^(1/3)", "-2"},
                       {"=(-8)^0.5", "#NUM!"},
                       {"=(-1)^3", "-1"},
                       {"=(-1)^4", "1"},
                       {"=1^(1E300)", "1"},
                       {"=2^(1E300)", "#NUM!"},
                       {"=2^(-1E300)", "0"},
                       {"=(-2)^(1E300)", "#NUM!"},
                       {"=10^400", "#NUM!"},
                       {"=0.5^-2000", "#DIV/0!"},
                       {"=2^10", "1024"},
                   });
}

TEST(Operators, ComparisonsAndConcatenation) {
  Workbook wb({{"A1", "'a"}, {"A2", "'1"}, {"A3", "1.5"}});
  expect_table(wb, {
                       {"=\"a\"=\"A\"", "TRUE"},
                       {"=A2=1", "FALSE"},
                       {"=A2>1", "TRUE"},
                       {"=Z1=0", "TRUE"},
                       {"=Z1=\"\"", "TRUE"},
                       {"=Z1=FALSE", "TRUE"},
                       {"=0.1+0.2=0.3", "TRUE"},
                       {"=#N/A=1", "#N/A"},
                       {"=A1&A3", "\"a1.5\""},
                       {"=TRUE&\"\"", "\"TRUE\""},
                       {"=Z1&\"x\"", "\"x\""},
                       {"=\"x\"&#N/A", "#N/A"},
                   });
}

TEST(Operators, ArraysBroadcast) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "'a"}});
  expect_table(wb, {
                       {"={1,2,3}+{10;20}", "{11,12,13;21,22,23}"},
                       {"={1,2}+{1,2,3}", "#VALUE!"},
                       {"={1,2}*2", "{2,4}"},
                       {"=10-{1,2}", "{9,8}"},
                       {"={1,2}-10", "{-9,-8}"},
                       {"=-{1,\"a\"}", "{-1,#VALUE!}"},
                       {"=A1:A3*2", "{2;4;6}"},
                       {"=ABS({-1,2;-3,4})", "{1,2;3,4}"},
                       {"={1,2;3}", "#VALUE!"},
                       {"=A1:B2 A2:B3", "{#NULL!,#NULL!;#NULL!,#NULL!}"},
                   });
}

TEST(Operators, HelpersKeepOperandOrder) {
  EXPECT_TRUE(eval::nearly_equal(1e20, 1e20 + 1e6));
  EXPECT_TRUE(eval::nearly_equal(1, 1.00000000000005));
  EXPECT_FALSE(eval::nearly_equal(1, 1.000000001));
  EXPECT_FALSE(eval::nearly_equal(0, 1e-300));
}

}  // namespace
