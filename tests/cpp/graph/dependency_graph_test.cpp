// The graph store: reverse entries, range keys and trees, counters, and its
// invariants after random edits.
#include <gtest/gtest.h>

#include <random>

#include "graph/dependency_graph.h"

namespace {

using graph::DependencyGraph;
using graph::PrecedentEntry;
using graph::RangeKey;
using base::CellId;
using base::SheetId;

const SheetId kS1{7, 1};
const SheetId kS2{7, 2};
CellId cell(std::uint64_t n) { return CellId(0xF0, n); }
PrecedentEntry c(std::uint64_t n) { return PrecedentEntry::cell(cell(n)); }
PrecedentEntry rng_entry(bool sel, std::uint32_t r0, std::uint32_t r1, SheetId s = kS1) {
  return PrecedentEntry::range(sel, RangeKey{s, r0, 0, r1, 0});
}

void expect_sound(const DependencyGraph& g) {
  auto problems = graph::check_graph(g);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(DependencyGraph, RepeatsAreStoredOnce) {
  DependencyGraph g;
  g.set_precedents(cell(1), {c(2), rng_entry(false, 0, 4), c(2), rng_entry(false, 0, 4)}, true);
  ASSERT_EQ(g.precedents(cell(1))->size(), 2u);
  EXPECT_EQ(g.total_dep_edges(), 2u);
  EXPECT_TRUE(g.dependents(cell(2))->contains(cell(1)));
  expect_sound(g);
}

TEST(DependencyGraph, PlainAndSelectiveShareOneKey) {
  DependencyGraph g;
  g.set_precedents(cell(1), {rng_entry(false, 0, 4), rng_entry(true, 0, 4)}, true);
  EXPECT_EQ(g.precedents(cell(1))->size(), 2u);
  EXPECT_EQ(g.all_range_dependents().size(), 1u);
  EXPECT_EQ(g.range_key_count(kS1), 1u);
  expect_sound(g);
}

TEST(DependencyGraph, SharedKeysLiveUntilTheLastReader) {
  DependencyGraph g;
  g.set_precedents(cell(1), {rng_entry(false, 0, 4)}, true);
  g.set_precedents(cell(2), {rng_entry(false, 0, 4)}, true);
  g.remove_precedents(cell(1));
  EXPECT_EQ(g.range_tree(kS1)->nodes().size(), 1u);
  EXPECT_TRUE(g.range_sheets().contains(kS1));
  g.remove_precedents(cell(2));
  EXPECT_EQ(g.range_tree(kS1), nullptr);
  EXPECT_FALSE(g.range_sheets().contains(kS1));
  EXPECT_EQ(g.range_key_count(kS1), 0u);
  expect_sound(g);
}

TEST(DependencyGraph, DeferredTreesAndCounters) {
  DependencyGraph g;
  g.set_precedents(cell(1), {rng_entry(false, 0, 4), rng_entry(false, 2, 9, kS2)}, false);
  EXPECT_EQ(g.range_tree(kS1), nullptr);  // stale until the batch ends
  EXPECT_EQ(g.range_key_count(kS2), 1u);
  EXPECT_TRUE(g.range_sheets().contains(kS2));
  g.rebuild_range_index();
  EXPECT_EQ(g.range_tree(kS2)->query_point(5, 0).size(), 1u);
  expect_sound(g);

  std::vector<PrecedentEntry> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(c(100 + i));
  g.set_precedents(cell(3), ten, true);
  g.remove_precedents(cell(3));
  g.set_precedents(cell(3), {c(1), c(2)}, true);
  EXPECT_EQ(g.max_deps_per_cell(), 10u);
  g.clear();
  EXPECT_EQ(g.max_deps_per_cell(), 0u);
  EXPECT_EQ(g.total_dep_edges(), 0u);
}

TEST(DependencyGraph, RemoveCellDropsCellEntriesButKeepsRanges) {
  DependencyGraph g;
  g.set_precedents(cell(5), {c(9), rng_entry(false, 0, 3)}, true);
  g.set_precedents(cell(9), {c(1)}, true);
  g.mark_volatile(cell(9));
  const std::uint64_t edges = g.total_dep_edges();
  g.remove_cell(cell(9));
  ASSERT_EQ(g.precedents(cell(5))->size(), 1u);
  EXPECT_TRUE(g.precedents(cell(5))->front().is_range());
  EXPECT_FALSE(g.is_registered(cell(9)));
  EXPECT_FALSE(g.is_volatile(cell(9)));
  EXPECT_EQ(g.total_dep_edges(), edges - 1);  // only cell 9's own list came off
  EXPECT_EQ(g.dependents(cell(1)), nullptr);
  expect_sound(g);
}

TEST(DependencyGraph, RandomEditsKeepTheInvariants) {
  std::mt19937 rng(42);
  DependencyGraph g;
  for (int step = 0; step < 3000; ++step) {
    const CellId f = cell(rng() % 60);
    switch (rng() % 4) {
      case 0:
      case 1: {
        std::vector<PrecedentEntry> list;
        const int n = static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) {
          if (rng() % 2) list.push_back(c(rng() % 80));
          else {
            const std::uint32_t r = rng() % 20;
            list.push_back(rng_entry(rng() % 3 == 0, r, r + rng() % 5, rng() % 2 ? kS1 : kS2));
          }
        }
        g.remove_precedents(f);
        g.set_precedents(f, std::move(list), rng() % 2 == 0);
        break;
      }
      case 2:
        g.remove_precedents(f);
        break;
      case 3:
        g.remove_cell(f);
        break;
    }
    if (step % 100 == 99) {
      g.rebuild_range_index();
      auto problems = graph::check_graph(g);
      ASSERT_TRUE(problems.empty()) << "step " << step << ": " << ::testing::PrintToString(problems);
    }
  }
}

// Lists replaced over and over: the pool reclaims their room and every
// surviving list reads back whole.
TEST(DependencyGraph, ReplacedListsKeepTheOthersIntact) {
  DependencyGraph g;
  g.set_precedents(cell(1), {c(2), c(3), rng_entry(false, 1, 2)}, true);
  for (int i = 0; i < 20000; ++i) {
    g.remove_precedents(cell(9));
    g.set_precedents(cell(9), {c(100 + i % 7), c(200), rng_entry(i % 2 == 0, 0, 4)}, true);
  }
  ASSERT_EQ(g.precedents(cell(1))->size(), 3u);
  EXPECT_EQ((*g.precedents(cell(1)))[1], c(3));
  EXPECT_EQ((*g.precedents(cell(9)))[0], c(100 + 19999 % 7));
  EXPECT_EQ(g.total_dep_edges(), 6u);
  expect_sound(g);
}

TEST(GraphHelpers, CellOrderAndRowBands) {
  graph::Locations at;
  at[cell(1)] = {kS1, 5, 0};
  at[cell(2)] = {kS1, 2, 9};
  EXPECT_TRUE(graph::cmp_cells_by_position(cell(2), cell(1), at));
  EXPECT_TRUE(graph::cmp_cells_by_position(cell(1), cell(3), at));  // located before unlocated
  EXPECT_FALSE(graph::cmp_cells_by_position(cell(4), cell(1), at));
  EXPECT_TRUE(graph::cmp_cells_by_position(cell(3), cell(4), at));  // by identity
  EXPECT_TRUE(graph::cmp_cells_by_position(cell(3), cell(4), {}));

  graph::PositionsBySheet pos;
  pos[kS1] = {{1, 0, cell(1)}, {3, 2, cell(2)}, {3, 5, cell(3)}, {8, 0, cell(4)}};
  EXPECT_EQ(graph::cells_in_row_band(pos, RangeKey{kS1, 2, 0, 3, 9}).size(), 2u);
  EXPECT_TRUE(graph::cells_in_row_band(pos, RangeKey{kS1, 9, 0, 20, 9}).empty());
  EXPECT_TRUE(graph::cells_in_row_band(pos, RangeKey{kS2, 0, 0, 20, 9}).empty());
}

}  // namespace

