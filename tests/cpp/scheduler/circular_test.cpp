#include <gtest/gtest.h>

#include <limits>

#include "common/workbook_fixture.h"
#include "scheduler/circular.h"

namespace {

using eval_test::RecalcBook;
using eval_test::show;

TEST(Circular, IterationOffEvaluatesOnceInPositionOrderAndStaysStable) {
  RecalcBook book({{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=A1*10"}});
  const auto& r = book.first();
  EXPECT_EQ(show(book.value("A1")), "1");
  EXPECT_EQ(show(book.value("B1")), "2");
  EXPECT_EQ(show(book.value("C1")), "10");
  EXPECT_TRUE(r.metrics.has_circular_refs);
  EXPECT_EQ(r.metrics.circular_cell_count, 2u);
  EXPECT_FALSE(r.metrics.iterative_converged);
  EXPECT_EQ(r.metrics.iterative_iterations, 0u);
  EXPECT_EQ(r.metrics.iterative_max_delta, 0.0);
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].cell_id, book.hex("A1"));
  EXPECT_EQ(r.errors[0].error, "Circular reference detected");
  EXPECT_EQ(r.errors[1].cell_id, book.hex("B1"));

  // Repeated recalculation restarts the cycle: no drift.
  for (int i = 0; i < 3; ++i) {
    auto again = book.full();
    EXPECT_EQ(show(book.value("A1")), "1");
    EXPECT_EQ(show(book.value("B1")), "2");
    EXPECT_EQ(show(book.value("C1")), "10");
    EXPECT_EQ(again.errors.size(), 2u);
  }
  book.set("D1", "4");
  EXPECT_EQ(show(book.value("A1")), "1");
  EXPECT_EQ(show(book.value("B1")), "2");
}

TEST(Circular, DeadlinesNeverOverflow) {
  using std::chrono::seconds;
  const auto before = std::chrono::steady_clock::now();
  for (seconds huge : {seconds::max(), seconds(std::numeric_limits<std::int64_t>::max() / 2), seconds(1LL << 40)})
    EXPECT_GT(scheduler::deadline_after(huge), before + std::chrono::hours(24 * 365));
  for (seconds none : {seconds(0), seconds(-5), seconds::min()}) {
    const auto d = scheduler::deadline_after(none);
    EXPECT_LE(d, std::chrono::steady_clock::now());
  }
  const auto half = scheduler::deadline_after(seconds(0), true);
  EXPECT_GE(half - before, std::chrono::milliseconds(500));

  // A huge time limit lets iteration run to its pass limit, not stop at once.
  RecalcBook book({{"A1", "=B1+1"}, {"B1", "=A1+1"}});
  auto& s = book.sched();
  s.iterative = true;
  s.max_iterations = 3;
  s.recalc_time_limit = seconds::max();
  EXPECT_EQ(scheduler::iterate_circular_cells(s, book.mirror(), std::vector{book.id("A1"), book.id("B1")}).passes, 3u);
  // The recalculation's own deadline ends it, however long the limit.
  auto out = scheduler::iterate_circular_cells(s, book.mirror(), std::vector{book.id("A1"), book.id("B1")},
                                               scheduler::Deadline::min());
  EXPECT_EQ(out.passes, 1u);
  EXPECT_FALSE(out.converged);
}

TEST(Circular, TwoCyclesAreOrderedByPosition) {
  RecalcBook book({{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=D1+A1"}, {"D1", "=C1+1"}});
  const auto& r = book.first();
  EXPECT_EQ(r.metrics.circular_cell_count, 4u);
  std::vector<std::string> errs;
  for (const auto& e : r.errors) errs.push_back(e.cell_id);
  EXPECT_EQ(errs, (std::vector<std::string>{book.hex("A1"), book.hex("B1"), book.hex("C1"), book.hex("D1")}));
  EXPECT_EQ(show(book.value("C1")), "1");  // D1 still 0, A1 already 1
  EXPECT_EQ(show(book.value("D1")), "2");

  const auto order = scheduler::order_cycle_cells(book.sched(), book.mirror(),
                                                  std::vector{book.id("D1"), book.id("C1"), book.id("B1"), book.id("A1")});
  EXPECT_EQ(order, (std::vector{book.id("A1"), book.id("B1"), book.id("C1"), book.id("D1")}));
}

TEST(Circular, IterationConvergesInSixPasses) {
  RecalcBook book({{"A1", "=B1/2+1"}, {"B1", "=A1/2"}});
  book.sched().iterative = true;
  book.mirror().set_value(book.id("A1"), values::CellValue());
  book.mirror().set_value(book.id("B1"), values::CellValue());
  auto r = book.full();
  EXPECT_TRUE(r.metrics.iterative_converged);
  EXPECT_EQ(r.metrics.iterative_iterations, 6u);
  EXPECT_DOUBLE_EQ(r.metrics.iterative_max_delta, 0.0009765625);
  EXPECT_DOUBLE_EQ(book.value("A1").as_number(), 1.3330078125);
  EXPECT_DOUBLE_EQ(book.value("B1").as_number(), 0.66650390625);
}

TEST(Circular, IterationStopsAtPassLimitOrStagnation) {
  RecalcBook book({{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=D1&\"x\""}, {"D1", "=LEFT(C1,1)"}});
  auto& s = book.sched();
  s.iterative = true;
  s.max_iterations = 7;
  const std::vector grow{book.id("A1"), book.id("B1")};
  auto out = scheduler::iterate_circular_cells(s, book.mirror(), grow);
  EXPECT_FALSE(out.converged);
  EXPECT_EQ(out.passes, 7u);
  EXPECT_EQ(out.max_delta, 2.0);

  // Texts never change by a measured amount: converged at once, or with a
  // threshold of 0 the stagnation rule ends it after pass 4.
  const std::vector text{book.id("C1"), book.id("D1")};
  out = scheduler::iterate_circular_cells(s, book.mirror(), text);
  EXPECT_TRUE(out.converged);
  EXPECT_EQ(out.passes, 1u);
  s.max_change = 0.0;
  s.max_iterations = 100;
  out = scheduler::iterate_circular_cells(s, book.mirror(), text);
  EXPECT_FALSE(out.converged);
  EXPECT_EQ(out.passes, 4u);
  EXPECT_EQ(out.max_delta, 0.0);

  s.max_iterations = 0;
  out = scheduler::iterate_circular_cells(s, book.mirror(), grow);
  EXPECT_FALSE(out.converged);
  EXPECT_EQ(out.passes, 0u);
  EXPECT_EQ(out.max_delta, std::numeric_limits<double>::max());
}

}  // namespace

namespace {

TEST(Circular, CycleFoundWhileEvaluatingTheRestIsReported) {
  RecalcBook book({{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"E1", "=F1+1"}, {"F1", "=E1+1"}});
  auto r = book.set("A1", "=B1+2");
  EXPECT_EQ(r.metrics.circular_cell_count, 4u);
  std::vector<std::string> errs;
  for (const auto& e : r.errors) errs.push_back(e.cell_id);
  EXPECT_EQ(errs, (std::vector<std::string>{book.hex("A1"), book.hex("B1"), book.hex("E1"), book.hex("F1")}));
  EXPECT_EQ(show(book.value("A1")), "2");
  EXPECT_EQ(show(book.value("B1")), "3");
  EXPECT_EQ(show(book.value("E1")), "1");
  EXPECT_EQ(show(book.value("F1")), "2");
}

}  // namespace

namespace {

// Iteration has half the recalculation's time limit. A limit of 0 leaves no
// time: one pass is counted and no cell evaluated. A limit so large that the
// deadline would overflow the clock falls back to a year, so iteration runs.
TEST(Circular, IterationTimeLimitZeroAndOverflow) {
  RecalcBook book({{"A1", "=B1/2+1"}, {"B1", "=A1/2"}});
  auto& s = book.sched();
  s.iterative = true;
  s.max_iterations = 100;
  const std::vector cells{book.id("A1"), book.id("B1")};
  auto restart = [&] {
    book.mirror().set_value(book.id("A1"), values::CellValue::number(0));
    book.mirror().set_value(book.id("B1"), values::CellValue::number(0));
  };

  restart();
  s.recalc_time_limit = std::chrono::seconds(0);
  auto out = scheduler::iterate_circular_cells(s, book.mirror(), cells);
  EXPECT_FALSE(out.converged);
  EXPECT_EQ(out.passes, 1u);
  EXPECT_EQ(out.max_delta, std::numeric_limits<double>::max());
  EXPECT_EQ(show(book.value("A1")), "0");  // nothing evaluated

  for (auto limit : {std::chrono::seconds::max(), std::chrono::seconds(std::numeric_limits<std::int64_t>::max() / 2),
                     std::chrono::seconds(30)}) {
    restart();
    s.recalc_time_limit = limit;
    out = scheduler::iterate_circular_cells(s, book.mirror(), cells);
    EXPECT_TRUE(out.converged) << limit.count();
    EXPECT_EQ(out.passes, 6u) << limit.count();
    EXPECT_DOUBLE_EQ(book.value("A1").as_number(), 1.3330078125) << limit.count();
  }
}

}  // namespace
