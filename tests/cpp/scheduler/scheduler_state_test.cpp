#include <gtest/gtest.h>

#include <cmath>

#include "common/workbook_fixture.h"
#include "scheduler/scheduler.h"

namespace {

using eval_test::RecalcBook;
using eval_test::show;
using values::CellErrorKind;
using values::CellValue;

TEST(SchedulerState, Defaults) {
  scheduler::Scheduler s;
  EXPECT_EQ(s.recalc_time_limit, std::chrono::seconds(30));
  EXPECT_FALSE(s.iterative);
  EXPECT_EQ(s.max_iterations, 100u);
  EXPECT_DOUBLE_EQ(s.max_change, 0.001);
  EXPECT_TRUE(s.formulas.empty());
}

TEST(SchedulerState, ChangedCellKnowsWhatTheMirrorKnows) {
  RecalcBook book({{"C4", "1"}});
  auto c = scheduler::build_changed_cell(book.mirror(), book.id("C4"), CellValue::number(2));
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->row, 3u);
  EXPECT_EQ(c->col, 2u);
  EXPECT_EQ(c->sheet_id, base::id_hex(book.workbook().sheet()));
  EXPECT_EQ(c->extra_flags, 0u);
  EXPECT_FALSE(c->old_value.has_value());
  EXPECT_FALSE(scheduler::build_changed_cell(book.mirror(), base::CellId(9, 9), CellValue()).has_value());
}

TEST(SchedulerState, ValueEquality) {
  const double nan = std::nan("");
  struct Case {
    CellValue a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {CellValue::number(nan), CellValue::number(nan), true},
      {CellValue::number(0), CellValue(), false},
      {CellValue::text("a"), CellValue::text("A"), false},
      {CellValue::error(CellErrorKind::Div0), CellValue::error(CellErrorKind::Div0), true},
      {CellValue::error(CellErrorKind::Value, "why"), CellValue::error(CellErrorKind::Value, "why"), false},
      {CellValue::array({CellValue::number(1), CellValue::number(2)}, 2),
       CellValue::array({CellValue::number(1), CellValue::number(2)}, 1), false},
      {CellValue::array({CellValue::number(1), CellValue::number(2)}, 2),
       CellValue::array({CellValue::number(1), CellValue::number(2)}, 2), true},
  };
  for (const Case& c : cases) EXPECT_EQ(scheduler::cell_values_equal(c.a, c.b), c.equal) << show(c.a);
}

TEST(SpillResults, RepeatedSpillReportsCellsButNoNewRectangle) {
  RecalcBook book({{"D1", "1"}, {"A1", "=SEQUENCE(3,2,D1*0+1)"}});
  EXPECT_EQ(show(book.value("A1")), "1");
  ASSERT_EQ(book.first().projection_changes.size(), 1u);
  const auto& cells = book.first().projection_changes[0].projection_cells;
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(std::make_pair(cells[0].row, cells[0].col), std::make_pair(0u, 1u));
  EXPECT_EQ(std::make_pair(cells[4].row, cells[4].col), std::make_pair(2u, 1u));
  EXPECT_EQ(show(cells[4].value), "6");
  auto again = book.set("D1", "2");
  EXPECT_EQ(again.projection_changes.size(), 1u);
  EXPECT_EQ(again.metrics.projections_registered, 0u);
}

TEST(SpillResults, ScalarResultsAndFirstElements) {
  // A 1x1 array is its element; a formula that cannot spill shows (0,0).
  RecalcBook book({{"A1", "=SEQUENCE(1)"}, {"B1", "=INDEX({5,6;7,8},0,0)+0"}, {"C1", "=SEQUENCE(2)"}});
  EXPECT_EQ(show(book.value("A1")), "1");
  EXPECT_EQ(book.mirror().projections().projection_of(book.id("A1")), nullptr);
  EXPECT_EQ(show(book.value("C2")), "2");
  // The spill goes when the result stops being an array.
  book.set("C1", "=7");
  EXPECT_EQ(show(book.value("C1")), "7");
  EXPECT_EQ(show(book.value("C2")), "<null>");
}

}  // namespace
