#include <gtest/gtest.h>

#include <chrono>

#include "common/workbook_fixture.h"
#include "scheduler/circular.h"
#include "scheduler/propagation.h"

namespace {

using eval_test::RecalcBook;
using eval_test::show;
using scheduler::ProjectionOutcome;

bool reports(const scheduler::RecalcResult& r, const std::string& hex) {
  for (const auto& c : r.changed_cells)
    if (c.cell_id == hex) return true;
  return false;
}

// A reader of a wide range (held as a rectangle, not as cells) that no
// evaluated formula reaches through single cells.
TEST(Propagation, SpillsFromTheLevelLoopReachRangeReaders) {
  RecalcBook book({{"B1", "3"}, {"A1", "=SEQUENCE(B1)"}, {"C1", "=SUM(A2:A1000)"}});
  EXPECT_EQ(show(book.value("C1")), "5");

  auto grown = book.set("B1", "5");
  EXPECT_EQ(show(book.value("C1")), "14");
  EXPECT_TRUE(reports(grown, book.hex("C1")));

  // The spill vanishes: only the old rectangle is left to find the reader.
  auto gone = book.set("B1", "1");
  EXPECT_EQ(show(book.value("C1")), "0");
  EXPECT_TRUE(reports(gone, book.hex("C1")));
  EXPECT_TRUE(gone.errors.empty());

  book.set("B1", "4");
  auto full = book.full();
  EXPECT_EQ(show(book.value("C1")), "9");
}

// A spilling reader's own spill change is followed by the next round.
TEST(Propagation, NextRoundFollowsTheSpillsOfReaders) {
  RecalcBook book({{"B1", "2"},
                   {"A1", "=SEQUENCE(B1)"},
                   {"C1", "=SEQUENCE(SUM(A2:A1000)+1)"},
                   {"E1", "=SUM(C2:C1000)"}});
  EXPECT_EQ(show(book.value("E1")), "5");  // C1:C3 = 1,2,3
  auto r = book.set("B1", "3");            // A2:A3 sum to 5, C1:C6
  EXPECT_EQ(show(book.value("E1")), "20");
  EXPECT_TRUE(reports(r, book.hex("E1")));
  bool c1_spill = false;
  for (const auto& p : r.projection_changes) c1_spill |= p.source_cell_id == book.hex("C1") && p.projection_cells.size() == 5;
  EXPECT_TRUE(c1_spill);
}

// Two results keyed by the same range and criteria: the one evaluated by
// the level loop before the spill was written must not answer the reader
// evaluated after it.
TEST(Propagation, LocationKeyedResultsAreNotReusedAcrossRounds) {
  // The ranges start past the old spill (A1:A2), so only propagation finds
  // their readers once the spill grows.
  RecalcBook book({{"B1", "2"},
                   {"A1", "=SEQUENCE(B1)"},
                   {"D1", "=COUNTIF(A3:A1000,\">0\")+B1*0"},
                   {"E1", "=COUNTIF(A3:A1000,\">0\")"},
                   {"F1", "=SUMIFS(A3:A1000,A3:A1000,\">0\")+B1*0"},
                   {"G1", "=SUMIFS(A3:A1000,A3:A1000,\">0\")"}});
  EXPECT_EQ(show(book.value("E1")), "0");
  book.set("B1", "4");
  EXPECT_EQ(show(book.value("D1")), "2");
  EXPECT_EQ(show(book.value("E1")), "2");
  EXPECT_EQ(show(book.value("F1")), "7");
  EXPECT_EQ(show(book.value("G1")), "7");
}

class PropagationCall : public ::testing::Test {
 protected:
  // C1 reads B3:Z300 as a rectangle; B3 is changed behind the graph's back so
  // an evaluation of C1 shows.
  RecalcBook book{std::initializer_list<std::pair<std::string, std::string>>{{"C1", "=SUM(B3:Z300)"}, {"B3", "1"}}};

  void SetUp() override { book.mirror().set_value(book.id("B3"), values::CellValue::number(7)); }

  mirror::Projection at(std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols) {
    return {book.id("A1"), book.workbook().sheet(), row, col, rows, cols};
  }

