// SUBTOTAL and AGGREGATE: function numbers, options, k, nested subtotal
// cells and hidden rows. Expected values are worked out by hand from the
// cell texts (sample statistics of 1, 2, 3: mean 2, squared deviations 2).
#include <gtest/gtest.h>

#include <string>

#include "common/eval_tables.h"
#include "eval/subtotal.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::show;
using eval_test::Workbook;
using values::CellValue;

TEST(Subtotal, FunctionNumbers) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A5", ""}});
  expect_table(wb, {
                       {"=SUBTOTAL(9)", "#VALUE!"},
                       {"=SUBTOTAL(0,A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(12,A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(100,A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(112,A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(-9,A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(9.9,A1:A3)", "6"},
                       {"=SUBTOTAL(109.5,A1:A3)", "6"},
                       {"=SUBTOTAL(TRUE,A1:A3)", "2"},
                       {"=SUBTOTAL(\" 9 \",A1:A3)", "6"},
                       {"=SUBTOTAL(\"\",A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(A5,A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL({9},A1:A3)", "#VALUE!"},
                       {"=SUBTOTAL(#N/A,A1:A3)", "#N/A"},
                       {"=SUBTOTAL(1E300,A1:A3)", "#VALUE!"},
                   });
  // Without hidden rows the two number ranges agree.
  const char* expected[] = {"2", "3", "3", "3", "1", "6", "1", "0.816496580927726", "6", "1", "0.666666666666667"};
  for (int f = 1; f <= 11; ++f) {
    for (int base : {0, 100}) {
      const std::string formula = "=SUBTOTAL(" + std::to_string(base + f) + ",A1:A3)";
      EXPECT_EQ(show(wb.value_of(formula)), expected[f - 1]) << formula;
    }
  }
}

TEST(Subtotal, ValuesOfEveryKind) {
  Workbook wb({{"A1", "2"}, {"A2", "'x"}, {"A3", "#DIV/0!"}, {"C1", "5"}, {"D1", "1E308"}, {"D2", "1E308"},
               {"E1", "-1"}, {"E2", "0"}});
  expect_table(wb, {
                       {"=SUBTOTAL(2,A1:A3)", "1"},
                       {"=SUBTOTAL(3,A1:A3)", "3"},
                       {"=SUBTOTAL(9,A1:A3)", "#DIV/0!"},
                       {"=SUBTOTAL(1,A1:A3)", "#DIV/0!"},
                       // Only empty cells.
                       {"=SUBTOTAL(1,B1:B3)", "#DIV/0!"},
                       {"=SUBTOTAL(4,B1:B3)", "0"},
                       {"=SUBTOTAL(5,B1:B3)", "0"},
                       {"=SUBTOTAL(6,B1:B3)", "0"},
                       {"=SUBTOTAL(9,B1:B3)", "0"},
                       {"=SUBTOTAL(3,B1:B3)", "0"},
                       {"=SUBTOTAL(7,B1:B3)", "#DIV/0!"},
                       {"=SUBTOTAL(8,B1:B3)", "#DIV/0!"},
                       {"=SUBTOTAL(10,B1:B3)", "#DIV/0!"},
                       {"=SUBTOTAL(11,B1:B3)", "#DIV/0!"},
                       // One number.
                       {"=SUBTOTAL(7,C1)", "#DIV/0!"},
                       {"=SUBTOTAL(10,C1)", "#DIV/0!"},
                       {"=SUBTOTAL(8,C1)", "0"},
                       {"=SUBTOTAL(11,C1)", "0"},
                       // Typed arguments: only numbers count, arrays flatten.
                       {"=SUBTOTAL(9,1,2)", "3"},
                       {"=SUBTOTAL(9,TRUE,\"5\")", "0"},
                       {"=SUBTOTAL(2,TRUE)", "0"},
                       {"=SUBTOTAL(3,TRUE,\"5\")", "2"},
                       {"=SUBTOTAL(9,{1,2;3,4},C1)", "15"},
                       {"=SUBTOTAL(9,D1:D2)", "#NUM!"},
                       {"=SUBTOTAL(6,E1:E2)", "0"},
                       {"=1/SUBTOTAL(6,E1:E2)", "#DIV/0!"},
                   });
}

