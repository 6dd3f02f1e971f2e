// The evaluator's own functions: logical and conditional, range aggregates,
// reference, information and clock. Expected values follow from the cell
// texts and the functions' rules; dates from the 1900 serial system.
#include <gtest/gtest.h>

#include <cmath>

#include "common/eval_tables.h"
#include "values/now.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using values::CellValue;

TEST(Logical, IfAndItsLazyBranches) {
  Workbook wb({{"A1", "'abc"}, {"A2", "#N/A"}, {"B1", "1"}, {"B2", "0"}});
  expect_table(wb, {
                       {"=IF(A1,1,2)", "#VALUE!"},  // a text cell is no truth value
                       {"=IF(TRUE)", "TRUE"},
                       {"=IF(FALSE)", "FALSE"},
                       {"=IF(FALSE,1)", "FALSE"},
                       {"=IF(TRUE,,2)", "0"},
                       {"=IF(#DIV/0!,1,2)", "#DIV/0!"},
                       {"=IF(TRUE,1,1/0)", "1"},
                       {"=IF(TRUE,1,FOO())", "1"},
                       {"=IF(B1:B2,\"y\",\"n\")", "{\"y\";\"n\"}"},
                       {"=IF({TRUE,FALSE;FALSE,TRUE},{1,2;3,4},0)", "{1,0;0,4}"},
                       {"=IF({TRUE,FALSE;FALSE,TRUE},{9},0)", "{9,0;0,<null>}"},
                       {"=IF({1,#N/A},1,2)", "{1,#N/A}"},
                       // A condition that is no truth value is the conversion's error; no branch runs.
                       {"=IF(\"apple\",1,2)", "#VALUE!"},
                       {"=IF(\"apple\",1,FOO())", "#VALUE!"},
                       {"=IF(\"TRUE\",1,2)", "1"},
                       {"=IF(\"false\",1,2)", "2"},
                       {"=IF(\"\",1,2)", "#VALUE!"},
                       {"=IF({1,\"x\",\"FALSE\"},1,2)", "{1,#VALUE!,2}"},
                       {"=IF(1,2,3,4)", "#VALUE!"},
                   });
}

TEST(Logical, IfsIferrorIfnaAndOrNot) {
  Workbook wb({{"A1", "'x"}, {"A2", "=1/0"}, {"C1", ""}});
  wb.recalc();
  expect_table(wb, {
                       {"=IFS(\"abc\",1)", "#VALUE!"},
                       {"=IFS(FALSE,1,FALSE,2)", "#N/A"},
                       {"=IFS(TRUE,1,1/0,2)", "1"},
                       {"=IFS({TRUE,FALSE,FALSE},1,{FALSE,TRUE},2)", "{1,2,#N/A}"},
                       {"=IFS({TRUE,FALSE},{5,6},TRUE,0)", "{5,0}"},
                       {"=IFS(TRUE,1,FALSE)", "#VALUE!"},
                       {"=IFERROR({1,#N/A,3},0)", "{1,0,3}"},
                       {"=IFERROR({1,2},FOO())", "{1,2}"},
                       {"=IFERROR(1/0,\"z\")", "\"z\""},
                       {"=IFERROR({1,#DIV/0!,#N/A},0)", "{1,0,0}"},
                       {"=IFNA({1,#DIV/0!,#N/A},0)", "{1,#DIV/0!,0}"},
                       {"=IFNA(A2,0)", "#DIV/0!"},
                       {"=IFERROR(1)", "#VALUE!"},
                       {"=AND(TRUE,A1)", "TRUE"},
                       {"=AND(A1)", "#VALUE!"},
                       {"=AND(FALSE,#N/A)", "#N/A"},
                       {"=AND(1,\"TRUE\")", "TRUE"},
                       {"=OR(C1:C3)", "#VALUE!"},
                       {"=OR(0,{0,2})", "TRUE"},
                       {"=AND()", "#VALUE!"},
                       {"=NOT({1,0})", "{FALSE,TRUE}"},
                       {"=NOT({0,\"x\",TRUE})", "{TRUE,#VALUE!,FALSE}"},
                       {"=NOT(1,2)", "#VALUE!"},
                   });
}

