#include "graph/topo.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "base/fault.h"

namespace graph {

namespace {

using Location = mirror::CellMirror::Location;
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

// Nodes [0, cells) are cells; the rest stand for ranges. Successors in CSR.
struct Dense {
  std::uint32_t cells = 0;
  std::uint32_t nodes = 0;
  std::vector<std::uint32_t> off, tgt;
  std::vector<std::uint64_t> indeg;
  bool is_cell(std::uint32_t v) const { return v < cells; }
  std::span<const std::uint32_t> succ(std::uint32_t v) const { return {tgt.data() + off[v], tgt.data() + off[v + 1]}; }
};

// Successor lists in insertion order per source, from an edge list.
Dense make_dense(std::uint32_t cells, std::uint32_t nodes, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges) {
  Dense g;
  g.cells = cells;
  g.nodes = nodes;
  g.off.assign(std::size_t{nodes} + 1, 0);
  g.indeg.assign(nodes, 0);
  for (const auto& [a, b] : edges) {
    ++g.off[a + 1];
    ++g.indeg[b];
  }
  for (std::uint32_t i = 0; i < nodes; ++i) g.off[i + 1] += g.off[i];
  g.tgt.resize(edges.size());
  std::vector<std::uint32_t> fill(g.off.begin(), g.off.end() - 1);
  for (const auto& [a, b] : edges) g.tgt[fill[a]++] = b;
  return g;
}

// Kahn passes over the active nodes. With `pass_through`, range nodes take no
// pass of their own: the last member levelled releases the readers at once,
// so the levels are those of member-to-reader edges. `emit` gets each
// non-empty level of cell nodes in turn (a buffer reused for the next);
// `count` ends with the counts of the nodes left over.
template <class Sort, class Emit>
void level_passes(const Dense& g, const std::vector<std::uint8_t>& active, std::vector<std::uint64_t>& count,
                  bool pass_through, Sort&& sort, Emit&& emit) {
  std::vector<std::uint32_t> frontier, next, level;
  auto release = [&](std::uint32_t s) {
    if (!active[s]) return;
    if (pass_through && !g.is_cell(s)) {
      if (--count[s] == 0)
        for (std::uint32_t y : g.succ(s))
          if (active[y] && --count[y] == 0) next.push_back(y);
    } else if (--count[s] == 0) {
      next.push_back(s);
    }
  };
  if (pass_through) {
    // Range nodes no active member leads into release their readers first.
    for (std::uint32_t v = g.cells; v < g.nodes; ++v)
      if (active[v] && count[v] == 0)
        for (std::uint32_t y : g.succ(v))
          if (active[y]) --count[y];
  }
  for (std::uint32_t v = 0; v < g.nodes; ++v)
    if (active[v] && count[v] == 0 && (g.is_cell(v) || !pass_through)) frontier.push_back(v);
  sort(frontier);
  while (!frontier.empty()) {
    next.clear();
    for (std::uint32_t x : frontier)
      for (std::uint32_t s : g.succ(x)) release(s);
    level.clear();
    for (std::uint32_t x : frontier)
      if (g.is_cell(x)) level.push_back(x);
    if (!level.empty()) emit(std::as_const(level));
    sort(next);
    frontier.swap(next);
  }
}

struct Components {
  std::vector<std::vector<std::uint32_t>> cyclic;  // closing order, popping order within
};

// Tarjan over the nodes with `remaining` set, with explicit frames.
Components tarjan(const Dense& g, const std::vector<std::uint8_t>& remaining) {
  Components out;
  std::vector<std::uint32_t> index(g.nodes, kUnset), low(g.nodes, kUnset);
  std::vector<std::uint8_t> on_stack(g.nodes, 0);
  std::vector<std::uint32_t> stack;
  struct Frame {
    std::uint32_t v;
    std::uint32_t pos;
  };
  std::vector<Frame> frames;
  std::uint32_t counter = 0;
  auto open = [&](std::uint32_t v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    on_stack[v] = 1;
    frames.push_back({v, g.off[v]});
  };
  for (std::uint32_t root = 0; root < g.nodes; ++root) {
    if (!remaining[root] || index[root] != kUnset) continue;
    open(root);
    while (!frames.empty()) {
      Frame& f = frames.back();
      const std::uint32_t v = f.v;
      if (f.pos < g.off[v + 1]) {
        const std::uint32_t w = g.tgt[f.pos++];
        if (!remaining[w]) continue;
        if (index[w] == kUnset) open(w);
        else if (on_stack[w] && index[w] < low[v]) low[v] = index[w];
        continue;
      }
      frames.pop_back();
      if (!frames.empty() && low[v] < low[frames.back().v]) low[frames.back().v] = low[v];
      if (low[v] != index[v]) continue;
      std::vector<std::uint32_t> comp;
      for (;;) {
        ZUV_ASSERT(!stack.empty(), "tarjan stack underflow");
        const std::uint32_t w = stack.back();
        stack.pop_back();
        on_stack[w] = 0;
        comp.push_back(w);
        if (w == v) break;
      }
      bool cyclic = comp.size() >= 2;
      if (!cyclic)
        for (std::uint32_t s : g.succ(v)) cyclic |= s == v;
      if (cyclic) out.cyclic.push_back(std::move(comp));
    }
  }
  return out;
}

// Counts of edges among the active nodes.
std::vector<std::uint64_t> counts_among(const Dense& g, const std::vector<std::uint8_t>& active) {
  std::vector<std::uint64_t> count(g.nodes, 0);
  for (std::uint32_t v = 0; v < g.nodes; ++v)
    if (active[v])
      for (std::uint32_t s : g.succ(v))
        if (active[s]) ++count[s];
  return count;
}

bool inside(const RangeKey& k, const Location& at) {
  return k.sheet == at.sheet && k.first_row <= at.row && at.row <= k.last_row && k.first_col <= at.col &&
         at.col <= k.last_col;
}

// Located cells first by (sheet, row, column), then unlocated ones by identity.
struct PositionOrder {
  const std::vector<CellId>& ids;
  const std::vector<std::optional<Location>>& at;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const auto &pa = at[a], &pb = at[b];
    if (pa && pb) {
      if (pa->sheet != pb->sheet) return pa->sheet.v < pb->sheet.v;
      if (pa->row != pb->row) return pa->row < pb->row;
      return pa->col < pb->col;
    }
    if (pa || pb) return pa.has_value();
    return ids[a].v < ids[b].v;
  }
};

using IndexMap = boost::unordered_flat_map<CellId, std::uint32_t, base::IdHash>;

// Cell -> node number, with a small bit filter in front: most identities
// asked about (constants a formula reads) are not nodes, and the filter,
// a few bits per node, answers those without touching the large table.
class NodeIndex {
 public:
  explicit NodeIndex(std::span<const CellId> cells) {
    std::size_t bits = 64;
    while (bits < cells.size() * 8) bits *= 2;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(bits));
    filter_.assign(bits / 64, 0);
    map_.reserve(cells.size());
    for (std::uint32_t i = 0; i < cells.size(); ++i) {
      map_.emplace(cells[i], i);
      const std::uint64_t b = bit(cells[i]);
      filter_[b / 64] |= std::uint64_t{1} << (b % 64);
    }
  }
  std::uint32_t operator()(CellId c) const {
    const std::uint64_t b = bit(c);
    if (!(filter_[b / 64] >> (b % 64) & 1)) return kUnset;
    auto it = map_.find(c);
    return it == map_.end() ? kUnset : it->second;
  }

