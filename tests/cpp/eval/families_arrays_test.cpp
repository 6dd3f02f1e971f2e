// Dynamic-array, reshaping, classic lookup and database functions through the
// evaluator: ranges of mixed cells as sources, array literals, arguments
// written but left empty, and the results' shapes as spilled on the sheet.
// Expected values are worked by hand from the functions' rules.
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

TEST(DynamicArrayFamily, SortUniqueAndFilterOverRanges) {
  // A1:A5 = 3, 1, 2, 1, 3; B1:B5 = 2, blank, x, TRUE, #N/A (10 rows so B2 lies inside the sheet);
  // C1:C3 = b, A, a; D1:D5 = e, d, c, b, a.
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1",
       {{"A1", "3"}, {"A2", "1"}, {"A3", "2"}, {"A4", "1"}, {"A5", "3"}, {"B1", "2"}, {"B3", "x"}, {"B4", "TRUE"},
        {"B5", "#N/A"}, {"C1", "b"}, {"C2", "A"}, {"C3", "a"}, {"D1", "e"}, {"D2", "d"}, {"D3", "c"},
        {"D4", "b"}, {"D5", "a"}, {"E1", "0"}},
       10, 8}});
  expect_table(wb, {
                       {"=SORT(A1:A5)", "{1;1;2;3;3}"},
                       {"=SORT(A1:A5,,-1)", "{3;3;2;1;1}"},          // empty sort_index defaults to 1
                       {"=SORT(A1:A5,,)", "{1;1;2;3;3}"},
                       {"=SORT(B1:B5)", "{2;\"x\";TRUE;#N/A;<null>}"},
                       {"=SORT(B1:B5,1,-1)", "{<null>;#N/A;TRUE;\"x\";2}"},
                       {"=SORT(C1:C3)", "{\"A\";\"a\";\"b\"}"},     // equal texts keep their order
                       {"=SORT(A1:D5,4)", "{3,#N/A,<null>,\"a\";1,TRUE,<null>,\"b\";2,\"x\",\"a\",\"c\";1,<null>,\"A\",\"d\";3,2,\"b\",\"e\"}"},
                       {"=SORT(A1:C5,4)", "#VALUE!"},
                       {"=SORT(E1)", "{0}"},
                       {"=SORT(#DIV/0!)", "#DIV/0!"},
                       {"=SORTBY(D1:D5,A1:A5)", "{\"d\";\"b\";\"c\";\"e\";\"a\"}"},
                       {"=SORTBY(D1:D5,A1:A5,-1)", "{\"e\";\"a\";\"c\";\"d\";\"b\"}"},
                       {"=SORTBY(D1:D5,A1:A4)", "#VALUE!"},
                       {"=SORTBY(D1:D5,A1:A5,)", "{\"d\";\"b\";\"c\";\"e\";\"a\"}"},  // empty order: ascending
                       {"=UNIQUE(A1:A5)", "{3;1;2}"},
                       {"=UNIQUE(A1:A5,,TRUE)", "{2}"},               // by_col written empty: rows
                       {"=UNIQUE(C1:C3)", "{\"b\";\"A\"}"},           // A and a are one value
                       {"=UNIQUE({1;1},FALSE,TRUE)", "#CALC!"},
                       {"=FILTER(D1:D5,A1:A5>1)", "{\"e\";\"c\";\"a\"}"},
                       {"=FILTER(D1:D5,A1:A5>5,\"none\")", "\"none\""},
                       {"=FILTER(D1:D5,A1:A5>5,F9)", "<null>"},       // if_empty an empty cell
                       {"=FILTER(D1:D5,A1:A5>5)", "#CALC!"},
                       {"=FILTER(A1:A3,B1:B3)", "{3}"},                // the blank and the text x select nothing
                       {"=FILTER(D1:D3,A1:A2>1)", "#VALUE!"},
                   });
  EXPECT_EQ(wb.value_of("=SORT(A1:C5,4)").error_message(), "SORT: sort_index (4) exceeds number of columns (3)");
  EXPECT_EQ(wb.value_of("=FILTER(D1:D5,A1:A5>5)").error_message(), "FILTER: no rows matched the filter criteria");
  EXPECT_EQ(wb.value_of("=FILTER(D1:D3,A1:A2>1)").error_message(),
            "FILTER: include array dimensions (2x1) do not match data array (3x1)");
  EXPECT_EQ(wb.value_of("=SORTBY(D1:D5,A1:A4)").error_message(),
            "SORTBY: by_array length (4) does not match array row count (5)");
}