TEST(Aggregates, DirectAndReferencedValues) {
  Workbook wb({{"A1", "TRUE"}, {"A2", "'5"}, {"A3", "2"}, {"B1", ""}, {"C1", "TRUE"}, {"D1", "#N/A"},
               {"E1", "1"}, {"E2", "=NA()"}, {"F1", "'"}});
  wb.recalc();
  expect_table(wb, {
                       {"=SUM(A1:A3)", "2"},
                       {"=SUM(TRUE,\"5\",2)", "3"},
                       {"=COUNT(A1:A3)", "1"},
                       {"=COUNTA(A1:A3)", "3"},
                       {"=AVERAGE(B1:B3)", "#DIV/0!"},
                       {"=AVERAGE(C1)", "#DIV/0!"},
                       {"=AVERAGE(TRUE)", "1"},
                       {"=SUM(INDEX(A1:A3,2))", "0"},  // the text that INDEX picks is not a number
                       {"=SUM(A1)", "0"},
                       {"=SUM((A1))", "0"},
                       {"=SUM(A1+0)", "1"},
                       {"=AVERAGE(2,Z99+0)", "1"},
                       {"=MIN(3,{4,\"\"})", "3"},
                       {"=MAX(A2,\"9\")", "0"},
                       {"=MIN(A2)", "0"},
                       {"=SUM(E1:E2)", "#N/A"},
                       {"=SUM(1E308,1E308)", "#NUM!"},
                       {"=SUM(0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1)", "1"},
                       {"=COUNT(D1,1)", "1"},
                       {"=COUNTA(D1,B1)", "1"},
                       {"=MAX(-5,D1)", "#N/A"},
                       {"=SUM()", "0"},
                       // Only a scalar argument is direct; an array's Booleans are passed over.
                       {"=AVERAGE(IF({1,0,1}=1,{1,5,3}))", "2"},
                       {"=SUM({TRUE,2})", "2"},
                       {"=SUM(TRUE,2)", "3"},
                       {"=COUNT({TRUE,1})", "1"},
                       {"=MAX({TRUE},0.5)", "0.5"},
                       {"=MIN(IF({1,0},3),5)", "3"},
                       {"=AVERAGE({1,\"\",TRUE},FALSE)", "0.5"},
                   });
  auto sum = wb.value_of("=SUM(E1:E2)");
  EXPECT_FALSE(sum.has_error_message());
  // Ten tenths: the compensated sum is exactly 1.
  EXPECT_EQ(wb.value_of("=SUM(0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1)").as_number(), 1.0);
}

TEST(Aggregates, CountBlankCountsTheRectangleInEveryPath) {
  // The sheet has 10 rows; only A1, A2 and A4 hold something (A2 an empty text).
  Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"A1", "1"}, {"A2", "'"}, {"A4", "x"}, {"C1", "1"}}, 10, 3}});
  expect_table(wb, {
                       {"=COUNTBLANK(A1:A6)", "4"},      // column read
                       {"=COUNTBLANK((A1:A6))", "4"},
                       {"=COUNTBLANK(A1:B6)", "10"},     // materialised rectangle
                       {"=COUNTBLANK(A:A)", "8"},        // clipped to the sheet's 10 rows
                       {"=COUNTBLANK(A5:A20)", "6"},
                       {"=COUNTBLANK(B1:B4)", "4"},      // a column without values
                       {"=COUNTBLANK(A1:A3,A4)", "2"},
                       {"=COUNTBLANK({1,\"\"})", "1"},
                   });
  // Under overrides (no column reads) the same answers.
  EXPECT_EQ(show(wb.what_if("=COUNTBLANK(A1:A6)", {})), "4");
  EXPECT_EQ(show(wb.what_if("=COUNTBLANK(A:A)", {})), "8");
  EXPECT_EQ(show(wb.what_if("=COUNTBLANK(A1:A6)", {{"A1", "'"}})), "5");
}

