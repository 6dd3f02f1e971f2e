// Formulas that read a spill's old or new rectangle through a range are not
// dependents of any evaluated cell; this pass finds them in the interval
// trees and evaluates them, following the spills they change in turn.
#pragma once
#include <cstdint>
#include <expected>
#include <span>

#include "scheduler/levels.h"

namespace scheduler {

// Deepest call: five rounds in all.
inline constexpr std::uint64_t kMaxPropagationDepth = 4;

// Changed cells, projection changes and error entries of this round and the
// deeper ones (cycle cells met on the way are dropped). A depth past the
// limit or a passed deadline ends quietly with nothing.
std::expected<LevelOutcome, values::ComputeError> propagate_range_dependents(
    Scheduler& s, mirror::CellMirror& mirror, std::span<const ProjectionOutcome> outcomes, Deadline deadline,
    std::uint64_t depth, RunCaches& caches);

}  // namespace scheduler
