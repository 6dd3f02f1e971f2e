// Large levels evaluated on the process-wide work-stealing pool; the results
// are applied on the calling thread exactly as the sequential path does.
#pragma once
#include <cstddef>
#include <functional>
#include <span>

#include "scheduler/levels.h"

namespace scheduler {

// Levels of at least this many cells go to the pool.
inline constexpr std::size_t kParallelLevelCells = 500;

// Which path the level loop takes. `Auto` chooses by size; the others force
// one path for every level (a debug switch for comparing the two).
enum class LevelMode { Auto, Sequential, Parallel };
void set_level_mode(LevelMode mode);
LevelMode level_mode();
bool level_goes_parallel(std::size_t cells);

// Runs body(i) for every i below count on the pool, each thread in the
// calling thread's cache run. A task that throws stops the tasks after it;
// the exception of the smallest index is rethrown here, once, whatever the
// threads' timing.
void for_each_on_pool(std::size_t count, const std::function<void(std::size_t)>& body);

// Evaluates every cell of the level on the pool against the mirror as it was
// before the level, then applies the results in the level's order; a fault
// is raised as for_each_on_pool raises it.
void evaluate_level_parallel(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> level,
                             RunCaches& caches, Deadline deadline, LevelOutcome& out, RecalcMetrics& metrics);

}  // namespace scheduler