TEST(Aggregates, TooLargeRangesReadTheValuesHeld) {
  Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"A1", "1"}}},
                                      {"Big", {{"A1", "1"}, {"C3", "x"}, {"B900000", "#N/A"}}, 1048576, 3}});
  EXPECT_EQ(show(wb.value_of("=COUNT(Big!A:C)")), "1");
  EXPECT_EQ(show(wb.value_of("=COUNTA(Big!A:C,Big!A1)")), "4");
  EXPECT_EQ(show(wb.value_of("=COUNTBLANK(Big!A:C)")), std::to_string(1048576 * 3 - 3));
  EXPECT_EQ(show(wb.value_of("=SUM(Big!A1:C2)")), "1");               // small: materialised
  EXPECT_EQ(show(wb.value_of("=SUM(Big!A:C)")), "#N/A");              // errors still reach the sum
  EXPECT_EQ(show(wb.value_of("=MAX(Big!A:A,Big!C:C)")), "1");
  EXPECT_EQ(show(wb.value_of("=SUM(Big!A:A)")), "1");  // one column is read in place
}

TEST(ReferenceFunctions, RowsColumnsAndCell) {
  Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"C5", "=ROW()*10+COLUMN()"}, {"A1", "=1"}, {"B1", "2"}}},
                                      {"Sheet2", {{"A7", "1"}}}, {"Sheet3", {}}});
  wb.recalc();
  EXPECT_EQ(show(wb.value("C5")), "53");
  expect_table(wb, {
                       {"=ROW(B2:D4)", "{2;3;4}"},
                       {"=COLUMN(B2:D4)", "{2,3,4}"},
                       {"=ROW(B3:B3)", "3"},
                       {"=ROW(Sheet2!A7)", "7"},
                       {"=ROW((A1))", "#VALUE!"},
                       {"=ROW(#N/A)", "#N/A"},
                       {"=ROW()", "#REF!"},  // no current cell
                       {"=ROWS(A1)", "1"},
                       {"=ROWS(B5:B2)", "4"},
                       {"=ROWS({1,2;3,4})", "2"},
                       {"=COLUMNS({1,2;3,4})", "2"},
                       {"=COLUMNS(A1:C1)", "3"},
                       {"=ROWS(1/0)", "1"},
                       {"=ROWS(A1,A2)", "#VALUE!"},
                       {"=CELL(\"ROW\",B3)", "3"},
                       {"=CELL(\"col\",Sheet2!B3:C9)", "2"},
                       {"=CELL(\"address\",Sheet2!B3:C9)", "\"$B$3\""},
                       {"=CELL(\"row\")", "#N/A"},
                       {"=CELL(5,A1)", "#VALUE!"},
                       {"=CELL(#N/A,A1)", "#N/A"},
                       {"=ISFORMULA(A1)", "TRUE"},
                       {"=ISFORMULA(B1)", "FALSE"},
                       {"=ISFORMULA(Z9)", "FALSE"},
                       {"=ISFORMULA(A1:A2)", "#VALUE!"},
                       {"=SHEET()", "3"},
                       {"=SHEETS()", "3"},
                       {"=SHEET(A1)", "1"},
                       {"=SHEET(#N/A)", "#N/A"},
                       {"=TABLE(A1,B1)", "#CALC!"},
                   });
  EXPECT_EQ(show(wb.value_of("=ROW()", "C5")), "5");
  EXPECT_EQ(show(wb.value_of("=COLUMN()", "C5")), "3");
}

