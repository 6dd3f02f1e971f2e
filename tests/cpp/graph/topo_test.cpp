// Levels, cycles and closures: the worked examples, the incremental form
// against the edge-per-pair form on random graphs, and long chains.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <random>
#include <set>

#include "graph/topo.h"
#include "graph_book.h"

namespace {

using graph_test::Book;
using graph_test::kSheet;
using Names = std::vector<std::vector<std::string>>;

TEST(TopoIncremental, WorkedExample) {
  Book b;
  b.formula("A2", "=1+1");
  b.formula("B1", "=A2*2");
  b.formula("C1", "=B1+A2");
  b.formula("D1", "=SUM(A1:A500)");
  b.register_all();
  auto r = graph::topo_levels_incremental(b.graph, b.formula_list(), b.mirror);
  EXPECT_EQ(b.names(r.levels), (Names{{"A2"}, {"B1", "D1"}, {"C1"}}));
  EXPECT_TRUE(r.cycle_cells.empty());
  EXPECT_TRUE(graph::topo_levels_incremental(b.graph, {}, b.mirror).levels.empty());
}

TEST(TopoIncremental, CyclesAndWhatFollowsThem) {
  Book b;
  b.formula("B1", "=A1");
  b.formula("A1", "=B1");
  b.formula("C1", "=A1+1");
  b.formula("E5", "=7");
  b.register_all();
  auto r = graph::topo_levels_incremental(b.graph, b.formula_list(), b.mirror);
  EXPECT_EQ(b.names(r.cycle_cells), (std::vector<std::string>{"A1", "B1"}));
  EXPECT_EQ(b.names(r.levels), (Names{{"E5"}, {"C1"}}));
}

TEST(TopoIncremental, OwnRangeIsACycleUnlessSelective) {
  Book plain;
  plain.formula("A2", "=SUM(A1:A300)");
  plain.register_all();
  auto r = graph::topo_levels_incremental(plain.graph, plain.formula_list(), plain.mirror);
  EXPECT_EQ(plain.names(r.cycle_cells), std::vector<std::string>{"A2"});
  Book lookup;
  lookup.formula("A2", "=VLOOKUP(5, A1:B300, 2)");
  lookup.register_all();
  r = graph::topo_levels_incremental(lookup.graph, lookup.formula_list(), lookup.mirror);
  EXPECT_TRUE(r.cycle_cells.empty());
  EXPECT_EQ(lookup.names(r.levels), Names{{"A2"}});
}

TEST(TopoIncremental, CellsOutsideTheDirtySetDoNotCount) {
  Book b;
  b.formula("A1", "=1");
  b.formula("B1", "=A1");
  b.formula("C1", "=B1");
  b.register_all();
  auto r = graph::topo_levels_incremental(b.graph, std::vector{b.id("A1"), b.id("C1")}, b.mirror);
  EXPECT_EQ(b.names(r.levels), (Names{{"A1", "C1"}}));
}

TEST(TopoFull, WorkedExampleUsesOneRangeNode) {
  Book b;
  b.formula("A1", "=SUM(B1:B300)");
  b.formula("A2", "=AVERAGE(B1:B300)");
  b.formula("B2", "=1+C1");
  b.formula("B7", "=C1*2");
  b.formula("C1", "=5+0");
  b.register_all();
  graph::LocateContext ctx{b.mirror};
  auto og = graph::build_full_ordering_graph(b.graph, b.formula_cells, ctx);
  EXPECT_EQ(og.range_nodes, 1u);
  EXPECT_EQ(og.targets.size(), 6u);
  auto r = graph::topo_levels_full(b.graph, b.formula_cells, ctx);
  EXPECT_EQ(b.names(r.levels, true), (Names{{"C1"}, {"B2", "B7"}, {"A1", "A2"}}));
  EXPECT_TRUE(r.cycles.empty());
  EXPECT_FALSE(ctx.has_unlocated_cells);
}

TEST(TopoFull, CyclesThroughRangeNodesAndSelectiveReaders) {
  {
    Book b;
    b.formula("A1", "=SUM(B1:B300)");
    b.formula("B5", "=A1+1");
    b.register_all();
    graph::LocateContext ctx{b.mirror};
    auto r = graph::topo_levels_full(b.graph, b.formula_cells, ctx);
    ASSERT_EQ(r.cycles.size(), 1u);
    auto names = b.names(r.cycles[0]);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "B5"}));
  }
  {
    Book b;
    b.formula("A1", "=VLOOKUP(9, B1:C300, 2)");
    b.formula("B5", "=A1*2");
    b.formula("B6", "=3+4");
    b.register_all();
    graph::LocateContext ctx{b.mirror};
    auto r = graph::topo_levels_full(b.graph, b.formula_cells, ctx);
    EXPECT_EQ(b.names(r.levels), (Names{{"B6"}, {"A1"}, {"B5"}}));
    EXPECT_TRUE(r.cycles.empty());
  }
  {
    Book b;
    b.formula("A2", "=SUM(A1:A300)");
    b.register_all();
    graph::LocateContext ctx{b.mirror};
    auto r = graph::topo_levels_full(b.graph, b.formula_cells, ctx);
    ASSERT_EQ(r.cycles.size(), 1u);
    EXPECT_EQ(b.names(r.cycles[0]), std::vector<std::string>{"A2"});
  }
  {
    // A cell depending on two separate cycles is levelled once, after them.
    Book b;
    b.formula("A1", "=B1");
    b.formula("B1", "=A1");
    b.formula("A5", "=B5");
    b.formula("B5", "=A5");
    b.formula("D1", "=A1+A5");
    b.register_all();
    graph::LocateContext ctx{b.mirror};
    auto r = graph::topo_levels_full(b.graph, b.formula_cells, ctx);
    EXPECT_EQ(r.cycles.size(), 2u);
    EXPECT_EQ(b.names(r.after_cycle_levels), Names{{"D1"}});
  }
}

