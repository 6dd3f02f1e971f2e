#include "mirror/projections.h"

#include <gtest/gtest.h>

#include "mirror/internal/spill_blocker.h"
#include "mirror_fixture.h"

namespace mirror_test {
namespace {

using mirror::find_projection_at;
using mirror::find_spill_blocker;
using mirror::ProjectionHit;

TEST(Projections, ReinsertingKeepsOneRectangleAtTheNewAnchor) {
  CellMirror m;
  auto& ps = m.projections();
  EXPECT_FALSE(ps.insert_projection(cell(1), kS1, 0, 0, 2, 2));
  ps.insert_projection(cell(2), kS1, 3, 0, 1, 1);
  auto old = ps.insert_projection(cell(1), kS1, 5, 5, 3, 1);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->start_row, 0u);
  const auto* list = ps.sheet_list(kS1);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].source, cell(2));
  EXPECT_EQ((*list)[1].source, cell(1));
  EXPECT_EQ((*list)[1].start_row, 5u);
  expect_consistent(m);
}

TEST(Projections, ListsStaySortedAndEmptyListsGo) {
  CellMirror m;
  auto& ps = m.projections();
  ps.insert_projection(cell(1), kS1, 5, 0, 1, 1);
  ps.insert_projection(cell(2), kS1, 2, 3, 1, 1);
  const auto* list = ps.sheet_list(kS1);
  EXPECT_EQ((*list)[0].source, cell(2));
  EXPECT_EQ((*list)[1].source, cell(1));
  EXPECT_TRUE(ps.remove_projection(cell(1)));
  EXPECT_FALSE(ps.remove_projection(cell(1)));
  EXPECT_TRUE(ps.remove_projection(cell(2)));
  EXPECT_EQ(ps.sheet_list(kS1), nullptr);
  ps.insert_projection(cell(3), kS2, 0, 0, 1, 1);
  ps.clear_projections();
  EXPECT_TRUE(ps.by_source().empty());
  EXPECT_TRUE(ps.by_sheet().empty());
}

TEST(Projections, CoveringLookupPrefersTheLatestAnchorThenTheEarliestRegistered) {
  CellMirror m;
  auto& ps = m.projections();
  ps.insert_projection(cell(1), kS1, 0, 0, 10, 10);
  ps.insert_projection(cell(2), kS1, 4, 4, 2, 2);
  ps.insert_projection(cell(3), kS1, 4, 4, 2, 2);  // same anchor, later: placed first, scanned last
  EXPECT_EQ(find_projection_at(ps, kS1, 0, 0), (ProjectionHit{cell(1), 0, 0}));
  EXPECT_EQ(find_projection_at(ps, kS1, 5, 5), (ProjectionHit{cell(2), 1, 1}));
  EXPECT_EQ(find_projection_at(ps, kS1, 9, 9), (ProjectionHit{cell(1), 9, 9}));
  EXPECT_FALSE(find_projection_at(ps, kS1, 0, 10));  // just right of the last column
  EXPECT_FALSE(find_projection_at(ps, kS2, 0, 0));
}

TEST(Projections, RectanglesReachingPastTheNumberRangeDoNotWrap) {
  CellMirror m;
  auto& ps = m.projections();
  ps.insert_projection(cell(1), kS1, 0xFFFFFFF0u, 0xFFFFFFF0u, 0x20, 0x20);
  EXPECT_FALSE(find_projection_at(ps, kS1, 1, 1));
  EXPECT_TRUE(find_projection_at(ps, kS1, 0xFFFFFFFFu, 0xFFFFFFFFu));
}

class SpillBlocker : public ::testing::Test {
 protected:
  void SetUp() override {
    m.insert_sheet(kS1, "Sheet1", 10, 5);
    m.write_cell(kS1, kAnchor, 0, 0, num(1), some_formula());
  }
  std::optional<CellId> blocker() { return find_spill_blocker(m.projections(), m, kS1, 0, 0, 3, 1, kAnchor); }
  const CellId kAnchor = cell(100);
  CellMirror m;
};

