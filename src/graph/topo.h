// Orders formula cells for evaluation: topological levels (cells of a level
// read nothing of their own or a later level), cycles found with Tarjan's
// components (iteratively, so chains of any length keep the stack flat), and
// the levels of cells that depend on a cycle. Also the closure of cells that
// a change reaches, and the dirty list built from it.
#pragma once
#include <functional>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "graph/dependency_graph.h"

namespace graph {

struct TopoResult {
  std::vector<std::vector<CellId>> levels;  // acyclic levels, then the after-cycle levels
  std::vector<CellId> cycle_cells;          // in position order
};

struct FullTopoResult {
  std::vector<std::vector<CellId>> levels;
  std::vector<std::vector<CellId>> cycles;
  std::vector<std::vector<CellId>> after_cycle_levels;
};

struct LocateContext {
  const mirror::CellMirror& mirror;
  bool has_unlocated_cells = false;
};

// The dirty cells of an incremental recalculation (each once). Edges through
// ranges go through one node per range key, so n changed cells inside a
// range read by r formulas cost n + r edges, not n x r; the levels are those
// of the edge-per-pair form. Acyclic levels and cycle cells in position order.
TopoResult topo_levels_incremental(const DependencyGraph& graph, std::span<const CellId> dirty,
                                   const mirror::CellMirror& mirror);

// A whole set of formula cells, through the ordering graph with range nodes.
FullTopoResult topo_levels_full(const DependencyGraph& graph, const DependencyGraph::IdSet& cells,
                                LocateContext& context);

// The full form's graph: nodes [0, cells.size()) are the cells, the rest
// range nodes; successors in CSR form.
struct OrderingGraph {
  std::vector<CellId> cells;
  std::uint32_t range_nodes = 0;
  std::vector<std::uint32_t> offsets;  // node i's successors are targets[offsets[i] .. offsets[i + 1])
  std::vector<std::uint32_t> targets;
  std::vector<std::uint64_t> in_degree;
  std::uint32_t node_count() const { return static_cast<std::uint32_t>(cells.size()) + range_nodes; }
  std::span<const std::uint32_t> successors(std::uint32_t node) const {
    return {targets.data() + offsets[node], targets.data() + offsets[node + 1]};
  }
};
OrderingGraph build_full_ordering_graph(const DependencyGraph& graph, const DependencyGraph::IdSet& cells,
                                        LocateContext& context);

struct Closure {
  DependencyGraph::IdSet cells;
  bool expanded_all_ranges = false;
};
// Tells, for changed cells it knows, which readers of a rectangle holding
// one can see that change; the others are left out of the closure unless
// something else reaches them.
class RangeReaderFilter {
 public:
  virtual ~RangeReaderFilter() = default;
  virtual bool knows(CellId changed) const = 0;
  // Calls `visit` with (at least) every reader of `key` that can see the change.
  virtual void visit_readers(CellId changed, const mirror::CellMirror::Location& at, const RangeKey& key,
                             const CellIdSet& readers, const std::function<void(CellId)>& visit) = 0;
};

// The seeds, every volatile formula and everything that reads any of them,
// directly or through ranges. An unlocated cell takes every range reader.
Closure dependents_closure(const DependencyGraph& graph, std::span<const CellId> seeds, LocateContext& context,
                           RangeReaderFilter* filter = nullptr);

struct DirtyCells {
  std::vector<CellId> cells;  // levels, then after-cycle levels, then the cycles
  bool has_unlocated_cells = false;
};
DirtyCells collect_dirty_cells(const DependencyGraph& graph, std::span<const CellId> cells,
                               const mirror::CellMirror& mirror);

}  // namespace graph