TEST(Closure, ChainsRangesUnknownCellsAndVolatiles) {
  Book b;
  b.formula("B1", "=A1");
  b.formula("C1", "=B1");
  b.formula("D1", "=SUM(A1:A300)");
  b.formula("E1", "=C1+E2");
  b.formula("E2", "=E1");
  b.register_all();
  graph::LocateContext ctx{b.mirror};
  auto got = graph::dependents_closure(b.graph, std::vector{b.id("A1")}, ctx);
  std::set<std::string> names;
  for (auto c : got.cells) names.insert(b.name(c));
  EXPECT_EQ(names, (std::set<std::string>{"A1", "B1", "C1", "D1", "E1", "E2"}));
  EXPECT_FALSE(got.expanded_all_ranges);
  got = graph::dependents_closure(b.graph, std::vector{b.id("A5")}, ctx);
  EXPECT_TRUE(got.cells.contains(b.id("D1")));
  got = graph::dependents_closure(b.graph, std::vector{b.id("B5")}, ctx);
  EXPECT_EQ(got.cells.size(), 1u);
  EXPECT_TRUE(graph::dependents_closure(b.graph, {}, ctx).cells.empty());
  EXPECT_FALSE(ctx.has_unlocated_cells);
  got = graph::dependents_closure(b.graph, std::vector{base::CellId(9, 9), base::CellId(9, 8)}, ctx);
  EXPECT_TRUE(got.expanded_all_ranges);
  EXPECT_TRUE(got.cells.contains(b.id("D1")));
  EXPECT_TRUE(ctx.has_unlocated_cells);
}

TEST(DirtyCells, VolatilesAlwaysAndCyclesLast) {
  Book b;
  b.formula("A1", "=B1");
  b.formula("B1", "=A1");
  b.formula("C1", "=A1+1");
  b.formula("H9", "=NOW()");
  b.formula("D1", "=Z9");
  b.register_all();
  auto d = graph::collect_dirty_cells(b.graph, std::vector{b.id("Z9")}, b.mirror);
  auto names = b.names(d.cells);
  ASSERT_EQ(names.size(), 3u);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"D1", "H9", "Z9"}));
  d = graph::collect_dirty_cells(b.graph, std::vector{b.id("A1")}, b.mirror);
  names = b.names(d.cells);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_TRUE((names[2] == "A1" || names[2] == "B1") && (names[3] == "A1" || names[3] == "B1"));
}

// ---- the edge-per-pair form, as a reference ----

struct Reference {
  std::vector<std::vector<base::CellId>> levels;
  std::vector<std::set<base::CellId>> after;
  std::vector<base::CellId> cycle;
};