namespace {

TEST(GraphHelpers, LookupEdgeRedundancy) {
  mirror::CellMirror m;
  m.insert_sheet(kS1, "S", 20, 20);
  m.write_cell(kS1, cell(1), 5, 0, values::CellValue::number(1), nullptr);  // x
  m.write_cell(kS1, cell(2), 0, 3, values::CellValue::number(1), nullptr);  // y
  DependencyGraph g;
  EXPECT_FALSE(graph::lookup_edge_is_redundant(g, cell(1), cell(2), kS1, 5, 0, m));
  g.set_precedents(cell(2), {rng_entry(true, 0, 9)}, true);
  EXPECT_FALSE(graph::lookup_edge_is_redundant(g, cell(1), cell(2), kS1, 5, 0, m));  // x reads nothing
  g.set_precedents(cell(1), {c(2)}, true);
  EXPECT_TRUE(graph::lookup_edge_is_redundant(g, cell(1), cell(2), kS1, 5, 0, m));
  g.remove_precedents(cell(1));
  g.set_precedents(cell(1), {PrecedentEntry::range(false, RangeKey{kS1, 0, 0, 3, 5})}, true);
  EXPECT_TRUE(graph::lookup_edge_is_redundant(g, cell(1), cell(2), kS1, 5, 0, m));
  // y also reads x's position plainly: the edge is real.
  g.remove_precedents(cell(2));
  g.set_precedents(cell(2), {rng_entry(true, 0, 9), rng_entry(false, 5, 5)}, true);
  EXPECT_FALSE(graph::lookup_edge_is_redundant(g, cell(1), cell(2), kS1, 5, 0, m));
}

}  // namespace