 private:
  std::uint64_t bit(CellId c) const { return (base::IdHash{}(c) * 0x9E3779B97F4A7C15ULL) >> shift_; }
  IndexMap map_;
  std::vector<std::uint64_t> filter_;
  unsigned shift_ = 58;
};

// The located cells of each sheet sorted by (row, column) with their node
// numbers, and where each row's run starts when the rows are dense enough
// for a table, so finding a rectangle's rows costs two reads, not a search.
struct SheetBands {
  struct Entry {
    std::uint32_t row, col, node;
  };
  struct Sheet {
    std::vector<Entry> entries;
    std::uint32_t min_row = 0;
    std::vector<std::uint32_t> row_start;  // entries before row min_row + i; empty: binary search
  };
  boost::unordered_flat_map<SheetId, Sheet, base::IdHash> sheets;

  void finish() {
    for (auto& [sheet, s] : sheets) {
      auto& e = s.entries;
      std::sort(e.begin(), e.end(),
                [](const Entry& a, const Entry& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
      if (e.empty()) continue;
      const std::uint64_t span = std::uint64_t{e.back().row} - e.front().row + 1;
      if (span > 4 * std::uint64_t{e.size()} + 1024) continue;
      s.min_row = e.front().row;
      s.row_start.assign(span + 1, 0);
      std::size_t i = 0;
      for (std::uint64_t r = 0; r <= span; ++r) {
        while (i < e.size() && e[i].row - s.min_row < r) ++i;
        s.row_start[r] = static_cast<std::uint32_t>(i);
      }
    }
  }

  // The entries whose rows lie in the key's rows; the caller filters the columns.
  std::span<const Entry> band(const RangeKey& key) const {
    auto it = sheets.find(key.sheet);
    if (it == sheets.end()) return {};
    const Sheet& s = it->second;
    const auto& e = s.entries;
    if (!s.row_start.empty()) {
      const std::uint64_t last = s.row_start.size() - 1;
      auto at = [&](std::uint64_t row) {
        return row < s.min_row ? 0u : s.row_start[std::min<std::uint64_t>(row - s.min_row, last)];
      };
      const std::uint32_t lo = at(key.first_row), hi = at(std::uint64_t{key.last_row} + 1);
      return {e.data() + lo, e.data() + std::max(lo, hi)};
    }
    auto lower = std::partition_point(e.begin(), e.end(), [&](const Entry& x) { return x.row < key.first_row; });
    auto upper = std::partition_point(lower, e.end(), [&](const Entry& x) { return x.row <= key.last_row; });
    return {lower, upper};
  }
};

}  // namespace

TopoResult topo_levels_incremental(const DependencyGraph& graph, std::span<const CellId> dirty,
                                   const mirror::CellMirror& mirror) {
  TopoResult result;
  if (dirty.empty()) return result;
  const auto n = static_cast<std::uint32_t>(dirty.size());
  std::vector<CellId> ids(dirty.begin(), dirty.end());
  const NodeIndex dirty_index(ids);
  std::vector<std::optional<Location>> at(n);
  for (std::uint32_t i = 0; i < n; ++i) at[i] = mirror.locate(ids[i]);

  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (std::uint32_t i = 0; i < n; ++i)
    if (const CellIdSet* deps = graph.dependents(ids[i]))
      deps->for_each([&](CellId d) {
        if (auto j = dirty_index(d); j != kUnset) edges.emplace_back(i, j);
      });

  // One node per range key that holds a dirty cell.
  boost::unordered_flat_map<RangeKey, std::uint32_t, RangeKeyHash> key_index;
  std::vector<RangeKey> keys;
  std::vector<std::vector<std::uint32_t>> members;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!at[i]) continue;
    const IntervalTree* tree = graph.range_tree(at[i]->sheet);
    if (!tree) continue;
    tree->for_each_in_rect(at[i]->row, at[i]->col, at[i]->row, at[i]->col, [&](const RangeKey& k) {
      auto [it, added] = key_index.try_emplace(k, static_cast<std::uint32_t>(keys.size()));
      if (added) {
        keys.push_back(k);
        members.emplace_back();
      }
      members[it->second].push_back(i);
    });
  }
  // A formula whose own plain range holds its cell reads itself.
  auto reads_own_position = [&](std::uint32_t y) {
    const auto list = graph.precedents(ids[y]);
    if (!list || !at[y]) return false;
    return std::any_of(list->begin(), list->end(), [&](const PrecedentEntry& e) {
      return e.is_range() && !e.selective() && inside(e.range_key(), *at[y]);
    });
  };
  auto is_member = [&](const RangeKey& k, std::uint32_t x) { return at[x] && inside(k, *at[x]); };
  std::vector<std::uint8_t> key_used(keys.size(), 0);
  std::vector<std::uint32_t> excluded, readers_of_y;
  for (std::uint32_t k = 0; k < keys.size(); ++k) {
    const CellIdSet* readers = graph.range_dependents(keys[k]);
    if (!readers) continue;
    readers->for_each([&](CellId reader) {
      const std::uint32_t y = dirty_index(reader);
      if (y == kUnset) return;
      // The members whose edge to y the pairwise rules leave out.
      excluded.clear();
      if (is_member(keys[k], y) && !reads_own_position(y)) excluded.push_back(y);
      readers_of_y.clear();
      if (const CellIdSet* d = graph.dependents(reader))
        d->for_each([&](CellId x) {
          if (auto j = dirty_index(x); j != kUnset) readers_of_y.push_back(j);
        });
      if (at[y])
        if (const IntervalTree* tree = graph.range_tree(at[y]->sheet))
          tree->for_each_in_rect(at[y]->row, at[y]->col, at[y]->row, at[y]->col, [&](const RangeKey& rk) {
            if (const CellIdSet* rd = graph.range_dependents(rk))
              rd->for_each([&](CellId x) {
                if (auto j = dirty_index(x); j != kUnset) readers_of_y.push_back(j);
              });
          });
      for (std::uint32_t x : readers_of_y) {
        if (x == y || !is_member(keys[k], x)) continue;
        const CellIdSet* xd = graph.dependents(ids[x]);
        if (xd && xd->contains(reader)) continue;  // the direct edge stands anyway
        if (lookup_edge_is_redundant(graph, ids[x], reader, at[x]->sheet, at[x]->row, at[x]->col, mirror))
          excluded.push_back(x);
      }
      if (excluded.empty()) {
        edges.emplace_back(n + k, y);
        key_used[k] = 1;
        return;
      }
      for (std::uint32_t x : members[k])
        if (std::find(excluded.begin(), excluded.end(), x) == excluded.end()) edges.emplace_back(x, y);
    });
  }
  for (std::uint32_t k = 0; k < keys.size(); ++k)
    if (key_used[k])
      for (std::uint32_t x : members[k]) edges.emplace_back(x, n + k);

  const Dense g = make_dense(n, n + static_cast<std::uint32_t>(keys.size()), edges);
  const PositionOrder order{ids, at};
  auto sorted = [&](std::vector<std::uint32_t>& v) { std::sort(v.begin(), v.end(), order); };
  std::vector<std::uint8_t> active(g.nodes, 1);
  std::vector<std::uint64_t> count = g.indeg;
  auto emit = [&](const std::vector<std::uint32_t>& level) {
    std::vector<CellId>& out = result.levels.emplace_back();
    out.reserve(level.size());
    for (std::uint32_t v : level) out.push_back(ids[v]);
  };
  level_passes(g, active, count, true, sorted, emit);
  std::vector<std::uint8_t> remaining(g.nodes, 0);
  bool any = false;
  for (std::uint32_t v = 0; v < g.nodes; ++v)
    if (count[v] > 0 && (g.is_cell(v) || key_used[v - n])) remaining[v] = 1, any |= g.is_cell(v);
  if (!any) return result;

  const Components comps = tarjan(g, remaining);
  std::vector<std::uint32_t> cycle;
  for (const auto& comp : comps.cyclic)
    for (std::uint32_t v : comp) {
      remaining[v] = 0;
      if (g.is_cell(v)) cycle.push_back(v);
    }
  std::vector<std::uint64_t> after = counts_among(g, remaining);
  // Position order here too: the dirty list comes in any order.
  level_passes(g, remaining, after, true, sorted, emit);
  std::sort(cycle.begin(), cycle.end(), order);
  for (std::uint32_t v : cycle) result.cycle_cells.push_back(ids[v]);
  return result;
}

