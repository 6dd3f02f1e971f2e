// Inserting lines moves cells with their identities, so most formulas read
// what they read before. These find the ones that may not: readers whose
// rectangles did not simply move with the cells, readers of names, and
// formulas that see positions; the rest keep their values.
//
//   auto before = reader_range_keys(s.graph);
//   ...apply the insertion, rebuild_graph(s, mirror)...
//   if (auto seeds = line_insertion_seeds(s, mirror, before, {sheet, true, 0, 1}))
//     recalc_incremental(s, mirror, *seeds);
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "scheduler/scheduler.h"

namespace scheduler {

using ReaderKeys = std::vector<std::pair<CellId, mirror::RangeKey>>;

struct LineInsertion {
  SheetId sheet;
  bool rows = true;
  std::uint32_t at = 0;
  std::uint32_t count = 0;
};

// Every (reader, rectangle) the graph holds.
ReaderKeys reader_range_keys(const graph::DependencyGraph& graph);

// The formulas to recalculate after the graph was rebuilt, given the
// rectangles from before; none when only a full recalculation is sound
// (spills, iteration, formulas waiting to register).
std::optional<std::vector<CellId>> line_insertion_seeds(const Scheduler& s, const mirror::CellMirror& mirror,
                                                        ReaderKeys before, const LineInsertion& insertion);

}  // namespace scheduler