Reference pairwise_levels(const graph::DependencyGraph& g, const std::vector<base::CellId>& dirty,
                          const mirror::CellMirror& m) {
  using base::CellId;
  std::set<CellId> in(dirty.begin(), dirty.end());
  std::map<CellId, std::uint64_t> count;
  std::map<CellId, std::set<CellId>> succ;  // all edges among dirty cells
  graph::Locations at;
  for (CellId x : dirty) {
    count.try_emplace(x, 0);
    if (const auto* d = g.dependents(x))
      d->for_each([&](CellId y) {
        if (in.contains(y) && succ[x].insert(y).second) ++count[y];
      });
  }
  for (CellId x : dirty) {
    auto loc = m.locate(x);
    if (!loc) continue;
    at[x] = *loc;
    const auto* tree = g.range_tree(loc->sheet);
    if (!tree) continue;
    std::set<CellId> candidates;
    for (const auto* k : tree->query_point(loc->row, loc->col)) g.range_dependents(*k)->for_each([&](CellId y) { candidates.insert(y); });
    for (CellId y : candidates) {
      if (!in.contains(y)) continue;
      const auto* xd = g.dependents(x);
      if (xd && xd->contains(y)) continue;
      if (y == x) {
        const auto list = g.precedents(x);
        bool own = list && std::any_of(list->begin(), list->end(), [&](const graph::PrecedentEntry& e) {
          auto k = e.range_key();
          return e.is_range() && !e.selective() && k.sheet == loc->sheet && k.first_row <= loc->row &&
                 loc->row <= k.last_row && k.first_col <= loc->col && loc->col <= k.last_col;
        });
        if (!own) continue;
      } else if (graph::lookup_edge_is_redundant(g, x, y, loc->sheet, loc->row, loc->col, m)) {
        continue;
      }
      if (succ[x].insert(y).second) ++count[y];
    }
  }
  auto by_pos = [&](CellId a, CellId b) { return graph::cmp_cells_by_position(a, b, at); };
  Reference out;
  std::vector<CellId> frontier;
  for (auto& [c, n] : count)
    if (n == 0) frontier.push_back(c);
  std::sort(frontier.begin(), frontier.end(), by_pos);
  while (!frontier.empty()) {
    std::vector<CellId> next;
    for (CellId x : frontier)
      for (CellId y : succ[x])
        if (--count[y] == 0) next.push_back(y);
    out.levels.push_back(frontier);
    std::sort(next.begin(), next.end(), by_pos);
    frontier = next;
  }
  std::set<CellId> remaining;
  for (auto& [c, n] : count)
    if (n > 0) remaining.insert(c);
  // Cycle cells: remaining cells that reach themselves.
  std::set<CellId> cyc;
  for (CellId s : remaining) {
    std::set<CellId> seen;
    std::vector<CellId> stack{s};
    bool back = false;
    while (!stack.empty() && !back) {
      CellId v = stack.back();
      stack.pop_back();
      for (CellId w : succ[v]) {
        if (!remaining.contains(w)) continue;
        if (w == s) back = true;
        if (seen.insert(w).second) stack.push_back(w);
      }
    }
    if (back) cyc.insert(s);
  }
  out.cycle.assign(cyc.begin(), cyc.end());
  std::sort(out.cycle.begin(), out.cycle.end(), by_pos);
  std::map<CellId, std::uint64_t> after;
  for (CellId c : remaining)
    if (!cyc.contains(c)) after[c];
  for (auto& [c, n] : after)
    for (CellId y : succ[c])
      if (after.contains(y)) ++after[y];
  std::vector<CellId> f;
  for (auto& [c, n] : after)
    if (n == 0) f.push_back(c);
  while (!f.empty()) {
    std::vector<CellId> next;
    for (CellId x : f)
      for (CellId y : succ[x])
        if (after.contains(y) && --after[y] == 0) next.push_back(y);
    out.after.emplace_back(f.begin(), f.end());
    f = next;
  }
  return out;
}

std::string ref_text(std::mt19937& rng) {
  auto cell = [&] { return fmt::format("{}{}", char('A' + rng() % 4), 1 + rng() % 900); };
  const unsigned kind = rng() % 10;
  if (kind < 5) return cell();
  if (kind == 5) {  // large: stays a rectangle
    const unsigned r = 1 + rng() % 600;
    return fmt::format("SUM({0}{1}:{0}{2})", char('A' + rng() % 4), r, r + 256 + rng() % 40);
  }
  if (kind < 8) {  // small: expanded
    const unsigned r = 1 + rng() % 890;
    return fmt::format("SUM(A{}:B{})", r, r + rng() % 8);
  }
  if (kind == 8) {
    const unsigned r = 1 + rng() % 800;
    return fmt::format("VLOOKUP(1,A{}:D{},2)", r, r + 60);
  }
  return "1";
}