OrderingGraph build_full_ordering_graph(const DependencyGraph& graph, const DependencyGraph::IdSet& cells,
                                        LocateContext& context) {
  OrderingGraph og;
  og.cells.assign(cells.begin(), cells.end());
  const auto n = static_cast<std::uint32_t>(og.cells.size());
  const NodeIndex index_of(og.cells);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::uint32_t range_nodes = 0;
  // Each node's list, kept so that a range's readers need no second lookup.
  // The lookups are independent reads: they run on the pool, each node's
  // edges counted, placed and then stored in node order as one by one.
  std::vector<std::optional<PrecedentList>> lists(n);
  std::vector<std::uint32_t> edge_start(std::size_t{n} + 1, 0);
  std::vector<std::optional<Location>> places(n);
  tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, n, 2048), [&](const auto& range) {
    for (std::uint32_t i = range.begin(); i != range.end(); ++i) {
      places[i] = context.mirror.locate(og.cells[i]);
      if (!(lists[i] = graph.precedents(og.cells[i]))) continue;
      for (const PrecedentEntry& e : *lists[i])
        if (e.is_cell() && index_of(e.cell_id()) != kUnset) ++edge_start[i + 1];
    }
  });
  for (std::uint32_t i = 0; i < n; ++i) edge_start[i + 1] += edge_start[i];
  edges.resize(edge_start[n]);
  tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, n, 2048), [&](const auto& range) {
    for (std::uint32_t i = range.begin(); i != range.end(); ++i) {
      if (!lists[i]) continue;
      std::uint32_t at = edge_start[i];
      for (const PrecedentEntry& e : *lists[i])
        if (e.is_cell())
          if (auto p = index_of(e.cell_id()); p != kUnset) edges[at++] = {p, i};
    }
  });

  SheetBands bands;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (const auto& at = places[i]) bands.sheets[at->sheet].entries.push_back({at->row, at->col, i});
    else context.has_unlocated_cells = true;
  }
  bands.finish();

  std::vector<std::uint32_t> plain, selective, members;
  for (const auto& [key, reader_set] : graph.all_range_dependents()) {
    plain.clear();
    selective.clear();
    reader_set.for_each([&](CellId r) {
      const std::uint32_t i = index_of(r);
      if (i == kUnset) return;
      const auto& list = lists[i];
      const bool is_plain = !list || std::any_of(list->begin(), list->end(), [&](const PrecedentEntry& e) {
        return e.is_range() && !e.selective() && e.range_key() == key;
      });
      (is_plain ? plain : selective).push_back(i);
    });
    if (plain.empty() && selective.empty()) continue;
    members.clear();
    for (const SheetBands::Entry& p : bands.band(key))
      if (key.first_col <= p.col && p.col <= key.last_col) members.push_back(p.node);
    auto is_member = [&](std::uint32_t c) { return std::find(members.begin(), members.end(), c) != members.end(); };

    if (!plain.empty() && !members.empty()) {
      if (std::any_of(plain.begin(), plain.end(), is_member)) {
        for (std::uint32_t m : members)
          for (std::uint32_t d : plain) edges.emplace_back(m, d);
      } else {
        const std::uint32_t node = n + range_nodes++;
        for (std::uint32_t m : members) edges.emplace_back(m, node);
        for (std::uint32_t d : plain) edges.emplace_back(node, d);
      }
    }
    if (selective.empty()) continue;
    // Selective readers: a member that reads a reader gets no edge to it.
    boost::unordered_flat_map<std::uint32_t, Location> reader_at;
    for (std::uint32_t d : selective) {
      if (auto at = context.mirror.locate(og.cells[d])) reader_at.emplace(d, *at);
      else context.has_unlocated_cells = true;
    }
    boost::unordered_flat_map<std::uint32_t, std::vector<std::uint32_t>> blockers;  // reader -> members
    for (std::uint32_t m : members) {
      const auto& list = lists[m];
      if (!list) continue;
      std::vector<std::uint32_t> blocked;
      for (const PrecedentEntry& e : *list) {
        if (e.is_cell()) {
          const std::uint32_t d = index_of(e.cell_id());
          if (d != kUnset && std::find(selective.begin(), selective.end(), d) != selective.end()) blocked.push_back(d);
        } else {
          const RangeKey k = e.range_key();
          for (const auto& [d, at] : reader_at)
            if (inside(k, at)) blocked.push_back(d);
        }
      }
      std::sort(blocked.begin(), blocked.end());
      blocked.erase(std::unique(blocked.begin(), blocked.end()), blocked.end());
      for (std::uint32_t d : blocked) blockers[d].push_back(m);
    }
    std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> groups;
    for (std::uint32_t d : selective) {
      std::vector<std::uint32_t> k;
      if (auto it = blockers.find(d); it != blockers.end()) {
        k = std::move(it->second);
        blockers.erase(it);
        std::sort(k.begin(), k.end(), [&](std::uint32_t a, std::uint32_t b) { return og.cells[a].v < og.cells[b].v; });
      }
      auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& grp) { return grp.first == k; });
      if (g == groups.end()) groups.emplace_back(std::move(k), std::vector<std::uint32_t>{d});
      else g->second.push_back(d);
    }
    for (const auto& [k, readers] : groups) {
      std::vector<std::uint32_t> allowed;
      for (std::uint32_t m : members)
        if (std::find(k.begin(), k.end(), m) == k.end()) allowed.push_back(m);
      if (allowed.empty()) continue;
      bool outside = false;
      for (std::uint32_t d : readers) {
        if (!is_member(d)) {
          outside = true;
          continue;
        }
        for (std::uint32_t m : allowed)
          if (m != d) edges.emplace_back(m, d);
      }
      if (!outside) continue;
      const std::uint32_t node = n + range_nodes++;
      for (std::uint32_t m : allowed) edges.emplace_back(m, node);
      for (std::uint32_t d : readers)
        if (!is_member(d)) edges.emplace_back(node, d);
    }
  }
  Dense g = make_dense(n, n + range_nodes, edges);
  og.range_nodes = range_nodes;
  og.offsets = std::move(g.off);
  og.targets = std::move(g.tgt);
  og.in_degree = std::move(g.indeg);
  return og;
}

