// The position table: cells by column, with the nil identity and positions
// past the grid's edge kept aside, and erasure that only takes the named cell.
#include <gtest/gtest.h>

#include <vector>

#include "mirror/position_table.h"

namespace {

using base::CellId;
using base::GridPos;

TEST(PositionTable, PlacesReplacesAndErasesWhereverTheCellLies) {
  mirror::PositionTable t;
  const GridPos in{4, 2}, past_rows{1'048'576, 0}, past_cols{0, 16'384}, nil_at{7, 7};
  t.assign(in, CellId(1, 1));
  t.assign(past_rows, CellId(1, 2));
  t.assign(past_cols, CellId(1, 3));
  t.assign(nil_at, CellId{});
  EXPECT_EQ(t.size(), 4u);
  EXPECT_EQ(t.find(in), CellId(1, 1));
  EXPECT_EQ(t.find(past_rows), CellId(1, 2));
  EXPECT_EQ(t.find(past_cols), CellId(1, 3));
  EXPECT_EQ(t.find(nil_at), CellId{});
  EXPECT_FALSE(t.find(GridPos{3, 2}));
  EXPECT_FALSE(t.find(GridPos{4, 9}));

  t.erase(in, CellId(9, 9));  // another cell: stays
  t.erase(nil_at, CellId(9, 9));
  EXPECT_EQ(t.find(in), CellId(1, 1));
  EXPECT_EQ(t.find(nil_at), CellId{});
  t.assign(in, CellId{});  // the nil identity moves and replaces
  t.assign(nil_at, CellId(1, 4));
  EXPECT_EQ(t.find(in), CellId{});
  EXPECT_EQ(t.find(nil_at), CellId(1, 4));
  EXPECT_EQ(t.size(), 4u);

  std::vector<std::pair<GridPos, CellId>> seen;
  t.for_each([&](GridPos p, CellId c) { seen.emplace_back(p, c); });
  EXPECT_EQ(seen.size(), 4u);
  for (GridPos p : {in, past_rows, past_cols, nil_at}) t.erase(p);
  EXPECT_EQ(t.size(), 0u);
  EXPECT_FALSE(t.find(in));
}

}  // namespace
