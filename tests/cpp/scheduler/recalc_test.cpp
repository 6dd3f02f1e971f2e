#include <gtest/gtest.h>

#include "common/workbook_fixture.h"
#include "mirror/projections.h"
#include "model/structure_change.h"

namespace {

using eval_test::RecalcBook;
using eval_test::show;
using values::CellErrorKind;
using values::CellValue;

std::vector<std::string> changed_ids(const scheduler::RecalcResult& r) {
  std::vector<std::string> ids;
  for (const auto& c : r.changed_cells) ids.push_back(c.cell_id);
  return ids;
}

TEST(Recalc, FullFillsEveryFormulaAndIncrementalReportsInOrder) {
  RecalcBook book({{"A1", "1"}, {"B1", "=A1*2"}, {"C1", "=B1+1"}, {"D1", "=SUM(A1:C1)"}});
  EXPECT_EQ(show(book.value("B1")), "2");
  EXPECT_EQ(show(book.value("C1")), "3");
  EXPECT_EQ(show(book.value("D1")), "6");
  EXPECT_EQ(book.first().metrics.topo_levels, 3u);
  EXPECT_EQ(book.first().metrics.hashmap_inserts, 3u);

  auto r = book.set("A1", "5");
  EXPECT_EQ(changed_ids(r), (std::vector<std::string>{book.hex("A1"), book.hex("B1"), book.hex("C1"), book.hex("D1")}));
  EXPECT_FALSE(r.changed_cells[0].old_value.has_value());  // direct change
  ASSERT_TRUE(r.changed_cells[1].old_value.has_value());
  EXPECT_EQ(show(*r.changed_cells[1].old_value), "2");
  EXPECT_EQ(show(r.changed_cells[1].value), "10");
  EXPECT_EQ(r.changed_cells[1].row, 0u);
  EXPECT_EQ(r.changed_cells[1].col, 1u);
  EXPECT_EQ(show(book.value("D1")), "26");
  EXPECT_EQ(r.metrics.topo_levels, 3u);
  EXPECT_EQ(r.metrics.cells_evaluated, 3u);
  EXPECT_FALSE(r.metrics.has_circular_refs);
}

TEST(Recalc, UnchangedResultsAreNotReported) {
  RecalcBook book({{"A1", "2"}, {"B1", "=IF(A1>0,1,0)"}, {"C1", "=B1*10"}});
  auto r = book.set("A1", "7");  // B1 stays 1: C1 is evaluated but not reported
  EXPECT_EQ(changed_ids(r), (std::vector<std::string>{book.hex("A1")}));
  EXPECT_EQ(show(book.value("C1")), "10");

  // A literal no formula reads: one changed cell, no levels.
  auto lone = book.set("F9", "3");
  EXPECT_EQ(changed_ids(lone), (std::vector<std::string>{book.hex("F9")}));
  EXPECT_EQ(lone.metrics.topo_levels, 0u);
}

TEST(Recalc, LaterLevelsReadRangesChangedByEarlierOnes) {
  RecalcBook book({{"B1", "1"}, {"A5", "=B1*2"}, {"C1", "=SUM(A1:A10)"}, {"D1", "=SUM(A1:A10)+C1"}});
  EXPECT_EQ(show(book.value("D1")), "4");
  book.set("B1", "5");
  EXPECT_EQ(show(book.value("C1")), "10");
  EXPECT_EQ(show(book.value("D1")), "20");
}

TEST(Recalc, VolatileFormulasRunOnEveryEdit) {
  RecalcBook book({{"A1", "=RAND()"}, {"B1", "1"}});
  auto r = book.set("B1", "2");
  EXPECT_EQ(r.metrics.cells_evaluated, 1u);
}

TEST(Recalc, EmptyResultIsZeroAndErrorsCount) {
  RecalcBook book({{"A1", ""}, {"B1", "=A1"}, {"C1", "=1/0"}});
  EXPECT_EQ(show(book.value("B1")), "0");
  EXPECT_EQ(show(book.value("C1")), "#DIV/0!");
  EXPECT_EQ(book.first().metrics.cells_with_errors, 1u);
}

TEST(Recalc, PassedDeadlineMarksEveryFormula) {
  RecalcBook book({{"A1", "1"}, {"B1", "=A1+1"}, {"C1", "=B1+1"}});
  book.sched().recalc_time_limit = std::chrono::seconds(-1);
  auto r = book.full();
  EXPECT_TRUE(r.metrics.timed_out);
  EXPECT_EQ(r.metrics.levels_sequential, 0u);
  EXPECT_EQ(show(book.value("B1")), "#CALC!");
  EXPECT_EQ(show(book.value("C1")), "#CALC!");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].error, "Recalculation timeout exceeded");
  EXPECT_EQ(r.changed_cells.size(), 2u);
  // The next recalculation evaluates them again.
  book.sched().recalc_time_limit = std::chrono::seconds(30);
  book.full();
  EXPECT_EQ(show(book.value("C1")), "3");
}

