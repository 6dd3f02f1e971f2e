// The interval tree: layout, edge cases, and queries against a brute-force scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graph/interval_tree.h"

namespace {

using graph::IntervalTree;
using graph::RangeKey;

const base::SheetId kS{1, 1};

RangeKey key(std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) { return {kS, r0, c0, r1, c1}; }

std::vector<RangeKey> deref(const std::vector<const RangeKey*>& v) {
  std::vector<RangeKey> out;
  for (const RangeKey* k : v) out.push_back(*k);
  return out;
}

TEST(IntervalTree, EmptyAndSingle) {
  IntervalTree empty = IntervalTree::build({});
  EXPECT_TRUE(empty.nodes().empty());
  EXPECT_TRUE(empty.query_point(0, 0).empty());
  EXPECT_TRUE(empty.query_rect(0, 0, 100, 100).empty());

  IntervalTree one = IntervalTree::build({key(2, 3, 5, 7)});
  for (auto [r, c] : {std::pair{2u, 3u}, {2u, 7u}, {5u, 3u}, {5u, 7u}}) EXPECT_EQ(one.query_point(r, c).size(), 1u);
  EXPECT_TRUE(one.query_point(1, 3).empty());
  EXPECT_TRUE(one.query_point(6, 3).empty());
  // Touching along an edge counts.
  EXPECT_EQ(one.query_rect(5, 0, 9, 3).size(), 1u);
}

TEST(IntervalTree, ThreeKeysLayoutAndPruning) {
  IntervalTree t = IntervalTree::build({key(9, 0, 9, 0), key(1, 0, 2, 0), key(5, 0, 6, 0)});
  ASSERT_EQ(t.nodes().size(), 3u);
  EXPECT_EQ(t.nodes()[0].key.first_row, 5u);
  EXPECT_EQ(t.nodes()[1].key.first_row, 1u);
  EXPECT_EQ(t.nodes()[2].key.first_row, 9u);
  EXPECT_EQ(t.nodes()[0].left, 1u);
  EXPECT_EQ(t.nodes()[0].right, 2u);
  EXPECT_EQ(t.nodes()[0].max_end_row, 9u);
  EXPECT_EQ(t.nodes()[1].max_end_row, 2u);
  EXPECT_EQ(deref(t.query_point(9, 0)), std::vector<RangeKey>{key(9, 0, 9, 0)});
  // A parent's match comes before its children's; left before right.
  IntervalTree big = IntervalTree::build({key(0, 0, 20, 0), key(1, 0, 20, 0), key(5, 0, 20, 0)});
  EXPECT_EQ(deref(big.query_point(10, 0)), (std::vector<RangeKey>{key(1, 0, 20, 0), key(0, 0, 20, 0), key(5, 0, 20, 0)}));
}

TEST(IntervalTree, QueriesEqualABruteForceScan) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 40; ++round) {
    std::uniform_int_distribution<std::uint32_t> pos(0, 60), len(0, 12);
    std::vector<RangeKey> keys;
    const int n = static_cast<int>(rng() % 300);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t r = pos(rng), c = pos(rng);
      keys.push_back(key(r, c, r + len(rng), c + len(rng)));
    }
    const IntervalTree t = IntervalTree::build(keys);
    for (int q = 0; q < 60; ++q) {
      const std::uint32_t r0 = pos(rng), c0 = pos(rng), r1 = r0 + len(rng), c1 = c0 + len(rng);
      std::vector<RangeKey> want;
      for (const RangeKey& k : keys)
        if (k.first_row <= r1 && k.last_row >= r0 && k.first_col <= c1 && k.last_col >= c0) want.push_back(k);
      std::vector<RangeKey> got = deref(t.query_rect(r0, c0, r1, c1));
      auto less = [](const RangeKey& a, const RangeKey& b) {
        return std::tie(a.first_row, a.first_col, a.last_row, a.last_col) <
               std::tie(b.first_row, b.first_col, b.last_row, b.last_col);
      };
      std::sort(want.begin(), want.end(), less);
      std::sort(got.begin(), got.end(), less);
      ASSERT_EQ(got, want) << "round " << round << " query " << q;
    }
  }
}

}  // namespace