TEST(TopoIncremental, SameLevelsAsTheEdgePerPairForm) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Book b;
    std::set<std::string> used;
    const int formulas = 20 + static_cast<int>(rng() % 200);
    for (int i = 0; i < formulas; ++i) {
      const std::string at = fmt::format("{}{}", char('A' + rng() % 4), 1 + rng() % 900);
      if (!used.insert(at).second) continue;
      std::string text = "=" + ref_text(rng);
      for (unsigned k = rng() % 3; k > 0; --k) text += "+" + ref_text(rng);
      b.formula(at, text);
    }
    b.register_all();
    std::vector<base::CellId> dirty = b.formula_list();
    for (int i = 0; i < 10; ++i) {  // some changed constants too
      const base::CellId c = b.id(fmt::format("{}{}", char('A' + rng() % 4), 1 + rng() % 900));
      if (std::find(dirty.begin(), dirty.end(), c) == dirty.end()) dirty.push_back(c);
    }
    const auto got = graph::topo_levels_incremental(b.graph, dirty, b.mirror);
    const Reference want = pairwise_levels(b.graph, dirty, b.mirror);
    ASSERT_EQ(got.cycle_cells, want.cycle);
    ASSERT_GE(got.levels.size(), want.levels.size());
    for (std::size_t i = 0; i < want.levels.size(); ++i) ASSERT_EQ(got.levels[i], want.levels[i]) << "level " << i;
    ASSERT_EQ(got.levels.size() - want.levels.size(), want.after.size());
    for (std::size_t i = 0; i < want.after.size(); ++i) {
      const auto& l = got.levels[want.levels.size() + i];
      EXPECT_EQ(std::set<base::CellId>(l.begin(), l.end()), want.after[i]);
    }
    // The full form's levels are a valid order too.
    graph::LocateContext ctx{b.mirror};
    const auto full = graph::topo_levels_full(b.graph, b.formula_cells, ctx);
    std::map<base::CellId, std::size_t> level_of;
    for (std::size_t i = 0; i < full.levels.size(); ++i)
      for (auto c : full.levels[i]) level_of[c] = i;
    b.graph.for_each_precedents([&](base::CellId cell, graph::PrecedentList list) {
      if (!level_of.contains(cell)) return;
      for (const auto& e : list) {
        if (e.is_cell() && level_of.contains(e.cell_id())) EXPECT_LT(level_of[e.cell_id()], level_of[cell]);
        if (e.is_range() && !e.selective())
          for (const auto& [other, lv] : level_of) {
            auto p = b.mirror.position_of(other);
            auto k = e.range_key();
            if (other != cell && p && k.first_row <= p->row && p->row <= k.last_row && k.first_col <= p->col &&
                p->col <= k.last_col)
              EXPECT_LT(lv, level_of[cell]);
          }
      }
    });
  }
}

// n changed cells inside one range read by r formulas: the ordering stays
// near n + r edges and every reader comes after every changed cell.
TEST(TopoIncremental, SharedRangeReadersAreNotMultiplied) {
  Book b;
  std::vector<base::CellId> dirty;
  for (int r = 1; r <= 2000; ++r) dirty.push_back(b.id(fmt::format("A{}", r)));
  for (int r = 1; r <= 2000; ++r) b.formula(fmt::format("C{}", r), "=SUM($A$1:$A$2000)");
  b.register_all();
  for (auto c : b.formula_list()) dirty.push_back(c);
  auto got = graph::topo_levels_incremental(b.graph, dirty, b.mirror);
  ASSERT_EQ(got.levels.size(), 2u);
  EXPECT_EQ(got.levels[0].size(), 2000u);
  EXPECT_EQ(got.levels[1].size(), 2000u);
  EXPECT_EQ(b.name(got.levels[1][0]), "C1");
}

// A million-cell chain and a million-cell ring: no recursion anywhere.
TEST(TopoLong, MillionCellChainAndRing) {
  constexpr std::uint64_t kN = 1'000'000;
  mirror::CellMirror empty;
  graph::DependencyGraph chain;
  std::vector<base::CellId> cells;
  cells.reserve(kN);
  for (std::uint64_t i = 0; i < kN; ++i) cells.emplace_back(1, i);
  for (std::uint64_t i = 1; i < kN; ++i) chain.set_precedents(cells[i], {graph::PrecedentEntry::cell(cells[i - 1])}, false);
  auto inc = graph::topo_levels_incremental(chain, cells, empty);
  ASSERT_EQ(inc.levels.size(), kN);
  EXPECT_EQ(inc.levels.back().front(), cells.back());

  graph::DependencyGraph ring;
  for (std::uint64_t i = 0; i < kN; ++i)
    ring.set_precedents(cells[i], {graph::PrecedentEntry::cell(cells[(i + kN - 1) % kN])}, false);
  graph::LocateContext ctx{empty};
  graph::DependencyGraph::IdSet all(cells.begin(), cells.end());
  auto full = graph::topo_levels_full(ring, all, ctx);
  EXPECT_TRUE(full.levels.empty());
  ASSERT_EQ(full.cycles.size(), 1u);
  EXPECT_EQ(full.cycles[0].size(), kN);
  EXPECT_TRUE(ctx.has_unlocated_cells);
}

}  // namespace