TEST(Subtotal, NestedSubtotalCellsArePassedOver) {
  Workbook wb({{"A1", "1"}, {"A2", "=SUBTOTAL(9,B1:B2)"}, {"A3", "3"}, {"B1", "10"}, {"B2", "20"},
               {"C1", "1"}, {"C2", "=1+SUBTOTAL(9,B1:B2)"}, {"C3", "3"},
               {"D1", "1"}, {"D2", "=subtotal(9,B1:B2)"}, {"D3", "= AGGREGATE(9,4,B1:B2)"},
               {"E1", "30"}});
  wb.recalc();
  expect_table(wb, {
                       {"=SUBTOTAL(9,A1:A3)", "4"},
                       {"=SUBTOTAL(9,A3:A1)", "4"},
                       {"=SUBTOTAL(3,A1:A3)", "2"},
                       {"=SUBTOTAL(9,C1:C3)", "35"},
                       {"=SUBTOTAL(9,D1:D3)", "1"},
                       {"=SUBTOTAL(9,A2)", "0"},
                       {"=SUBTOTAL(9,Sheet1!A2,E1)", "30"},
                       // A constant that a subtotal once produced counts.
                       {"=SUBTOTAL(9,A1,E1)", "31"},
                       // An expression is evaluated, nested cells included.
                       {"=SUBTOTAL(9,(A1:A3))", "34"},
                   });
}

TEST(Subtotal, NestedFormulaTexts) {
  EXPECT_TRUE(eval::is_nested_subtotal_formula("subtotal(9,A1:A3)"));
  EXPECT_TRUE(eval::is_nested_subtotal_formula("==SUBTOTAL(9,A1:A3)"));
  EXPECT_TRUE(eval::is_nested_subtotal_formula("=  \tAggregate(9,4,A1)"));
  EXPECT_TRUE(eval::is_nested_subtotal_formula("SUBTOTAL("));
  EXPECT_FALSE(eval::is_nested_subtotal_formula("ROUND(SUBTOTAL(9,A1:A3),0)"));
  EXPECT_FALSE(eval::is_nested_subtotal_formula("SUBTOTAL (9,A1:A3)"));
  EXPECT_FALSE(eval::is_nested_subtotal_formula("SUBTOTAL"));
  EXPECT_FALSE(eval::is_nested_subtotal_formula("AGGREGATE"));
  EXPECT_FALSE(eval::is_nested_subtotal_formula(""));
  EXPECT_FALSE(eval::is_nested_subtotal_formula("SUBTOTALS(9,A1)"));
}

TEST(Subtotal, HiddenRows) {
  Workbook wb({{"A1", "1"}, {"B1", "2"}, {"C1", "3"}, {"A2", "4"}, {"B2", "5"}, {"C2", "6"},
               {"A3", "7"}, {"B3", "8"}, {"C3", "9"}, {"D1", "x"}});
  wb.mirror().table_defs().push_back(mirror::TableDef{"T", wb.sheet(), 0, 0, 2, 2, {"a", "b", "c"}, false, false});
  wb.hide_row(2);
  expect_table(wb, {
                       {"=SUBTOTAL(9,A1:C3)", "45"},
                       {"=SUBTOTAL(109,A1:C3)", "30"},
                       {"=SUBTOTAL(103,A1:C3)", "6"},
                       {"=SUBTOTAL(102,C3:A1)", "6"},
                       {"=SUBTOTAL(9,B2)", "5"},
                       {"=SUBTOTAL(109,B2)", "0"},
                       {"=SUBTOTAL(109,B2,B3)", "8"},
                       {"=SUBTOTAL(109,A:A)", "8"},
                       {"=SUBTOTAL(9,A:A)", "12"},
                       {"=SUBTOTAL(109,1:2)", "6"},
                       // Table references and expressions are read whole.
                       {"=SUBTOTAL(109,T[a])", "12"},
                       {"=SUBTOTAL(109,T[[a]:[c]])", "45"},
                       {"=SUBTOTAL(109,(A1:C3))", "45"},
                       {"=SUBTOTAL(109,Nope[a])", "#REF!"},
                       {"=SUBTOTAL(103,Nope[a],A1)", "2"},
                   });
  // A row shown again counts again.
  wb.mirror().set_row_hidden(wb.sheet(), 1, false);
  EXPECT_EQ(show(wb.value_of("=SUBTOTAL(109,A1:C3)")), "45");
}

