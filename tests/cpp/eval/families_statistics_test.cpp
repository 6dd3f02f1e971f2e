// Statistical functions through the evaluator: samples from ranges holding
// texts, booleans, blanks and errors; paired ranges; trend arrays as spilled
// shapes; the conditional aggregates over sheet ranges. Expected values are
// worked by hand or with Python's statistics module, as each comment says.
#include <gtest/gtest.h>

#include "common/eval_tables.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;

TEST(StatisticsFamily, SamplesFromRangesAndDirectValues) {
  // A1:A5 = 1, TRUE, "x", '4 (text), 3; A6 blank; B1 #N/A.
  Workbook wb({{"A1", "1"}, {"A2", "TRUE"}, {"A3", "x"}, {"A4", "'4"}, {"A5", "3"}, {"B1", "#N/A"}});
  expect_table(wb, {
                       {"=STDEV.S(A1:A6)", "1.4142135623731"},    // 1 and 3 only (Python: stdev)
                       {"=STDEV.S(1,TRUE,3)", "1.4142135623731"}, // a direct boolean is not counted either
                       {"=VARA(A1:A6)", "2.7"},                   // 1, 1, 0, 4, 3 (Python: variance)
                       {"=AVERAGEA(A1:A6)", "1.8"},               // 9 / 5
                       {"=MAXA(A1:A4)", "4"},                     // the text 4 counts as 4
                       {"=VAR.P(A1:A6,B1)", "#N/A"},
                       {"=DEVSQ(A1:A6)", "2"},
                       {"=GEOMEAN(A1:A6)", "1.73205080756888"},   // sqrt(3)
                       {"=STDEV.S(A3:A4)", "#DIV/0!"},
                       {"=FISHER({0.5,1})", "{0.549306144334055,#NUM!}"},
                   });
}

TEST(StatisticsFamily, PairedRanges) {
  // A: 1, 2, 3, 4; B: 2, "t", 6, 8; C: 1, 3, 2, 5; D: 5, 5, 5; E: 2, 4, 6.
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "4"}, {"B1", "2"}, {"B2", "t"}, {"B3", "6"},
               {"B4", "8"}, {"C1", "1"}, {"C2", "3"}, {"C3", "2"}, {"C4", "5"}, {"D1", "5"}, {"D2", "5"},
               {"D3", "5"}, {"E1", "2"}, {"E2", "4"}, {"E3", "6"}, {"F1", "#DIV/0!"}});
  expect_table(wb, {
                       {"=CORREL(A1:A4,B1:B4)", "1"},          // the text drops position 2
                       {"=CORREL(A1:A4,E1:E3)", "#N/A"},       // different lengths
                       {"=CORREL({1,2,3,4},{2,4,6})", "#N/A"},
                       {"=CORREL(A1:A3,E1:E3)", "1"},
                       {"=CORREL(A1:A3,D1:D3)", "#DIV/0!"},
                       {"=ROUND(RSQ(C1:C4,A1:A4),4)", "0.6914"},  // Python: correlation squared
                       {"=SLOPE(E1:E3,A1:A3)", "2"},
                       {"=INTERCEPT(E1:E3,A1:A3)", "0"},
                       {"=FORECAST.LINEAR(4,E1:E3,A1:A3)", "8"},
                       {"=FORECAST.LINEAR(A1:A2,E1:E3,A1:A3)", "#VALUE!"},
                       {"=FORECAST.LINEAR(\" 4 \",E1:E3,A1:A3)", "8"},
                       {"=COVARIANCE.S(A1:A3,E1:E3)", "2"},
                       {"=SLOPE(E1:E3,D1:D3)", "#DIV/0!"},
                       {"=CORREL(A1:A2,F1:F2)", "#DIV/0!"},
                   });
  EXPECT_EQ(wb.value_of("=CORREL(A1:A3,D1:D3)").error_message(), "CORREL: one or both arrays have zero variance");
  EXPECT_EQ(wb.value_of("=SLOPE(E1:E3,D1:D3)").error_message(), "SLOPE: all x values are identical");
}

