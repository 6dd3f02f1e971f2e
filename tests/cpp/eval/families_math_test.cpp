// Math and information functions through the evaluator: reference arguments
// (blanks, texts, booleans and errors on the sheet), array literals, and
// arguments written but left empty. Expected values are worked by hand from
// the functions' rules unless a comment names another source.
#include <gtest/gtest.h>

#include "common/workbook_fixture.h"

namespace {

using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;

struct Case {
  const char* formula;
  const char* expected;
};

void expect_table(Workbook& wb, std::initializer_list<Case> cases, std::string_view at = {}) {
  for (const Case& c : cases) EXPECT_EQ(show(wb.value_of(c.formula, at)), c.expected) << c.formula;
}

TEST(MathFamily, RangesSkipTextsThatDirectArgumentsRead) {
  // A1:A4 = 2, TRUE, "x", "4"; B1 blank; C1:C2 = 3, #N/A.
  Workbook wb({{"A1", "2"}, {"A2", "TRUE"}, {"A3", "x"}, {"A4", "'4"}, {"C1", "3"}, {"C2", "#N/A"}});
  expect_table(wb, {
                       {"=PRODUCT(A1:A4)", "2"},          // only the number 2 counts in a range
                       {"=PRODUCT(A3:A4)", "0"},          // texts only: nothing to multiply
                       {"=PRODUCT(2,TRUE)", "2"},
                       {"=PRODUCT(C1:C2)", "#N/A"},
                       {"=SUMSQ(3,TRUE,\"4\")", "9"},     // non-numbers are ignored even when direct
                       {"=SUMSQ(A1:A4,C1)", "13"},        // range: only 2 and 3 (4 + 9)
                       {"=SUMSQ(A1:A4,\"x\")", "4"},
                       {"=SUMSQ(B1)", "0"},
                       {"=SIGN(B1)", "0"},                // empty cell reads as 0
                       {"=ABS(A4)", "4"},                 // a scalar parameter reads numeric text
                       {"=ABS(A3)", "#VALUE!"},
                       {"=MOD(5,B1)", "#DIV/0!"},         // empty divisor is 0
                       {"=MOD(#N/A,0)", "#N/A"},
                       {"=MOD(\"x\",#REF!)", "#REF!"},    // the error wins over the conversion failure
                   });
  EXPECT_EQ(wb.value_of("=MOD(5,B1)").error_message(), "MOD: divisor must not be 0");
}

TEST(MathFamily, BroadcastOverRangesAndArrayLiterals) {
  Workbook wb({{"A1", "-1"}, {"A2", "2"}, {"A3", "-3"}, {"B1", "2"}, {"C1", "3"}});
  expect_table(wb, {
                       {"=ABS(A1:A3)", "{1;2;3}"},
                       {"=ABS({-1,2,-3;4,-5,6})", "{1,2,3;4,5,6}"},
                       {"=MOD(A1:A3,B1:C1)", "{1,2;0,2;1,0}"},  // 3x1 by 1x2: -1 mod 2 = 1, -1 mod 3 = 2...
                       {"=MOD({1,2;3,4;5,6},{1,2;3,4})", "#VALUE!"},  // 3x2 against 2x2
                       {"=ABS({-7})", "{7}"},                   // a 1x1 array stays an array
                       {"=POWER({2,3},{3;2})", "{8,27;4,9}"},
                   });
}

TEST(MathFamily, EmptyArgumentsTakeTheRowDefaults) {
  Workbook wb({{"A1", "100"}});
  expect_table(wb, {
                       {"=LOG(100,)", "2"},         // LOG's empty base is 10
                       {"=LOG(A1)", "2"},
                       {"=ROUND(2.5,)", "3"},       // empty digits read as 0: half away from zero
                       {"=ROUND(-2.5,)", "-3"},
                       {"=ROUND(1.25,1)", "1.3"},
                       {"=ROUNDDOWN(-1.99,)", "-1"},
                       {"=MROUND(10,)", "0"},
                       {"=ROUND(1,2,3)", "#VALUE!"},
                       {"=ROUND({1.4;2.6},)", "{1;3}"},
                       {"=MOD({3;4},)", "{#DIV/0!;#DIV/0!}"},
                       {"=BITAND(5,)", "0"},
                       {"=SWITCH(3,3,\"x\",)", "\"x\""},
                       {"=SWITCH(4,3,\"x\",)", "<null>"},        // the default written empty
                   });
  EXPECT_EQ(wb.value_of("=ROUND(1,2,3)").error_message(), "ROUND accepts at most 2 argument(s), got 3");
}

TEST(MathFamily, SumOfSquaresFamiliesAndMatricesOverRanges) {
  // A1:A2 = 1, 2; B1:B2 = 3, blank; C1:C2 = "2", "abc"; D1:D3 = 1,2,3.
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"B1", "3"}, {"C1", "'2"}, {"C2", "abc"},
               {"D1", "1"}, {"D2", "2"}, {"D3", "3"}, {"E1", "2"}, {"E2", "1"}, {"F1", "1"}, {"F2", "3"}});
  expect_table(wb, {
                       {"=SUMX2MY2(A1:A2,B1:B2)", "-4"},   // (1-9) + (4-0): the blank counts as 0
                       {"=SUMX2PY2(A1:A2,C1:C1)", "#VALUE!"},
                       {"=SUMXMY2(A1:A1,C1:C1)", "1"},     // the text 2 counts as 2
                       {"=SUMXMY2(A1:A2,C1:C2)", "#VALUE!"},
                       {"=SUMX2MY2(A1:A2,B1)", "#VALUE!"},
                       {"=MMULT(A1:A2,{1,2})", "{1,2;2,4}"},
                       {"=MDETERM(E1:F2)", "5"},           // 2*3 - 1*1
                       {"=MINVERSE({2,0;0,4})", "{0.5,0;0,0.25}"},
                       {"=MUNIT(2)", "{1,0;0,1}"},
                       {"=MDETERM(A1:B2)", "-6"},          // a blank in a matrix is 0: 1*0 - 3*2
                       {"=MDETERM(B1:C2)", "#VALUE!"},     // the text abc
                   });
  EXPECT_EQ(wb.value_of("=SUMX2MY2(A1:A2,B1)").error_message(), "SUMX2MY2: arrays must be same size, got 2 and 1");
}