FullTopoResult topo_levels_full(const DependencyGraph& graph, const DependencyGraph::IdSet& cells,
                                LocateContext& context) {
  FullTopoResult result;
  if (cells.empty()) return result;
  OrderingGraph og = build_full_ordering_graph(graph, cells, context);
  Dense g;
  g.cells = static_cast<std::uint32_t>(og.cells.size());
  g.nodes = og.node_count();
  g.off = std::move(og.offsets);
  g.tgt = std::move(og.targets);
  g.indeg = std::move(og.in_degree);
  auto to_ids = [&](const std::vector<std::uint32_t>& level) {
    std::vector<CellId> out;
    out.reserve(level.size());
    for (std::uint32_t v : level) out.push_back(og.cells[v]);
    return out;
  };
  std::vector<std::uint8_t> active(g.nodes, 1);
  std::vector<std::uint64_t> count = g.indeg;
  level_passes(g, active, count, false, [](auto&) {}, [&](const auto& level) { result.levels.push_back(to_ids(level)); });
  std::vector<std::uint8_t> remaining(g.nodes, 0);
  bool any = false;
  for (std::uint32_t v = 0; v < g.nodes; ++v)
    if (count[v] > 0) remaining[v] = 1, any = true;
  if (!any) return result;
  for (const auto& comp : tarjan(g, remaining).cyclic) {
    std::vector<std::uint32_t> cycle_cells;
    for (std::uint32_t v : comp) {
      remaining[v] = 0;
      if (g.is_cell(v)) cycle_cells.push_back(v);
    }
    if (!cycle_cells.empty()) result.cycles.push_back(to_ids(cycle_cells));
  }
  std::vector<std::uint64_t> after = counts_among(g, remaining);
  level_passes(g, remaining, after, false, [](auto&) {},
               [&](const auto& level) { result.after_cycle_levels.push_back(to_ids(level)); });
  return result;
}