TEST(Subtotal, SpilledValuesCount) {
  // The spilled places hold no cells of their own; their values still count.
  Workbook wb({{"B1", "=SEQUENCE(3)"}});
  wb.recalc();
  expect_table(wb, {
                       {"=SUBTOTAL(9,B1:B3)", "6"},
                       {"=SUBTOTAL(2,B2)", "1"},
                       {"=AGGREGATE(14,4,B:B,1)", "3"},
                   });
}

TEST(Subtotal, BoundNamesShadowCells) {
  Workbook wb({{"A1", "1"}, {"B1", "4"}});
  wb.hide_row(1);
  formula::NodePtr tree = wb.parse("=SUBTOTAL(109,A1,B1,C1)", wb.sheet());
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), wb.sheet(), &wb.mirror()});
  eval::Budget budget;
  eval::Evaluator ev(context, budget);
  eval::BindingFrame frame;
  frame.bind("c1", CellValue::number(10));
  ASSERT_TRUE(ev.scopes().push(std::move(frame)).has_value());
  // C1 is the bound value, which no hidden row hides; A1 and B1 are cells.
  auto r = ev.eval_value(*tree);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(show(*r), "10");
}

TEST(Subtotal, HiddenRowsBelongToTheirSheet) {
  Workbook wb({eval_test::SheetCells{"Sheet1", {{"A1", "1"}, {"A2", "2"}}},
               eval_test::SheetCells{"Data", {{"A1", "10"}, {"A2", "20"}}}});
  wb.hide_row(2, 1);
  expect_table(wb, {
                       {"=SUBTOTAL(109,A1:A2)", "3"},
                       {"=SUBTOTAL(109,Data!A1:A2)", "10"},
                       {"=SUBTOTAL(109,Data!A2)", "0"},
                       {"=SUBTOTAL(9,Data!A1:A2,A1:A2)", "33"},
                   });
  wb.mirror().table_defs().push_back(mirror::TableDef{"Sales", wb.sheet(1), 0, 0, 1, 0, {"Qty"}, false, false});
  EXPECT_EQ(show(wb.value_of("=SUBTOTAL(109,sales[qty])")), "30");
}

TEST(Subtotal, WhatIfReadsOverriddenCells) {
  Workbook wb({{"A1", "1"}, {"A2", "=SUBTOTAL(9,B1:B2)"}, {"A3", "3"}, {"A4", "=A1*10"}, {"B1", "10"}});
  wb.recalc();
  wb.hide_row(3);
  EXPECT_EQ(show(wb.what_if("=SUBTOTAL(109,A1:A4)", {{"A1", "2"}})), "22");
  EXPECT_EQ(show(wb.what_if("=SUBTOTAL(9,A1:A4)", {{"A1", "2"}})), "25");
  EXPECT_EQ(show(wb.what_if("=AGGREGATE(9,6,A1:A4)", {{"A3", "#N/A"}})), "11");
}