TEST(Recalc, SpillsGrowShrinkAndBlock) {
  RecalcBook book({{"A1", "=SEQUENCE(3)"}});
  EXPECT_EQ(show(book.value("A3")), "3");
  ASSERT_EQ(book.first().projection_changes.size(), 1u);
  EXPECT_EQ(book.first().projection_changes[0].projection_cells.size(), 2u);
  EXPECT_EQ(book.first().metrics.projections_registered, 1u);

  auto grow = book.set("A1", "=SEQUENCE(4)");
  EXPECT_EQ(show(book.value("A4")), "4");
  EXPECT_EQ(grow.metrics.projections_registered, 1u);

  book.set("A1", "=SEQUENCE(2)");
  EXPECT_EQ(show(book.value("A2")), "2");
  EXPECT_EQ(show(book.value("A3")), "<null>");
  EXPECT_EQ(show(book.value("A4")), "<null>");

  // A value in the way: #SPILL!.
  book.input("A3", "x");
  book.set("A1", "=SEQUENCE(3)");
  EXPECT_EQ(show(book.value("A1")), "#SPILL!");
  EXPECT_EQ(show(book.value("A2")), "<null>");
  EXPECT_EQ(show(book.value("A3")), "\"x\"");
}

TEST(Recalc, SpillThatGetsBlockedLosesItsRectangle) {
  RecalcBook book({{"B1", "2"}, {"A1", "=SEQUENCE(B1)"}, {"A3", "x"}});
  EXPECT_EQ(show(book.value("A2")), "2");
  auto blocked = book.set("B1", "3");
  EXPECT_EQ(show(book.value("A1")), "#SPILL!");
  EXPECT_EQ(show(book.value("A2")), "<null>");
  EXPECT_EQ(blocked.metrics.projection_conflicts, 1u);
  EXPECT_EQ(book.mirror().projections().projection_of(book.id("A1")), nullptr);
}

TEST(Recalc, SpillPastTheLastRowIsSpillError) {
  RecalcBook book({{"A1048575", "=SEQUENCE(3)"}, {"C1", "=SEQUENCE(1,16384)"}});
  EXPECT_EQ(show(book.value("A1048575")), "#SPILL!");
  EXPECT_EQ(show(book.value("C1")), "#SPILL!");
}

TEST(Recalc, InputInsideASpillDisplacesItsSource) {
  RecalcBook book({{"A1", "=SEQUENCE(3)"}});
  auto again = book.input("A2", "5");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], book.id("A1"));
  EXPECT_EQ(show(book.value("A1")), "#SPILL!");
  EXPECT_EQ(show(book.value("A2")), "5");
  EXPECT_EQ(show(book.value("A3")), "<null>");
}

