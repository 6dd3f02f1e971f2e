// The recalculation drivers: incremental (after edits), full (construction,
// explicit requests) and the rebuild after structural changes.
#pragma once
#include <expected>
#include <span>
#include <vector>

#include "scheduler/levels.h"
#include "values/compute_error.h"

namespace scheduler {

using RecalcOutcome = std::expected<RecalcResult, values::ComputeError>;

// Reports the changed input cells, then every formula they reach.
RecalcOutcome recalc_incremental(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> changed);

// Every formula of the workbook, under the scheduler's time limit.
RecalcOutcome recalc_full(Scheduler& s, mirror::CellMirror& mirror);

// Registers the graph afresh from the formula trees, as cells moved.
void rebuild_graph(Scheduler& s, mirror::CellMirror& mirror);

// After cells moved: the graph is registered afresh from the formula trees,
// then everything is recalculated.
RecalcOutcome rebuild_graph_and_recalc(Scheduler& s, mirror::CellMirror& mirror);

// Rewrites the kept formula texts from the mirror's identity formulas.
void refresh_formula_texts(Scheduler& s, const mirror::CellMirror& mirror);

}  // namespace scheduler