TEST(ReferenceFunctions, Clock) {
  Workbook wb;
  const double before = values::now_serial();
  const CellValue now = wb.value_of("=NOW()");
  const double after = values::now_serial();
  ASSERT_TRUE(now.is_number());
  EXPECT_GE(now.as_number(), before);
  EXPECT_LE(now.as_number(), after);
  const CellValue today = wb.value_of("=TODAY(1/0)");
  ASSERT_TRUE(today.is_number());
  EXPECT_EQ(today.as_number(), std::floor(today.as_number()));
  EXPECT_LE(std::floor(before), today.as_number());
  EXPECT_LE(today.as_number(), std::floor(after));
}

TEST(ReferenceFunctions, RowUnderOverridesSeesTheReEvaluatedCell) {
  Workbook wb({{"C5", "=ROW()+A1"}, {"A1", "1"}, {"D9", "=C5"}});
  EXPECT_EQ(show(wb.what_if("=D9", {{"A1", "100"}})), "105");
}

TEST(Statistics, SpreadShapeAndMeans) {
  Workbook wb({{"A1", "1"}, {"A2", "'x"}, {"A3", "'y"}, {"B1", "#N/A"}, {"B2", "4"}});
  expect_table(wb, {
                       {"=VAR.S(1,2,3,4)", "1.66666666666667"},
                       {"=VAR.P(1,2,3,4)", "1.25"},
                       {"=STDEV.P(2,4,4,4,5,5,7,9)", "2"},
                       {"=VAR.S(A1:A3)", "#DIV/0!"},
                       {"=VARA(A1:A3)", "0.333333333333333"},
                       {"=AVERAGEA(\"2\",\" 3 \",\"abc\",TRUE)", "1.5"},
                       {"=AVERAGEA(\"\")", "#DIV/0!"},
                       {"=VAR(1)", "#DIV/0!"},
                       {"=VAR.S(B1:B2)", "#N/A"},
                       {"=KURT(3,3,3,3)", "#DIV/0!"},
                       {"=KURT(1,2,3)", "#DIV/0!"},
                       {"=KURT(1,2,3,4,10)", "3.152"},  // both by the textbook formulas in Python,
                       {"=SKEW(1,2,3,10)", "1.76363261480389"},
                       {"=SKEW.P(5,5,5)", "0"},
                       {"=SKEW.P(5)", "#DIV/0!"},
                       {"=GEOMEAN(1,0,4)", "#NUM!"},
                       {"=GEOMEAN(2,8)", "4"},
                       {"=HARMEAN(1,2,4)", "1.71428571428571"},
                       {"=DEVSQ(1,2,3)", "2"},
                       {"=AVEDEV(1,2,3,6)", "1.5"},
                       {"=MAXA(Z1:Z3)", "0"},
                       {"=MINA(TRUE,5)", "1"},
                       {"=MAXA(-2,FALSE)", "0"},
                       {"=STDEVA(\"7\",9)", "1.4142135623731"},
                       {"=VAR.S(TRUE,1,3)", "2"},
                       {"=STDEVP()", "#VALUE!"},
                   });
  EXPECT_EQ(wb.value_of("=VAR(1)").error_message(), "VAR.S: need at least 2 data points");
  EXPECT_EQ(wb.value_of("=KURT(1,2,3)").error_message(), "KURT: need at least 4 data points, got 3");
  EXPECT_EQ(wb.value_of("=KURT(3,3,3,3)").error_message(), "KURT: standard deviation is zero (all values identical)");
  EXPECT_EQ(wb.value_of("=SKEW.P(5)").error_message(), "SKEW.P: need at least 2 data points");
  EXPECT_EQ(wb.value_of("=GEOMEAN(1,0,4)").error_message(), "GEOMEAN: all values must be positive");
  EXPECT_EQ(wb.value_of("=AVERAGEA(\"\")").error_message(), "AVERAGEA: no values to average");
}

}  // namespace
