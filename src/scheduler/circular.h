// Cells on a circular reference: their order, starting values, single or
// iterative evaluation, and the report entries.
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "scheduler/levels.h"

namespace scheduler {

struct IterationOutcome {
  double max_delta = 0.0;
  std::uint32_t passes = 0;
  bool converged = false;
};

struct CircularOutcome {
  LevelOutcome out;
  std::uint32_t member_count = 0;
  bool iterated = false;
  IterationOutcome iteration;
};

// Sheet order, then row, then column; cells without a position go last,
// ordered by identity.
bool compare_by_position(const Scheduler& s, const mirror::CellMirror& mirror, CellId a, CellId b);

// Kahn's order over single-cell edges among the cells, ties by position;
// cells left on a cycle follow by position.
std::vector<CellId> order_cycle_cells(const Scheduler& s, const mirror::CellMirror& mirror,
                                      std::span<const CellId> cells);

// Each cell once, in order; a failed evaluation keeps the cell's value.
void evaluate_cycle_once(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> order,
                         Deadline deadline = Deadline::max());

// Repeated passes until the numbers settle, stagnate, or the pass or time
// limit is reached; `deadline` (the recalculation's) ends it earlier.
IterationOutcome iterate_circular_cells(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> order,
                                        Deadline deadline = Deadline::max());

// Values and reports the cycle cells, then evaluates every other formula
// again, since any of them may read a cycle cell.
std::expected<CircularOutcome, values::ComputeError> resolve_circular_references(Scheduler& s,
                                                                                 mirror::CellMirror& mirror,
                                                                                 std::span<const CellId> cycle,
                                                                                 Deadline deadline);

}  // namespace scheduler