TEST(Subtotal, WholeColumnsVisitOnlyTheirStoredExtent) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"B1", "=SUBTOTAL(9,A1:A2)"}, {"C1000000", "5"}});
  wb.recalc();
  expect_table(wb, {
                       {"=SUBTOTAL(9,A:B)", "3"},
                       {"=SUBTOTAL(9,C:C)", "5"},
                       {"=SUBTOTAL(9,A:A,C:C)", "8"},
                       // Three columns down to row 1,000,000 are past the cap.
                       {"=SUBTOTAL(9,A:C)", "#CALC!"},
                       {"=SUBTOTAL(2,A:B,B:C)", "#CALC!"},
                       {"=AGGREGATE(9,4,A:C)", "#CALC!"},
                       {"=AGGREGATE(9,2,A:C)", "#CALC!"},
                       {"=AGGREGATE(9,2,(A:C))", "#CALC!"},
                       {"=AGGREGATE(9,2,A:B)", "6"},
                       {"=SUBTOTAL(2,(A:C))", "#CALC!"},
                       {"=SUBTOTAL(2,(A:B))", "3"},
                   });
}

TEST(Aggregate, ArgumentsAndK) {
  Workbook wb({{"A1", "5"}, {"A2", "3"}, {"A3", "9"}, {"A4", "1"}, {"A5", "7"}, {"B1", "100"}, {"B2", "-4"},
               {"C1", "'x"}});
  expect_table(wb, {
                       {"=AGGREGATE(9,4)", "#VALUE!"},
                       {"=AGGREGATE(9)", "#VALUE!"},
                       {"=AGGREGATE(0,4,A1:A3)", "#VALUE!"},
                       {"=AGGREGATE(20,4,A1:A3)", "#VALUE!"},
                       {"=AGGREGATE(109,4,A1:A3)", "#VALUE!"},
                       {"=AGGREGATE(#N/A,#DIV/0!,A1:A3)", "#N/A"},
                       {"=AGGREGATE(\"x\",4,A1:A3)", "#VALUE!"},
                       // The function number is refused before the options are looked at.
                       {"=AGGREGATE(20,#DIV/0!,A1:A3)", "#VALUE!"},
                       {"=AGGREGATE(9,#DIV/0!,A1:A3)", "#DIV/0!"},
                       {"=AGGREGATE(14,#DIV/0!,A1:A5)", "#DIV/0!"},
                       {"=AGGREGATE(9,C1,A1:A3)", "#VALUE!"},
                       {"=AGGREGATE(9,\"6\",A1:A3)", "17"},
                       {"=AGGREGATE(14,4,A1:A5)", "#VALUE!"},
                       {"=AGGREGATE(14,4,A1:A5,2)", "7"},
                       {"=AGGREGATE(14,4,A1:A5,2.9)", "7"},
                       {"=AGGREGATE(14,4,A1:A5,0)", "#NUM!"},
                       {"=AGGREGATE(15,4,A1:A5,6)", "#NUM!"},
                       {"=AGGREGATE(15,4,A1:A5,2)", "3"},
                       {"=AGGREGATE(14,4,A1:A5,#N/A)", "#N/A"},
                       {"=AGGREGATE(14,4,A1:A5,\"x\")", "#VALUE!"},
                       {"=AGGREGATE(14,4,A1:A3,B1:B3,1)", "100"},
                       {"=AGGREGATE(15,4,A1:A3,B1:B3,1)", "-4"},
                       {"=AGGREGATE(14,4,C1,1)", "#NUM!"},
                       {"=AGGREGATE(14,4,C1,#N/A)", "#N/A"},
                   });
}

