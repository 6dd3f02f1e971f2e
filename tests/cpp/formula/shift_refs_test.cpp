// Moving identity references with a copied formula.
#include <gtest/gtest.h>

#include "formula/shift_refs.h"

using namespace formula;

namespace {
const CellId kC{1, 1};
ShiftedRefPosition at(std::uint64_t i, std::uint32_t row, std::uint32_t col, bool out = false) {
  ShiftedRefPosition s;
  s.index = i;
  s.row = row;
  s.col = col;
  s.out_of_bounds = out;
  return s;
}
}  // namespace

TEST(ShiftRefs, CellsMoveByTheCopyOffset) {
  std::vector<IdentityRef> refs{IdentityCellRef{kC}};
  std::vector<RefPositionEntry> e{{0, {3, 2}}};
  EXPECT_EQ(shift_ref_positions(refs, e, 0, 0, 2, 1), (std::vector{at(0, 5, 3)}));
  EXPECT_EQ(shift_ref_positions(refs, e, 5, 0, 0, 0), (std::vector{at(0, 3, 2, true)}));  // row -2
  std::vector<IdentityRef> abs{IdentityCellRef{kC, true, false}};
  EXPECT_EQ(shift_ref_positions(abs, e, 5, 0, 0, 0), (std::vector{at(0, 3, 2)}));
}

TEST(ShiftRefs, RangesRowsAndColumns) {
  std::vector<IdentityRef> refs{IdentityRangeRef{kC, kC, true, false, false, false}, IdentityFullColRef{ColId{}, false},
                                IdentityFullColRef{ColId{}, true}, IdentityRowRangeRef{RowId{}, RowId{}, false, true}};
  std::vector<RefPositionEntry> e{{1, {1, 1, 4, 4}}, {4, {16383}}, {4, {16383}}, {3, {10, 20}}};
  auto s = shift_ref_positions(refs, e, 0, 0, 1, 1);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].row, 1u);  // absolute start row stays
  EXPECT_EQ(s[0].col, 2u);
  EXPECT_EQ(s[0].end_row, 5u);
  EXPECT_EQ(s[0].end_col, 5u);
  EXPECT_FALSE(s[0].out_of_bounds);
  EXPECT_EQ(s[1].col, 16383u);
  EXPECT_TRUE(s[1].out_of_bounds);
  EXPECT_FALSE(s[1].end_row);
  EXPECT_EQ(s[2].col, 16383u);
  EXPECT_FALSE(s[2].out_of_bounds);
  EXPECT_EQ(s[3].row, 11u);
  EXPECT_EQ(s[3].end_row, 20u);
  EXPECT_FALSE(s[3].end_col);
}

TEST(ShiftRefs, ShorterListAndMismatchedVariants) {
  std::vector<IdentityRef> refs{IdentityCellRef{kC}, IdentityCellRef{kC}, IdentityCellRef{kC}};
  std::vector<RefPositionEntry> e{{0, {0, 0}}, {1, {1, 1, 2, 2}}};
  auto s = shift_ref_positions(refs, e, 0, 0, 1, 0);
  EXPECT_EQ(s, (std::vector{at(0, 1, 0), at(1, 0, 0, true)}));
  // An absolute part is never checked against the grid.
  std::vector<IdentityRef> abs{IdentityFullRowRef{RowId{}, true}};
  std::vector<RefPositionEntry> far{{2, {4000000000u}}};
  EXPECT_EQ(shift_ref_positions(abs, far, 0, 0, 9, 9), (std::vector{at(0, 4000000000u, 0)}));
}