TEST_F(SpillBlocker, EmptyColumnAndTheAnchorItselfDoNotBlock) { EXPECT_FALSE(blocker()); }

TEST_F(SpillBlocker, ConstantBlocks) {
  m.write_cell(kS1, cell(1), 2, 0, num(5), nullptr);
  EXPECT_EQ(blocker(), cell(1));
}

TEST_F(SpillBlocker, EmptyRecordDoesNotBlockButAFormulaDoes) {
  m.write_cell(kS1, cell(1), 1, 0, CellValue(), nullptr);
  EXPECT_FALSE(blocker());
  m.set_formula(cell(1), some_formula());
  EXPECT_EQ(blocker(), cell(1));
}

TEST_F(SpillBlocker, AnotherSpillBlocksItsOwnDoesNot) {
  m.projections().insert_projection(kAnchor, kS1, 0, 0, 3, 1);
  EXPECT_FALSE(blocker());
  m.projections().insert_projection(cell(7), kS1, 1, 0, 1, 2);
  EXPECT_EQ(blocker(), cell(7));
}

TEST_F(SpillBlocker, ValueOnlyInAColumnVectorDoesNotBlock) {
  m.write_spill_array(kS1, 1, 0, CellValue::array({num(1), num(2)}, 1));
  EXPECT_FALSE(blocker());
  EXPECT_FALSE(find_spill_blocker(m.projections(), m, kS1, 0, 0, 0, 5, kAnchor));
}

}  // namespace
}  // namespace mirror_test

namespace mirror_test {
namespace {

// The sparse search for large areas answers exactly as the cell-by-cell walk.
TEST(SpillBlockerSearch, SparseSearchEqualsTheWalk) {
  std::uint64_t seed = 99;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(seed >> 33);
  };
  int blocked = 0;
  for (int round = 0; round < 200; ++round) {
    CellMirror m;
    m.insert_sheet(kS1, "Sheet1", 20, 20);
    const CellId source = cell(1000);
    for (int i = 0; i < 8; ++i) {
      const auto r = next() % 20, c = next() % 20;
      switch (next() % 4) {
        case 0:
          m.write_cell(kS1, cell(i), r, c, CellValue(), nullptr);
          break;
        case 1:
          m.write_cell(kS1, cell(i), r, c, num(i), nullptr);
          break;
        case 2:
          m.write_cell(kS1, cell(i), r, c, CellValue(), some_formula());
          break;
        default:
          m.projections().insert_projection(cell(500 + i), kS1, r, c, 1 + next() % 6, 1 + next() % 6);
      }
    }
    if (next() % 2) m.projections().insert_projection(source, kS1, next() % 10, next() % 10, 8, 8);
    const auto r = next() % 12, c = next() % 12, n = next() % 10, k = next() % 10;
    auto walk = mirror::internal::find_spill_blocker(m.projections(), m, kS1, r, c, n, k, source, ~0ULL);
    auto sparse = mirror::internal::find_spill_blocker(m.projections(), m, kS1, r, c, n, k, source, 0);
    EXPECT_EQ(walk, sparse) << "round " << round;
    blocked += walk.has_value();
  }
  EXPECT_GT(blocked, 40);  // the cases exercise blockers, not only empty areas
}

TEST(SpillBlockerSearch, WholeSheetAreaAnswersWithoutVisitingEveryCell) {
  CellMirror m;
  m.insert_sheet(kS1, "Sheet1", 10, 10);
  EXPECT_FALSE(find_spill_blocker(m.projections(), m, kS1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, cell(1)));
  m.write_cell(kS1, cell(2), 70000, 9000, num(1), nullptr);
  m.projections().insert_projection(cell(3), kS1, 80000, 0, 2, 2);
  EXPECT_EQ(find_spill_blocker(m.projections(), m, kS1, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, cell(1)), cell(2));
}

}  // namespace
}  // namespace mirror_test