TEST(StatisticsFamily, ErrorCellsWithAndWithoutMessages) {
  // A2 holds the error of a formula, which carries its message; C2 a typed error, without one.
  Workbook wb({{"A1", "1"}, {"A2", "=SQRT(-1)"}, {"A3", "3"}, {"A4", "4"}, {"B1", "2"}, {"B2", "5"}, {"B3", "6"},
               {"B4", "8"}, {"C1", "1"}, {"C2", "#NUM!"}, {"C3", "3"}, {"C4", "4"}});
  wb.recalc();
  ASSERT_TRUE(wb.value("A2").has_error_message());
  expect_table(wb, {
                       {"=CORREL(A1:A4,B1:B4)", "1"},  // passed over like a text: (1,2), (3,6), (4,8)
                       {"=SLOPE(B1:B4,A1:A4)", "2"},
                       {"=CORREL(C1:C4,B1:B4)", "#NUM!"},
                       {"=VAR.S(A1:A4)", "#NUM!"},
                       {"=CONCAT(A1:A2)", "#NUM!"},
                       {"=SORT(A1:A4)", "{1;3;4;#NUM!}"},  // errors sort after numbers
                   });
  // Collected errors lose their message; a single value passed on keeps it.
  EXPECT_FALSE(wb.value_of("=VAR.S(A1:A4)").has_error_message());
  EXPECT_FALSE(wb.value_of("=CONCAT(A1:A2)").has_error_message());
  EXPECT_FALSE(wb.value_of("=HSTACK(A2,1)").as_array().at(0, 0).has_error_message());
  EXPECT_EQ(wb.value_of("=CONCATENATE(A2)").error_message(), "SQRT: number must be >= 0, got -1");
}

TEST(StatisticsFamily, TrendArraysSpill) {
  // ys 2, 4, 6 in A1:A3, xs 1, 2, 3 in B1:B3, new xs 4, 5 in C1:C2; G: 2, 4, 8.
  Workbook wb({{"A1", "2"}, {"A2", "4"}, {"A3", "6"}, {"B1", "1"}, {"B2", "x"}, {"B3", "3"}, {"C1", "4"},
               {"C2", "5"}, {"D1", "1"}, {"D2", "2"}, {"D3", "3"}, {"G1", "2"}, {"G2", "4"}, {"G3", "8"},
               {"E5", "=LINEST(A1:A3,D1:D3)"}, {"E7", "=TREND(A1:A3,D1:D3,C1:C2)"}});
  wb.recalc();
  expect_table(wb, {
                       {"=LINEST(A1:A3,D1:D3)", "{2,0}"},
                       {"=LINEST(A1:A3,D1:D3,TRUE,TRUE)", "{2,0}"},
                       {"=TREND(A1:A3)", "{2,4,6}"},
                       {"=TREND(A1:A3,D1:D3,C1:C2)", "{8,10}"},
                       {"=ROUND(GROWTH(G1:G3,D1:D3,4),9)", "{16}"},  // always one row, here of one
                       {"=TREND(A1:A3,B1:B3)", "#N/A"},         // the text leaves 2 xs against 3 ys
                       {"=GROWTH({2;0;8},D1:D3)", "#NUM!"},
                   });
  EXPECT_EQ(wb.value_of("=TREND(A1:A3,B1:B3)").error_message(),
            "TREND: known_xs length (2) must match known_ys length (3) and be >= 2");
  // The spilled results land beside their anchors.
  EXPECT_EQ(show(wb.value("E5")), "2");
  EXPECT_EQ(show(wb.value("F5")), "0");
  EXPECT_EQ(show(wb.value("F7")), "10");
}