Closure dependents_closure(const DependencyGraph& graph, std::span<const CellId> seeds, LocateContext& context,
                           RangeReaderFilter* filter) {
  Closure out;
  // First in, first out: a vector read from the front, no deque blocks.
  std::vector<CellId> queue;
  auto visit = [&](CellId c) {
    if (out.cells.insert(c).second) queue.push_back(c);
  };
  for (CellId c : seeds) out.cells.insert(c);
  for (CellId c : graph.volatile_cells()) out.cells.insert(c);
  queue.assign(out.cells.begin(), out.cells.end());
  bool all_ranges = false;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const CellId c = queue[head];
    if (const CellIdSet* d = graph.dependents(c)) d->for_each(visit);
    // A defined name has no place: no rectangle holds it, its readers are
    // its dependents.
    if (context.mirror.names().is_name_node(c)) continue;
    if (auto at = context.mirror.locate(c)) {
      if (!graph.range_sheets().contains(at->sheet)) continue;
      const IntervalTree* tree = graph.range_tree(at->sheet);
      if (!tree) continue;
      if (filter && filter->knows(c)) {
        const std::function<void(CellId)> reach = visit;
        tree->for_each_in_rect(at->row, at->col, at->row, at->col, [&](const RangeKey& k) {
          if (const CellIdSet* r = graph.range_dependents(k)) filter->visit_readers(c, *at, k, *r, reach);
        });
        continue;
      }
      tree->for_each_in_rect(at->row, at->col, at->row, at->col, [&](const RangeKey& k) {
        if (const CellIdSet* r = graph.range_dependents(k)) r->for_each(visit);
      });
    } else {
      context.has_unlocated_cells = true;
      if (!all_ranges) {
        all_ranges = true;
        out.expanded_all_ranges = true;
        for (const auto& [k, readers] : graph.all_range_dependents()) readers.for_each(visit);
      }
    }
  }
  return out;
}

DirtyCells collect_dirty_cells(const DependencyGraph& graph, std::span<const CellId> cells,
                               const mirror::CellMirror& mirror) {
  LocateContext ctx{mirror};
  Closure closure = dependents_closure(graph, cells, ctx);
  FullTopoResult topo = topo_levels_full(graph, closure.cells, ctx);
  DirtyCells out;
  for (const auto* group : {&topo.levels, &topo.after_cycle_levels, &topo.cycles})
    for (const auto& level : *group) out.cells.insert(out.cells.end(), level.begin(), level.end());
  out.has_unlocated_cells = ctx.has_unlocated_cells;
  return out;
}

}  // namespace graph
