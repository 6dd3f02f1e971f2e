// The evaluation entry, node evaluation and the mirror context, through the
// workbook fixture.
#include <gtest/gtest.h>

#include "common/eval_tables.h"
#include "eval/evaluator.h"
#include "eval/mirror_context.h"

namespace {

using eval_test::Case;
using eval_test::expect_table;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using values::ComputeError;

TEST(Evaluator, LiteralsAndReferences) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"B1", "3"}, {"B2", "4"}, {"C3", "5"}, {"D1", "=A1*2"}});
  wb.recalc();
  expect_table(wb, {
                       {"=1E400", "#NUM!"},
                       {"=D1", "2"},
                       {"=D1+A2", "4"},
                       {"=(A1)", "1"},
                       {"=A1:A1", "{1}"},
                       {"=(A1:B2,C3)", "{1;3;2;4;5}"},
                       {"=A1:B1:A2", "{1,3;2,4}"},
                       {"=A1:A1:A1", "1"},
                       {"=A1:(1)", "#VALUE!"},
                       {"='No Such Sheet'!A1", "#REF!"},
                   });
  auto r = wb.eval("='No Such Sheet'!A1");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->error_message(), "Sheet 'No Such Sheet' not found");
}

TEST(Evaluator, RangesAreClippedToTheValueExtent) {
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1", {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}}},
      {"Big", {{"A1", "1"}}, 1048576, 3},
      {"Other", {{"B2", "7"}}},
  });
  expect_table(wb, {
                       {"=A1:A10", "{1;2;3}"},
                       {"=A:A", "{1;2;3}"},
                       {"=1:2", "{1;2}"},
                       {"=A50:A60", "{}"},
                       {"=Other!A1:B2", "{<null>,<null>;<null>,7}"},
                       {"=A1:Other!B2", "#REF!"},
                   });
  // More than two million cells: #CALC!, nothing materialised.
  EXPECT_EQ(show(wb.value_of("=Big!A:C")), "#CALC!");
  EXPECT_EQ(show(wb.value_of("=SUM(Big!A1:A3)")), "1");
}

TEST(Evaluator, UnknownSheetsAndIdentities) {
  Workbook wb({{"A1", "1"}, {"B1", "=A1"}});
  wb.mirror().remove_sheet(wb.sheet());
  // The mirror context reads a place on a sheet it no longer holds as #REF!.
  EXPECT_EQ(show(wb.value_of("=A1")), "#REF!");
}

TEST(Evaluator, StructuredReferences) {
  Workbook wb({{"A1", "Item"}, {"B1", "Qty"}, {"A2", "a"}, {"B2", "2"}, {"A3", "b"}, {"B3", "5"}, {"C3", "0"}});
  wb.mirror().table_defs().push_back(mirror::TableDef{"Sales", wb.sheet(), 0, 0, 2, 1, {"Item", "Qty"}, true, false});
  expect_table(wb, {
                       {"=Sales[Qty]", "{2;5}"},
                       {"=sales[[#Headers],[Item]:[Qty]]", "{\"Item\",\"Qty\"}"},
                       {"=Sales[Nope]", "#REF!"},
                       {"=Nope[Qty]", "#REF!"},
                   });
  // The current cell's row: a single value, not a 1 by 1 array.
  EXPECT_EQ(show(wb.value_of("=Sales[@Qty]", "C3")), "5");
  EXPECT_EQ(show(wb.value_of("=Sales[@Qty]")), "#REF!");  // no current cell
}

TEST(Evaluator, DispatchRoadsAndStandIns) {
  Workbook wb({{"A1", "-2"}});
  expect_table(wb, {
                       {"=abs(A1)", "2"},
                       {"=FOO(1/0)", "#NAME?"},
                       {"=MOD(2.5)", "#VALUE!"},
                       {"=IF(1,2,3,4)", "#VALUE!"},
                       {"=IFS(TRUE,1,FALSE)", "#VALUE!"},
                       {"=TABLE(A1,1/0)", "#CALC!"},
                       {"=SHEETS()", "1"},
                       {"=COUNTIF(A1,-2)", "1"},  // declined to the registered COUNTIF
                       {"=LET(x,1,x)", "1"},
                       {"=LAMBDA(x,x)", "#CALC!"},
                   });
  EXPECT_EQ(wb.value_of("=FOO(1)").error_message(), "Unknown function 'FOO'");
  EXPECT_EQ(wb.value_of("=MOD(2.5)").error_message(), "MOD requires at least 2 argument(s), got 1");
  EXPECT_EQ(wb.value_of("=GETPIVOTDATA(\"x\",A1)").error_message(), "GETPIVOTDATA: not implemented");
}

TEST(Evaluator, OperationLimit) {
  Workbook wb;
  formula::NodePtr tree = wb.parse("=1+2", wb.sheet());
  eval::MirrorContext context(eval::MirrorAccess{{}, wb.sheet(), &wb.mirror()});
  eval::Budget budget;
  budget.operations = eval::kMaxOperations - 3;
  eval::Evaluator ev(context, budget);
  ASSERT_TRUE(ev.eval(*tree).has_value());  // exactly the 10,000,000th step still runs
  auto over = ev.eval(*tree);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().text(), "Operation limit exceeded");
  EXPECT_EQ(budget.depth, 0u);
  // A fresh evaluation starts from zero.
  EXPECT_EQ(show(wb.value_of("=1+2")), "3");
}

TEST(Evaluator, DepthLimitAndDeadline) {
  Workbook wb;
  formula::NodePtr tree = wb.parse("=1+2", wb.sheet());
  eval::MirrorContext context(eval::MirrorAccess{{}, wb.sheet(), &wb.mirror()});
  {
    eval::Budget budget;
    budget.depth = eval::kMaxDepth - 2;
    eval::Evaluator ev(context, budget);
    EXPECT_TRUE(ev.eval(*tree).has_value());  // the 512th level still opens
    budget.depth = eval::kMaxDepth - 1;
    auto deep = ev.eval(*tree);
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().kind, ComputeError::Kind::DepthLimit);
    EXPECT_EQ(budget.depth, eval::kMaxDepth - 1);
  }
  {
    eval::Budget budget;
    budget.operations = 1023;
    budget.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    eval::Evaluator ev(context, budget);
    auto late = ev.eval(*tree);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().text(), "Deadline exceeded");
  }
  // A deadline given to the entry reaches the steps.
  eval::EvalOptions options;
  options.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
  EXPECT_EQ(show(*wb.eval("=1+2", {}, options)), "3");
}

}  // namespace

namespace {

// Doubling a text from cell to cell would exhaust memory within some thirty
// cells; the & operator stops at the text limit instead.
TEST(Evaluator, ConcatenationStopsAtTheTextLimit) {
  Workbook wb({{"A1", "=REPT(\"ab\",16000)"}});  // 32,000 characters
  wb.recalc();
  EXPECT_EQ(show(wb.value_of("=LEN(A1&A1)")), "64000");
  // 64 copies: 2,048,000 characters, past the 2,000,000 limit.
  std::string formula = "=LEN(A1";
  for (int i = 1; i < 64; ++i) formula += "&A1";
  formula += ")";
  EXPECT_EQ(show(wb.value_of(formula)), "#VALUE!");
  EXPECT_EQ(show(wb.value_of("=LEN(REPT(\"é\",16000)&REPT(\"é\",16000))")), "32000");
}

}  // namespace