  scheduler::LevelOutcome run(std::vector<ProjectionOutcome> outcomes, std::uint64_t depth = 0,
                              scheduler::Deadline deadline = scheduler::Deadline::max()) {
    scheduler::RunCaches caches;
    auto r = scheduler::propagate_range_dependents(book.sched(), book.mirror(), outcomes, deadline, depth, caches);
    EXPECT_TRUE(r.has_value());
    return r ? std::move(*r) : scheduler::LevelOutcome{};
  }
};

TEST_F(PropagationCall, AreasMeetRangesWithInclusiveBounds) {
  struct Case {
    const char* name;
    std::vector<ProjectionOutcome> outcomes;
    bool found;
  };
  const std::vector<Case> cases{
      {"none", {}, false},
      {"beside the corner", {{std::nullopt, at(0, 0, 3, 1)}}, false},
      {"above the corner", {{std::nullopt, at(0, 0, 2, 2)}}, false},
      {"corner cell only", {{std::nullopt, at(0, 0, 3, 2)}}, true},
      {"zero counts cover the first cell", {{std::nullopt, at(2, 1, 0, 0)}}, true},
      {"moved away: the old place", {{at(2, 1, 1, 1), at(400, 0, 2, 2)}}, true},
      {"moved in: the new place", {{at(400, 0, 2, 2), at(2, 1, 1, 1)}}, true},
  };
  for (const Case& c : cases) {
    book.mirror().set_value(book.id("C1"), values::CellValue::number(1));
    auto out = run(c.outcomes);
    EXPECT_EQ(!out.changed.empty(), c.found) << c.name;
    EXPECT_EQ(show(book.value("C1")), c.found ? "7" : "1") << c.name;
  }
}

TEST_F(PropagationCall, DepthLimitAndPassedDeadlineEndQuietly) {
  const std::vector<ProjectionOutcome> hit{{std::nullopt, at(2, 1, 1, 1)}};
  for (auto [depth, deadline] : {std::pair{std::uint64_t{5}, scheduler::Deadline::max()},
                                 std::pair{std::uint64_t{0}, std::chrono::steady_clock::now() - std::chrono::hours(1)}}) {
    auto out = run(hit, depth, deadline);
    EXPECT_TRUE(out.changed.empty());
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(show(book.value("C1")), "1");
  }
  EXPECT_FALSE(run(hit, 4).changed.empty());
  EXPECT_EQ(show(book.value("C1")), "7");
}

TEST_F(PropagationCall, ReadersWithoutEntryOrOnACycleAreLeftAlone) {
  // A reader whose entry is gone is handed on and skipped.
  auto saved = std::move(book.sched().formulas.at(book.id("C1")));
  book.sched().formulas.erase(book.id("C1"));
  auto out = run({{std::nullopt, at(2, 1, 1, 1)}});
  EXPECT_TRUE(out.changed.empty());
  book.sched().formulas.insert_or_assign(book.id("C1"), std::move(saved));

  // Readers on a cycle stay unevaluated and unreported.
  RecalcBook cyc({{"C1", "=SUM(B3:Z300)+D1"}, {"D1", "=SUM(B3:Z300)+C1"}});
  const auto sheet = cyc.workbook().sheet();
  cyc.mirror().set_value(cyc.id("C1"), values::CellValue::number(42));
  scheduler::RunCaches caches;
  std::vector<ProjectionOutcome> o{{std::nullopt, mirror::Projection{cyc.id("A1"), sheet, 2, 1, 1, 1}}};
  auto r = scheduler::propagate_range_dependents(cyc.sched(), cyc.mirror(), o, scheduler::Deadline::max(), 0, caches);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->changed.empty());
  EXPECT_TRUE(r->errors.empty());
  EXPECT_EQ(show(cyc.value("C1")), "42");
}

}  // namespace

namespace {

// With iteration off a cycle restarts from 0 whatever its cells held before,
// so its values depend on the formulas alone, never on the edit history.
TEST(CycleStarts, CyclesRestartFromZeroWhateverTheyHeld) {
  RecalcBook book({{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=E1+1"}, {"E1", "=C1+1"}});
  book.set("B1", "5");
  EXPECT_EQ(show(book.value("A1")), "6");
  book.set("B1", "=A1+1");  // the cycle again, with A1 holding 6
  EXPECT_EQ(show(book.value("A1")), "1");
  EXPECT_EQ(show(book.value("B1")), "2");
  book.mirror().set_value(book.id("C1"), values::CellValue::text("x"));
  book.full();
  EXPECT_EQ(show(book.value("C1")), "1");
  EXPECT_EQ(show(book.value("E1")), "2");
}

}  // namespace

namespace {

// The circular pass evaluates every other formula; the spills that this
// evaluation changes reach their range readers too.
TEST(Propagation, CircularPassFollowsTheSpillsOfTheRest) {
  RecalcBook book({{"A1", "=B1+1"},
                   {"B1", "=A1+1"},
                   {"C1", "3"},
                   {"D1", "=SEQUENCE(C1)"},
                   {"F1", "=SUM(D4:D1000)"}});
  EXPECT_EQ(show(book.value("F1")), "0");
  book.mirror().set_value(book.id("C1"), values::CellValue::number(5));
  const std::vector cycle{book.id("A1"), book.id("B1")};
  auto r = scheduler::resolve_circular_references(book.sched(), book.mirror(), cycle, scheduler::Deadline::max());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(show(book.value("F1")), "9");
  bool reported = false;
  for (const auto& c : r->out.changed) reported |= c.cell_id == book.hex("F1");
  EXPECT_TRUE(reported);
  EXPECT_TRUE(r->out.projection_outcomes.empty());
}

}  // namespace
