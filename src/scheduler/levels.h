// Evaluating dirty formulas level by level within one recalculation: the
// per-run caches, spills, change detection, the range cache upkeep between
// levels and the deadline.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "eval/order_cache.h"
#include "eval/range_store.h"
#include "functions/sumifs_cache.h"
#include "mirror/column_lookup.h"
#include "mirror/projections.h"
#include "scheduler/scheduler.h"

namespace scheduler {

using Deadline = std::chrono::steady_clock::time_point;

// `limit` (and half a second more when asked) from now; a limit past the
// clock's end gives the clock's end, one of 0 or less gives now.
Deadline deadline_after(std::chrono::seconds limit, bool extra_half_second = false);

// A spill rectangle before and after one evaluation (either may be absent).
struct ProjectionOutcome {
  std::optional<mirror::Projection> before;
  std::optional<mirror::Projection> after;
};

// The caches that live for exactly one recalculation; every evaluation of
// the run reads through them.
struct RunCaches {
  std::unique_ptr<eval::RangeStore> ranges = std::make_unique<eval::RangeStore>();
  mirror::LookupIndexCache lookups;
  eval::SortedRangeCache sorted;
  // SUMIF(S) tables built ahead of a parallel level, for its workers to seed
  // their caches with once per generation (process-unique, 0 for none).
  functions::SumifsEntries sumifs_seed;
  std::uint64_t sumifs_generation = 0;
};

struct LevelOutcome {
  std::vector<ChangedCell> changed;
  std::vector<ProjectionChange> projection_changes;
  std::vector<RecalcError> errors;
  std::vector<ProjectionOutcome> projection_outcomes;
  std::vector<CellId> cycle_cells;
};

// Starts a run of the function caches for this engine (clearing what the
// calling thread kept from another run) and empties the sub-expression cache.
void begin_cache_run(Scheduler& s);

// A spill area's cells, the source's own aside, that show nothing now, as
// emptied projection cells; cells inside `still` (the area the spill covers
// now) and cells another spill shows are left out.
ProjectionChange emptied_spill_cells(const mirror::CellMirror& mirror, CellId source, const mirror::Projection& area,
                                     const std::optional<mirror::Projection>& still);

// Maintains the cell's spill for a new result; may replace the value
// (first element, #SPILL!, #CALC!).
void store_formula_result(Scheduler& s, mirror::CellMirror& mirror, CellId cell, SheetId sheet, CellValue& value,
                          LevelOutcome& out);

// Evaluates every cell of the level against the mirror as it was before the
// level, then applies the results in the level's order.
void evaluate_level(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> level, RunCaches& caches,
                    Deadline deadline, LevelOutcome& out, RecalcMetrics& metrics);

// Drops cached ranges and lookup indexes that the changed cells and
// rectangles make stale.
void range_cache_invalidate_cells(RunCaches& caches, std::span<const mirror::SheetPos> cells);
void range_cache_invalidate_rects(RunCaches& caches, std::span<const mirror::RangeKey> rects);
void range_cache_prefetch(const Scheduler& s, RunCaches& caches, const mirror::CellMirror& mirror,
                          std::span<const CellId> level);

// The incremental report's room, reserved ahead, for the edited cells that
// lead it: more of them only cost a reallocation.
inline constexpr std::size_t kEditedCellsRoom = 64;

std::expected<LevelOutcome, values::ComputeError> recalc_levels_incremental(Scheduler& s, mirror::CellMirror& mirror,
                                                                            std::span<const CellId> cells,
                                                                            Deadline deadline, RunCaches& caches,
                                                                            RecalcMetrics& metrics);
std::expected<LevelOutcome, values::ComputeError> recalc_levels_full(Scheduler& s, mirror::CellMirror& mirror,
                                                                     std::vector<std::vector<CellId>> levels,
                                                                     Deadline deadline, RunCaches& caches,
                                                                     RecalcMetrics& metrics);

// Hooks for the batch evaluators that run before the levels; each gives
// (cell, value) pairs that the loop stores and takes out of the levels.
using BatchResult = std::vector<std::pair<CellId, CellValue>>;
BatchResult evaluate_data_table_regions(Scheduler& s, mirror::CellMirror& mirror,
                                        const boost::unordered_flat_set<CellId, base::IdHash>& dirty, Deadline deadline);

}  // namespace scheduler
