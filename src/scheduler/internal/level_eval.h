// Evaluating one cell of a level and applying its result: shared by the
// sequential and the parallel level paths so both give the same answers.
#pragma once
#include <optional>
#include <string>

#include "scheduler/levels.h"

namespace scheduler::internal {

struct Evaluated {
  CellId cell;
  SheetId sheet;
  std::optional<std::string> failure;
  CellValue value;
  // The report entry's identity and place, made ahead on a pool thread;
  // the value is filled in when the result is applied.
  std::optional<ChangedCell> entry;
};

// Reads the mirror and the run's caches only; safe on any pool thread that
// entered the run's cache token.
std::optional<Evaluated> evaluate_one(Scheduler& s, const mirror::CellMirror& mirror, CellId cell,
                                      RunCaches& caches, Deadline deadline);
// Writes the mirror and the outcome; calling thread only.
void apply_one(Scheduler& s, mirror::CellMirror& mirror, Evaluated e, LevelOutcome& out, RecalcMetrics& metrics);

}  // namespace scheduler::internal