TEST(InformationFamily, CellsOfEveryKind) {
  // A1 blank (never written), A2 empty text, A3 " ", A4 0, A5 #N/A, A6 TRUE, A7 "x", A8 =1/0.
  Workbook wb({{"A2", "'"}, {"A3", "' "}, {"A4", "0"}, {"A5", "#N/A"}, {"A6", "TRUE"}, {"A7", "x"}, {"A8", "=1/0"}});
  wb.recalc();
  expect_table(wb, {
                       {"=ISBLANK(A1)", "TRUE"},
                       {"=ISBLANK(A2)", "FALSE"},
                       {"=ISBLANK(A1:A3)", "{TRUE;FALSE;FALSE}"},
                       {"=COUNTBLANK(A1:A5)", "2"},        // blank and empty text
                       {"=ISTEXT(A2)", "TRUE"},
                       {"=ISNUMBER(A4)", "TRUE"},
                       {"=ISLOGICAL(A6)", "TRUE"},
                       {"=ISNA(A5)", "TRUE"},
                       {"=ISERR(A5)", "FALSE"},
                       {"=ISERR(A8)", "TRUE"},
                       {"=ISERROR(A5:A8)", "{TRUE;FALSE;FALSE;TRUE}"},
                       {"=ISNONTEXT(A1)", "TRUE"},
                       {"=ERROR.TYPE(A8)", "2"},
                       {"=ERROR.TYPE(A5)", "7"},
                       {"=ERROR.TYPE(A4)", "#N/A"},
                       {"=N(A6)", "1"},
                       {"=N(A7)", "0"},
                       {"=TYPE(A7)", "2"},
                       {"=TYPE(A6)", "4"},
                       {"=TYPE(A5)", "16"},
                       {"=TYPE({1,2})", "{1,1}"},          // TYPE's parameter is scalar: broadcast
                       {"=ISEVEN(A4)", "TRUE"},
                       {"=ISODD(3.7)", "TRUE"},
                       {"=NA()", "#N/A"},
                   });
}

TEST(InformationFamily, RegisteredInformationOfCells) {
  // A1 " 3 ", A2 TRUE, A3 empty text, A4 blank, A5 #SPILL!, A6 x, A7 5.
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1", {{"A1", "' 3 "}, {"A2", "TRUE"}, {"A3", "'"}, {"A5", "#SPILL!"}, {"A6", "x"}, {"A7", "5"}}, 10, 5}});
  expect_table(wb, {
                       {"=ISODD(A1)", "TRUE"},
                       {"=ISODD(A2)", "#VALUE!"},
                       {"=ISODD(A3)", "#VALUE!"},
                       {"=ISODD(A4)", "FALSE"},
                       {"=ERROR.TYPE(A5)", "#N/A"},
                       {"=INFO(\"RECALC\")", "\"Automatic\""},
                       {"=INFO(1)", "#N/A"},
                       {"=CELL(\"type\")", "\"b\""},
                       {"=CELL(\"TYPE\",A6)", "\"l\""},
                       {"=CELL(\"type\",A7)", "\"v\""},
                       {"=CELL(\"type\",A4)", "\"b\""},
                       {"=CELL(\" type\",A6)", "#N/A"},
                       {"=ISREF(A1)", "TRUE"},
                       {"=ISREF(#REF!)", "FALSE"},
                       {"=T(A7)", "\"\""},
                       {"=T(A5)", "#SPILL!"},
                       {"=ISNONTEXT(A3)", "FALSE"},
                   });
  EXPECT_EQ(wb.value_of("=ERROR.TYPE(A5)").error_message(), "ERROR.TYPE: unrecognized error variant");
}

}  // namespace