TEST(StatisticsFamily, ConditionalAggregatesOverSheetRanges) {
  // A1:A4 = 1, 2, 3, 4; B1:B2 = 10, 20; C1:C4 = a, blank, "", b; D1:D4 = 5, ' 5 ', TRUE, 'true';
  // E1:E4 = 1, #N/A, 3, 4; F1:F5 = x, y, x, y, x.
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "4"}, {"B1", "10"}, {"B2", "20"}, {"C1", "a"},
               {"C3", "'"}, {"C4", "b"}, {"D1", "5"}, {"D2", "' 5 "}, {"D3", "TRUE"}, {"D4", "'tRuE"},
               {"E1", "1"}, {"E2", "#N/A"}, {"E3", "3"}, {"E4", "4"}, {"F1", "x"}, {"F2", "y"}, {"F3", "x"},
               {"F4", "y"}, {"F5", "x"}});
  expect_table(wb, {
                       {"=SUMIF(A1:A4,\">2\")", "7"},
                       {"=SUMIF(A1:A4,\">2\",B1:B2)", "0"},        // positions 3 and 4 have no sum cell
                       {"=SUMIF(C1:C4,\"\",A1:A4)", "5"},          // the blank and the empty text
                       {"=COUNTIF(C1:C4,\"<>\")", "3"},
                       {"=COUNTIF(C1:C4,\"*\")", "3"},             // texts, the empty one included
                       {"=COUNTIF(F1:F5,{\"x\",\"y\"})", "{3,2}"},
                       {"=COUNTIFS(A1:A4,{\">1\",\">2\"})", "{3,2}"},
                       {"=COUNTIF(D1:D4,5)", "2"},                 // the number and the padded text
                       {"=COUNTIF(D1:D4,\"TRUE\")", "2"},          // the boolean and the text in any case
                       {"=AVERAGEIF(A1:A4,\"z\")", "#DIV/0!"},
                       {"=AVERAGEIFS(A1:A4,F1:F4,\"x\")", "2"},
                       // The *IFS functions refuse ranges whose rows and columns differ;
                       // SUMIF keeps pairing from the start.
                       {"=SUMIFS(A1:A4,F1:F5,\"x\")", "#VALUE!"},
                       {"=SUMIFS(A1:A5,F1:F5,\"x\")", "4"},
                       {"=SUMIFS(A:A,F:F,\"x\")", "4"},
                       {"=SUMIFS(A:A,F1:F5,\"x\")", "#VALUE!"},
                       {"=SUMIFS(A1:B2,F1:F4,\"x\")", "#VALUE!"},  // same count, other shape
                       {"=COUNTIFS(A1:A4,\">1\",F1:F5,\"x\")", "#VALUE!"},
                       {"=AVERAGEIFS(A1:A4,F1:F4,\"x\",E1:E3,\">0\")", "#VALUE!"},
                       {"=MAXIFS(A1:A4,F1:F3,\"x\")", "#VALUE!"},
                       {"=MINIFS(A1,F1:F2,\"x\")", "#VALUE!"},
                       {"=SUMIFS({1,2,3},{\"x\",\"y\"},\"x\")", "#VALUE!"},
                       {"=SUMIFS({1,2},{\"x\",\"y\"},\"x\")", "1"},
                       {"=SUMIF(F1:F5,\"x\",A1:A4)", "4"},
                       {"=MAXIFS(C1:C4,A1:A4,\">0\")", "0"},       // no number among the matches
                       {"=MAXIFS(E1:E4,A1:A4,\">0\")", "#N/A"},
                       {"=MINIFS(E1:E4,A1:A4,\">2\")", "3"},
                       {"=SUMIFS(A1:A4,E1:E4,#N/A)", "2"},         // an error criterion matches that error
                       {"=SUMIF(#DIV/0!,1)", "#DIV/0!"},
                       {"=COUNTIFS(A1:A4)", "#VALUE!"},
                   });
  EXPECT_EQ(wb.value_of("=AVERAGEIF(A1:A4,\"z\")").error_message(), "AVERAGEIF: no matching values found");
}

TEST(StatisticsFamily, ConditionalAggregatesPairByPosition) {
  // A1:B2 = 1, 2 / 3, 4; D1:D4 = 10..40; E1:E3 = apple, banana, avocado; Data!A1:B3 = x/1, y/2, x/3.
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1",
       {{"A1", "1"}, {"B1", "2"}, {"A2", "3"}, {"B2", "4"}, {"D1", "10"}, {"D2", "20"}, {"D3", "30"}, {"D4", "40"},
        {"E1", "apple"}, {"E2", "banana"}, {"E3", "avocado"}, {"F1", "2"}}},
      {"Data", {{"A1", "x"}, {"A2", "y"}, {"A3", "x"}, {"B1", "1"}, {"B2", "2"}, {"B3", "3"}}}});
  expect_table(wb, {
                       {"=SUMIF(A1:B2,\">1\",D1:D4)", "90"},        // range cells 2, 3, 4 row by row: D2:D4
                       {"=SUMIF(A:A,\">2\",B:B)", "4"},
                       {"=SUMIF(D1:D4,\">\"&F1*10)", "70"},
                       {"=COUNTIF(E1:E3,\"a*\")", "2"},
                       {"=COUNTIFS(E1:E3,\"?pple\",D1:D3,10)", "1"},
                       {"=SUMIF(Data!A:A,\"x\",Data!B:B)", "4"},
                       {"=AVERAGEIFS(D1:D4,D1:D4,\">=20\",D1:D4,\"<40\")", "25"},
                       {"=SUMIF(D1:D4,F1:F1)", "0"},                  // a one-element criterion is single
                   });
  EXPECT_EQ(wb.value_of("=COUNTIFS(A1:A4)").error_message(), "COUNTIFS requires at least 2 argument(s), got 1");
}

}  // namespace

namespace {

// Whole columns of different fill are the same length: the read is cut to the
// sheet, not to each column.
TEST(StatisticsFamily, PairedWholeColumnsOfDifferentFill) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "4"}, {"B1", "2"}, {"B2", "4"}, {"B3", "6"}});
  expect_table(wb, {
                       {"=CORREL(A:A,B:B)", "1"},
                       {"=SLOPE(B:B,A:A)", "2"},
                       {"=CORREL(A1:A4,B1:B3)", "#N/A"},
                   });
}

}  // namespace