TEST(Registration, TypedLiteralsStayTyped) {
  RecalcBook book({{"B1", "=A1"}});
  struct Case {
    CellValue in;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {CellValue::text("=1+1"), "\"=1+1\""},
      {CellValue::number(-0.0), "0"},
      {CellValue::number(std::numeric_limits<double>::infinity()), "#NUM!"},
      {CellValue::number(std::nan("")), "#NUM!"},
      {CellValue::boolean(true), "TRUE"},
      {CellValue::text(" 12"), "\" 12\""},
  };
  const auto cell = book.id("A1");
  for (const Case& c : cases) {
    scheduler::register_cell_input(book.sched(), book.mirror(), book.workbook().sheet(), cell, 0, 0,
                                   scheduler::CellInput{c.in, std::nullopt});
    EXPECT_EQ(show(book.value("A1")), c.shown);
    EXPECT_FALSE(book.sched().formulas.contains(cell));
  }
  auto r = scheduler::recalc_incremental(book.sched(), book.mirror(), std::vector{cell});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(show(book.value("B1")), "\" 12\"");
}

TEST(Registration, FormulaCellLosesEverythingOnALiteral) {
  RecalcBook book({{"A1", "1"}, {"B1", "=SUM(A1:A3)+RAND()"}});
  const auto b1 = book.id("B1");
  EXPECT_TRUE(book.sched().graph.is_volatile(b1));
  EXPECT_TRUE(book.sched().range_rects.contains(b1));
  book.set("B1", "7");
  EXPECT_FALSE(book.sched().formulas.contains(b1));
  EXPECT_FALSE(book.sched().formula_texts.contains(b1));
  EXPECT_FALSE(book.sched().range_rects.contains(b1));
  EXPECT_FALSE(book.sched().graph.is_volatile(b1));
  EXPECT_FALSE(book.sched().graph.is_registered(b1) && book.sched().graph.precedents(b1)->size() > 0);
  EXPECT_EQ(book.mirror().formula_of(b1), nullptr);
  EXPECT_EQ(show(book.value("B1")), "7");
}

TEST(Registration, UnparsableFormulaIsNameErrorAndKeepsItsText) {
  RecalcBook book({{"A1", "1"}});
  book.set("C1", "=");
  EXPECT_EQ(show(book.value("C1")), "#NAME?");
  book.set("B1", "=1+*2");
  EXPECT_EQ(show(book.value("B1")), "#NAME?");
  EXPECT_TRUE(book.sched().formula_texts.contains(book.id("B1")));
  EXPECT_FALSE(book.sched().formulas.contains(book.id("B1")));
}

TEST(Registration, ReferenceToAnEmptyPlaceGetsAnIdentity) {
  RecalcBook book({{"A1", "1"}});
  book.set("B1", "=C5*2");
  const auto c5 = book.mirror().cell_id_at(book.workbook().sheet(), 4, 2);
  ASSERT_TRUE(c5.has_value());
  auto r = book.set("C5", "4");
  EXPECT_EQ(show(book.value("B1")), "8");
  EXPECT_EQ(r.changed_cells.size(), 2u);
}

// A typed cycle reads what the cycle pass of a full recalculation gives (each
// member from 0, in position order), so a rebuilt engine reads the same.
TEST(Registration, TypedCyclesReadAsRebuiltAndRecoverOnceBroken) {
  RecalcBook book({{"A1", "=B1"}, {"B1", "3"}});
  book.set("A1", "=A1+1");
  EXPECT_EQ(show(book.value("A1")), "1");
  book.set("A1", "=A1+1");
  EXPECT_EQ(show(book.value("A1")), "1");

  book.set("A1", "=B1");
  book.set("B1", "=A1+1");
  EXPECT_EQ(show(book.value("A1")), "0");
  EXPECT_EQ(show(book.value("B1")), "1");
  book.full();
  EXPECT_EQ(show(book.value("A1")), "0");
  EXPECT_EQ(show(book.value("B1")), "1");
  // The cut formula keeps its precedents: breaking the cycle brings it back.
  EXPECT_TRUE(book.sched().graph.precedents(book.id("B1")).has_value());
  EXPECT_EQ(book.sched().graph.precedents(book.id("B1"))->size(), 1u);
  book.set("A1", "5");
  EXPECT_EQ(show(book.value("B1")), "6");

  // Through a range too: the range reads its own cycle member as 0, not as
  // an accumulating total.
  book.set("D1", "4");
  book.set("C1", "=SUM(D1:D3)");
  book.set("D2", "=C1");
  EXPECT_EQ(show(book.value("C1")), "4");
  EXPECT_EQ(show(book.value("D2")), "4");
  book.set("D1", "6");
  EXPECT_EQ(show(book.value("C1")), "6");
  EXPECT_EQ(show(book.value("D2")), "6");
}