TEST(Aggregate, NestedHiddenAndErrorsByOption) {
  Workbook wb({{"A1", "1"}, {"A2", "=SUBTOTAL(9,B1:B2)"}, {"A3", "3"}, {"B1", "10"}, {"B2", "20"},
               {"D1", "1"}, {"D2", "2"}, {"D3", "3"},
               {"E1", "#N/A"}, {"E2", "2"}, {"E3", "3"}, {"F1", "#CALC!"}});
  wb.hide_row(2);
  wb.recalc();
  expect_table(wb, {
                       // Nested cells: left out when reading cell by cell (options above 3).
                       {"=AGGREGATE(9,4,A1:A3)", "4"},
                       {"=AGGREGATE(9,6,A1:A3)", "4"},
                       {"=AGGREGATE(9,0,A1:A3)", "34"},
                       {"=AGGREGATE(9,2,A1:A3)", "34"},
                       {"=AGGREGATE(9,9,A1:A3)", "4"},
                       {"=AGGREGATE(9,-1,A1:A3)", "34"},
                       // Hidden rows: left out only by options 5 and 7.
                       {"=AGGREGATE(9,5,D1:D3)", "4"},
                       {"=AGGREGATE(9,7,D1:D3)", "4"},
                       {"=AGGREGATE(9,1,D1:D3)", "6"},
                       {"=AGGREGATE(9,3,D1:D3)", "6"},
                       {"=AGGREGATE(9,4,D1:D3)", "6"},
                       // Errors: dropped by 2, 3, 6 and 7, otherwise the answer.
                       {"=AGGREGATE(9,6,E1:E3)", "5"},
                       {"=AGGREGATE(9,4,E1:E3)", "#N/A"},
                       {"=AGGREGATE(2,4,E1:E3)", "#N/A"},
                       {"=AGGREGATE(3,0,E1:E3)", "#N/A"},
                       {"=AGGREGATE(3,2,E1:E3)", "2"},
                       {"=SUBTOTAL(2,E1:E3)", "2"},
                       {"=AGGREGATE(14,6,E1:E3,1)", "3"},
                       {"=AGGREGATE(9,6,E1:E3,1/0)", "5"},
                       {"=AGGREGATE(2,2,F1:F1,E1:E3)", "2"},
                   });
}

TEST(Aggregate, MedianModeAndPercentiles) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "4"},
               {"B1", "3"}, {"B2", "1"}, {"B3", "2"},
               {"C1", "1"}, {"C2", "2"}, {"C3", "2"}, {"C4", "1"},
               {"D1", "5"}, {"D2", "3"}, {"D3", "9"}, {"D4", "1"}, {"D5", "7"},
               {"E1", "'x"}});
  expect_table(wb, {
                       {"=AGGREGATE(12,4,A1:A4)", "2.5"},
                       {"=AGGREGATE(12,4,B1:B3)", "2"},
                       {"=AGGREGATE(12,4,E1:E3)", "#NUM!"},
                       {"=AGGREGATE(13,4,C1:C4)", "2"},
                       {"=AGGREGATE(13,4,B1:B3)", "#N/A"},
                       {"=AGGREGATE(13,4,E1:E3)", "#N/A"},
                       {"=AGGREGATE(17,4,D1:D5,4)", "9"},
                       {"=AGGREGATE(17,4,D1:D5,4.5)", "9"},
                       {"=AGGREGATE(17,4,D1:D5,0)", "1"},
                       {"=AGGREGATE(17,4,D1:D5,1)", "3"},
                       {"=AGGREGATE(17,4,D1:D5,5)", "#NUM!"},
                       {"=AGGREGATE(19,4,D1:D5,0)", "#NUM!"},
                       {"=AGGREGATE(19,4,D1:D5,1)", "2"},
                       {"=AGGREGATE(19,4,D1:D5,3.7)", "8"},
                       {"=AGGREGATE(16,4,D1:D5,0.5)", "5"},
                       {"=AGGREGATE(16,4,D1:D5,0.1)", "1.8"},
                       {"=AGGREGATE(16,4,B1:B3,1.5)", "#NUM!"},
                       {"=AGGREGATE(18,4,B1:B3,0.1)", "#NUM!"},
                       {"=AGGREGATE(18,4,D1:D5,0.5)", "5"},
                       {"=AGGREGATE(18,4,D1:D5,0)", "#NUM!"},
                       {"=AGGREGATE(16,4,E1,0.5)", "#NUM!"},
                       {"=AGGREGATE(16,4,{1,2,3,4},0.5)", "2.5"},
                       {"=AGGREGATE(4,4,D1:D5)", "9"},
                       {"=AGGREGATE(7,6,D1:D5)", "3.16227766016838"},
                   });
}

}  // namespace
