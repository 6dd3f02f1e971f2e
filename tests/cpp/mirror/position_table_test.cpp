// The position table: cells by column, with the nil identity and positions
// past the grid's edge kept aside, and erasure that only takes the named cell.
#include <gtest/gtest.h>

#include <map>
#include <random>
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

// Row and column shifts move runs at once; the result equals moving each
// cell on its own, near the grid's edges too (cells pushed past it stay
// findable and come back when a deletion pulls them in).
TEST(PositionTable, ShiftsEqualMovingEachCell) {
  std::mt19937_64 rng(5);
  for (int round = 0; round < 60; ++round) {
    mirror::PositionTable t;
    std::map<std::pair<std::uint32_t, std::uint32_t>, CellId> model;  // (row, col)
    const bool rows = round % 2 == 0;
    const std::uint32_t edge = rows ? 1'048'576 : 16'384;
    for (int i = 0; i < 30; ++i) {
      std::uint32_t line = rng() % 3 == 0 ? edge - 1 - rng() % 8 : rng() % 40;
      const std::uint32_t other = rng() % 12;
      const GridPos p = rows ? GridPos{line, other} : GridPos{other, line};
      const CellId c = rng() % 25 == 0 ? CellId{} : CellId(7, i + 1);
      t.assign(p, c);
      model[{p.row, p.col}] = c;
    }
    std::uint32_t at = rng() % 45, count = 1 + rng() % 10;
    if (rng() % 4 == 0) at = edge - 1 - rng() % 10;
    const bool insert = rng() % 2 == 0;
    auto line_of = [&](std::pair<std::uint32_t, std::uint32_t> k) { return rows ? k.first : k.second; };
    std::map<std::pair<std::uint32_t, std::uint32_t>, CellId> next;
    for (const auto& [k, c] : model) {
      std::uint32_t l = line_of(k);
      if (!insert && l >= at && l - at < count) {
        t.erase(GridPos{k.first, k.second});
        continue;  // deleted with its band
      }
      if (l >= (insert ? at : at + count)) l = insert ? l + count : l - count;
      next[rows ? std::pair{l, k.second} : std::pair{k.first, l}] = c;
    }
    t.shift(rows, insert ? at : at + count, insert ? std::int64_t{count} : -std::int64_t{count});
    std::map<std::pair<std::uint32_t, std::uint32_t>, CellId> seen;
    t.for_each([&](GridPos p, CellId c) { seen[{p.row, p.col}] = c; });
    EXPECT_EQ(seen, next) << "round " << round;
    EXPECT_EQ(t.size(), next.size());
    for (const auto& [k, c] : next) EXPECT_EQ(t.find(GridPos{k.first, k.second}), c);
  }
}

}  // namespace