TEST(Registration, LookupNeighboursAreNotCycles) {
  RecalcBook book({{"A1", "1"}, {"A2", "2"}, {"B1", "10"}, {"B2", "20"}});
  book.set("C1", "=VLOOKUP(A1,$A$1:$C$2,2,FALSE)");
  book.set("C2", "=VLOOKUP(A2,$A$1:$C$2,2,FALSE)");
  EXPECT_EQ(show(book.value("C1")), "10");
  EXPECT_EQ(show(book.value("C2")), "20");
}

TEST(Rebuild, RowInsertMovesTheGraphsRectangles) {
  RecalcBook book({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C1", "=SUM(A1:A3)"}});
  const auto c1 = book.id("C1");
  const auto sheet = book.workbook().sheet();
  book.mirror().apply_structure_change(sheet, model::InsertRows{0, 1, {}});
  auto r = scheduler::rebuild_graph_and_recalc(book.sched(), book.mirror());
  ASSERT_TRUE(r.has_value());
  const mirror::RangeKey moved{sheet, 1, 0, 3, 0};
  const auto* readers = book.sched().graph.range_dependents(moved);
  ASSERT_NE(readers, nullptr);
  EXPECT_TRUE(readers->contains(c1));
  EXPECT_EQ(book.sched().range_rects.at(c1), std::vector<mirror::RangeKey>{moved});
  EXPECT_EQ(book.sched().formula_texts.at(c1), "=SUM(A2:A4)");
  EXPECT_EQ(show(book.value("C2")), "6");
  book.set("A2", "10");
  EXPECT_EQ(show(book.value("C2")), "15");
}

}  // namespace

namespace {

TEST(Registration, ThisRowReferencesInsideATableNameTheirTable) {
  RecalcBook book({{"A1", "Price"}, {"A2", "4"}});
  model::TableDef t;
  t.name = "Sales";
  t.sheet = book.workbook().sheet();
  t.start_row = 0;
  t.end_row = 2;
  t.start_col = 0;
  t.end_col = 1;
  t.columns = {"Price", "Twice"};
  t.has_headers = true;
  book.mirror().table_defs().push_back(t);
  book.input("B2", "=[@Price]*2&\"[@x]\"");
  EXPECT_EQ(book.sched().formula_texts.at(book.id("B2")), "=Sales[@Price]*2&\"[@x]\"");
  book.input("D2", "=[@Price]");  // outside the table: unchanged
  EXPECT_EQ(book.sched().formula_texts.at(book.id("D2")), "=[@Price]");
}

}  // namespace

namespace {

// Long enough that the run's range store is replaced on the way; every level
// must still read the ranges as earlier levels left them.
TEST(Recalc, LongChainOverRangesStaysExact) {
  constexpr int kRows = 1500;
  eval_test::SheetCells sheet{"Sheet1", {}};
  for (int r = 1; r <= kRows; ++r) {
    sheet.cells.emplace_back("A" + std::to_string(r), "=B" + std::to_string(r) + "+1");
    sheet.cells.emplace_back("B" + std::to_string(r),
                             r == 1 ? "=C1" : "=SUM(A" + std::to_string(r - 1) + ":A" + std::to_string(r - 1) + ")");
  }
  sheet.cells.emplace_back("C1", "0");
  RecalcBook book(std::vector<eval_test::SheetCells>{sheet});
  EXPECT_EQ(show(book.value("A1500")), "1500");
  book.set("C1", "10");
  EXPECT_EQ(show(book.value("A1500")), "1510");
  EXPECT_EQ(show(book.value("B1500")), "1509");
}

}  // namespace