TEST(DynamicArrayFamily, SequencesAndReshapingSpill) {
  Workbook wb({{"A1", "=SEQUENCE(2,3)"}, {"A4", "=TRANSPOSE(A1:C2)"}, {"E1", "=VSTACK({1,2},{3})"},
               {"G1", "'3"}, {"G2", "x"}});
  wb.recalc();
  EXPECT_EQ(show(wb.value("C2")), "6");   // SEQUENCE's last cell
  EXPECT_EQ(show(wb.value("B6")), "6");   // the transpose of the spill, read back from the sheet
  EXPECT_EQ(show(wb.value("A6")), "3");
  EXPECT_EQ(show(wb.value("F2")), "#N/A");
  expect_table(wb, {
                       {"=SEQUENCE(3)", "{1;2;3}"},
                       {"=SEQUENCE(2,3,10,-0.5)", "{10,9.5,9;8.5,8,7.5}"},
                       {"=SEQUENCE(G1)", "{1;2;3}"},                  // a text holding 3
                       {"=SEQUENCE(G2)", "#VALUE!"},
                       {"=SEQUENCE(2,,5)", "#CALC!"},                 // columns written empty: 0, unlike left out
                       {"=SEQUENCE(2,1,5)", "{5;6}"},
                       {"=SEQUENCE(0)", "#CALC!"},
                       {"=TRANSPOSE(A1:C2)", "{1,4;2,5;3,6}"},
                       {"=TRANSPOSE(G1)", "{\"3\"}"},
                       {"=TAKE(A1:C2,-1)", "{4,5,6}"},
                       {"=TAKE(A1:C2,,2)", "{1,2;4,5}"},             // empty rows: all rows
                       {"=DROP(A1:C2,,-1)", "{1,2;4,5}"},
                       {"=CHOOSECOLS(A1:C2,3,1)", "{3,1;6,4}"},
                       {"=CHOOSEROWS(A1:C2,-1)", "{4,5,6}"},
                       {"=HSTACK({1;2},3)", "{1,3;2,#N/A}"},
                       {"=TOCOL(A1:C2,,TRUE)", "{1;4;2;5;3;6}"},
                       {"=TOROW(G1:G3,1)", "{\"3\",\"x\"}"},           // the blank G3 dropped
                       {"=WRAPROWS(SEQUENCE(5),2,\"x\")", "{1,2;3,4;5,\"x\"}"},
                       {"=EXPAND({1,2},2,3,0)", "{1,2,0;0,0,0}"},
                       {"=EXPAND({1,2},2,,0)", "#VALUE!"},           // columns written empty: 0
                   });
  EXPECT_EQ(wb.value_of("=SEQUENCE(0)").error_message(), "SEQUENCE: rows (0) and columns (1) must be positive");
}

TEST(DynamicArrayFamily, RegisteredFunctionsUnderWhatIfValues) {
  // The same calls under overrides: every cell read again, formula cells evaluated anew.
  Workbook wb({{"A1", "3"}, {"A2", "1"}, {"A3", "2"}, {"B1", "=A1*10"}, {"C1", "x"}, {"C2", "y"}, {"C3", "z"}});
  wb.recalc();
  EXPECT_EQ(show(wb.what_if("=SORT(A1:A3)", {{"A1", "9"}})), "{1;2;9}");
  EXPECT_EQ(show(wb.what_if("=SORTBY(C1:C3,A1:A3,-1)", {{"A2", "5"}})), "{\"y\";\"x\";\"z\"}");
  EXPECT_EQ(show(wb.what_if("=TEXTJOIN(\",\",TRUE,A1:A3)", {{"A2", ""}})), "\"3,2\"");
  EXPECT_EQ(show(wb.what_if("=CONCAT(B1,A2)", {{"A1", "4"}})), "\"401\"");
  EXPECT_EQ(show(wb.what_if("=SUMIF(A1:A3,\">1\",B1:B3)", {{"A1", "5"}})), "50");  // B1 evaluated again: 5 * 10
  EXPECT_EQ(show(wb.what_if("=DSUM(A1:B3,1,A1:A2)", {})), show(wb.value_of("=DSUM(A1:B3,1,A1:A2)")));
}

