// Large levels evaluated on the process-wide work-stealing pool; the results
// are applied on the calling thread exactly as the sequential path does.
#pragma once
#include <cstddef>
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

// Evaluates every cell of the level on the pool against the mirror as it was
// before the level, then applies the results in the level's order. A fault
// in a task is raised here once: the one of the earliest cell in the level.
void evaluate_level_parallel(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> level,
                             RunCaches& caches, Deadline deadline, LevelOutcome& out, RecalcMetrics& metrics);

}  // namespace scheduler