TEST(ClassicLookupFamily, VectorsFromRanges) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "a"}, {"B2", "b"}, {"B3", "c"}});
  expect_table(wb, {
                       {"=LOOKUP(2.5,A1:A3,B1:B3)", "\"b\""},
                       {"=LOOKUP(0,A1:A3,B1:B3)", "#N/A"},
                       {"=LOOKUP(2,A1:B3)", "\"b\""},               // tall: the last column
                       {"=CHOOSE(2.9,B1,B2,B3)", "\"b\""},
                       {"=CHOOSE(2,A1:A3,B1:B3)", "{\"a\";\"b\";\"c\"}"},  // an array chosen whole
                       {"=CHOOSE(0,B1)", "#VALUE!"},
                       {"=CHOOSE(1,,B1)", "<null>"},                 // the chosen value written empty
                       {"=ADDRESS(A1:A2,28,4)", "{\"AB1\";\"AB2\"}"},
                       {"=ADDRESS(1,1,1,TRUE,\"My Sheet\")", "\"My Sheet!$A$1\""},
                       {"=ADDRESS(1,1,,,\"S\")", "#VALUE!"},     // abs_num written empty: 0
                       {"=HYPERLINK(\"target\",B1)", "\"a\""},
                       {"=AREAS(A1:B3)", "1"},
                   });
}

TEST(DatabaseFamily, DatabaseAndCriteriaRanges) {
  // Database A1:C6: Name, Amount, Region. Criteria in E1:F3.
  Workbook wb({{"A1", "Name"}, {"B1", "Amount"}, {"C1", "Region"},
               {"A2", "ann"}, {"B2", "100"}, {"C2", "east"},
               {"A3", "bob"}, {"B3", "'2"}, {"C3", "west"},
               {"A4", "cy"}, {"B4", "TRUE"}, {"C4", "east"},
               {"A5", "dee"}, {"B5", "250"}, {"C5", "east"},
               {"A6", "eve"}, {"B6", "#REF!"}, {"C6", "west"},
               {"E1", "Region"}, {"E2", "east"},                       // one criterion
               {"G1", "Region"}, {"G2", "east"}, {"H1", "AMOUNT"}, {"H2", "'>100"},  // AND in one row
               {"I1", "Region"}, {"I2", "west"}, {"I3", "east"},       // OR over two rows
               {"J1", "Nothing"}, {"J2", "x"},                          // header of no column
               {"K1", "Name"}, {"K2", "bob"}, {"L1", "Name"}, {"L2", "zed"}});
  expect_table(wb, {
                       {"=DSUM(A1:C6,\"Amount\",E1:E2)", "350"},   // 100 + 250: text and TRUE not summed
                       {"=DSUM(A1:C6,2,G1:H2)", "250"},
                       {"=DCOUNT(A1:C6,\"amount\",E1:E2)", "2"},
                       {"=DCOUNTA(A1:C6,2,E1:E2)", "3"},
                       {"=DCOUNTA(A1:C6,2,I1:I3)", "5"},           // the #REF! cell counts
                       {"=DSUM(A1:C6,2,I1:I3)", "350"},            // #REF! does not change the sum
                       {"=DMAX(A1:C6,2,I1:I3)", "250"},
                       {"=DSUM(A1:C6,2,J1:J2)", "350"},            // unmatched header: every record
                       {"=DAVERAGE(A1:C6,2,E1:E2)", "175"},
                       {"=DGET(A1:C6,1,G1:H2)", "\"dee\""},
                       {"=DGET(A1:C6,1,E1:E2)", "#NUM!"},
                       {"=DGET(A1:C6,2,K1:K2)", "\"2\""},
                       {"=DGET(A1:C6,2,L1:L2)", "#VALUE!"},
                       {"=DVARP(A1:C6,2,E1:E2)", "5625"},          // 100 and 250 about 175
                       {"=DSUM(A1:C6,4,E1:E2)", "#VALUE!"},
                       {"=DSUM(A1:C6,TRUE,E1:E2)", "#VALUE!"},
                       {"=DSUM(#N/A,2,E1:E2)", "#N/A"},
                       {"=DPRODUCT(A1:C1,2,E1:E2)", "0"},          // a header row alone
                       {"=DCOUNT(A1:C6,,E1:E2)", "#VALUE!"},       // field written empty: no column
                   });
  EXPECT_EQ(wb.value_of("=DSUM(A1:C6,4,E1:E2)").error_message(), "field not found in database headers");
}

}  // namespace
