#include "scheduler/levels.h"

#include "scheduler/prepass.h"

#include <atomic>

#include "base/col_letters.h"
#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "functions/function_caches.h"
#include "graph/topo.h"
#include "scheduler/data_tables.h"
#include "scheduler/internal/level_eval.h"
#include "scheduler/parallel_levels.h"

namespace scheduler {

Deadline deadline_after(std::chrono::seconds limit, bool extra_half_second) {
  const auto now = std::chrono::steady_clock::now();
  if (limit.count() < 0 || (limit.count() == 0 && !extra_half_second)) return now;
  // Compared in whole seconds: converting a huge limit to the clock's unit
  // would overflow.
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(Deadline::max() - now);
  if (limit >= room) return Deadline::max();
  const Deadline end = now + limit;
  using namespace std::chrono_literals;
  return extra_half_second ? end + 500ms : end;
}
namespace internal {

std::optional<Evaluated> evaluate_one(Scheduler& s, const mirror::CellMirror& mirror, CellId cell, RunCaches& caches,
                                      Deadline deadline) {
  auto it = s.formulas.find(cell);
  if (it == s.formulas.end() || !it->second.tree) return std::nullopt;
  auto sheet = mirror.sheet_of(cell);
  if (!sheet) return std::nullopt;
  eval::MirrorContext context(eval::MirrorAccess{cell, *sheet, &mirror}, caches.ranges.get());
  context.set_computing_own_value();
  context.set_lookup_indexes(&caches.lookups);
  context.set_sorted_range_cache(&caches.sorted);
  eval::EvalOptions options;
  options.deadline = deadline;
  auto r = eval::evaluate_sync(*it->second.tree, context, options);
  if (r) return Evaluated{cell, *sheet, std::nullopt, std::move(*r), std::nullopt};
  return Evaluated{cell, *sheet, r.error().text(), CellValue::error(values::CellErrorKind::Calc), std::nullopt};
}

void apply_one(Scheduler& s, mirror::CellMirror& mirror, Evaluated e, LevelOutcome& out, RecalcMetrics& metrics) {
  ++metrics.cells_evaluated;
  if (e.value.is_error()) ++metrics.cells_with_errors;
  if (e.failure) out.errors.push_back({base::id_hex(e.cell), base::id_hex(e.sheet), std::move(*e.failure)});
  store_formula_result(s, mirror, e.cell, e.sheet, e.value, out);
  const CellValue* old_ptr = mirror.value_in_sheet(e.sheet, e.cell);
  std::optional<CellValue> old = old_ptr ? std::optional<CellValue>(*old_ptr) : std::nullopt;
  CellValue shown;
  if (e.value.is_array()) {
    const auto& a = e.value.as_array();
    shown = a.size() > 0 ? a.at(0, 0) : CellValue();
    mirror.set_value(e.cell, shown);
    mirror.set_record_value(e.cell, std::move(e.value));
  } else {
    shown = e.value.is_null() ? CellValue::number(0) : std::move(e.value);
    mirror.set_value(e.cell, shown);
  }
  if (old && cell_values_equal(*old, shown)) return;
  std::optional<ChangedCell> changed = std::move(e.entry);
  if (changed) changed->value = std::move(shown);
  else changed = build_changed_cell(mirror, e.cell, shown);
  if (changed) {
    changed->old_value = old ? std::move(*old) : CellValue();
    out.changed.push_back(std::move(*changed));
  }
}

}  // namespace internal

namespace {

using internal::Evaluated;

using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;

// Spills above this many cells answer #CALC! instead of pinning the worker.
constexpr std::uint64_t kMaxSpillCells = 2'000'000;

bool same_rect(const mirror::Projection& a, const mirror::Projection& b) {
  return a.sheet == b.sheet && a.start_row == b.start_row && a.start_col == b.start_col && a.rows == b.rows &&
         a.cols == b.cols;
}

std::optional<mirror::Projection> projection_copy(const mirror::CellMirror& mirror, CellId cell) {
  const mirror::Projection* p = mirror.projections().projection_of(cell);
  return p ? std::optional<mirror::Projection>(*p) : std::nullopt;
}

void drop_spill(mirror::CellMirror& mirror, CellId cell) {
  if (auto removed = mirror.projections().remove_projection(cell))
    mirror.clear_rect(removed->sheet, removed->start_row, removed->start_col, removed->rows, removed->cols);
}

mirror::RangeKey rect_of(const mirror::Projection& p) {
  return {p.sheet, p.start_row, p.start_col, p.start_row + std::max<std::uint32_t>(p.rows, 1) - 1,
          p.start_col + std::max<std::uint32_t>(p.cols, 1) - 1};
}

// Where a level (or batch) started appending.
struct Marks {
  std::size_t changed = 0;
  std::size_t outcomes = 0;
  std::size_t changes = 0;
};
Marks marks_of(const LevelOutcome& out) {
  return {out.changed.size(), out.projection_outcomes.size(), out.projection_changes.size()};
}

void upkeep(RunCaches& caches, const LevelOutcome& out, Marks from);

// Stores batch results (data tables, aggregate pre-pass) and drops what
// they make stale in the run's caches, like a level's results.
void store_batch(mirror::CellMirror& mirror, BatchResult batch, LevelOutcome& out, IdSet& handled,
                 RunCaches& caches) {
  if (batch.empty()) return;
  const Marks from = marks_of(out);
  for (auto& [cell, value] : batch) {
    if (value.is_null()) value = CellValue::number(0);
    const CellValue* old_ptr = mirror.record_value(cell);
    const CellValue old = old_ptr ? *old_ptr : CellValue();
    mirror.set_value(cell, value);
    if (!cell_values_equal(old, value))
      if (auto changed = build_changed_cell(mirror, cell, value)) out.changed.push_back(std::move(*changed));
    handled.insert(cell);
  }
  upkeep(caches, out, from);
}

// After a level: what its results make stale in the run's caches.
void upkeep(RunCaches& caches, const LevelOutcome& out, Marks from) {
  const std::size_t changed_from = from.changed;
  const std::size_t outcomes_from = from.outcomes;
  const std::size_t changes_from = from.changes;
  std::vector<mirror::SheetPos> cells;
  // Changed cells come in runs of one sheet: its text is read once per run.
  std::string_view last_text;
  std::optional<SheetId> last_sheet;
  for (std::size_t i = changed_from; i < out.changed.size(); ++i) {
    const ChangedCell& c = out.changed[i];
    if (c.row == kUnplaced || c.col == kUnplaced) continue;
    if (last_text.empty() || c.sheet_id != last_text) {
      auto parsed = base::parse_id_hex(c.sheet_id);
      last_sheet = parsed ? std::optional<SheetId>(SheetId(*parsed)) : std::nullopt;
      last_text = c.sheet_id;
    }
    if (last_sheet) cells.push_back({*last_sheet, c.row, c.col});
  }
  range_cache_invalidate_cells(caches, cells);
  std::vector<mirror::RangeKey> rects;
  for (std::size_t i = outcomes_from; i < out.projection_outcomes.size(); ++i) {
    const ProjectionOutcome& o = out.projection_outcomes[i];
    if (o.after) rects.push_back(rect_of(*o.after));
    if (o.before) rects.push_back(rect_of(*o.before));
  }
  // A spill rewritten in place changes its cells' values without changing
  // its rectangle: what was cached over it is stale too.
  for (std::size_t i = changes_from; i < out.projection_changes.size(); ++i) {
    const ProjectionChange& p = out.projection_changes[i];
    auto sheet = base::parse_id_hex(p.sheet_id);
    if (!sheet || p.projection_cells.empty()) continue;
    mirror::RangeKey k{SheetId(*sheet), p.projection_cells.front().row, p.projection_cells.front().col,
                       p.projection_cells.front().row, p.projection_cells.front().col};
    for (const ProjectionCell& c : p.projection_cells) {
      k.first_row = std::min(k.first_row, c.row);
      k.first_col = std::min(k.first_col, c.col);
      k.last_row = std::max(k.last_row, c.row);
      k.last_col = std::max(k.last_col, c.col);
    }
    rects.push_back(k);
  }
  range_cache_invalidate_rects(caches, rects);
}

// Marks the cells of levels not started before the deadline.
void time_out(mirror::CellMirror& mirror, std::span<const std::vector<CellId>> levels, LevelOutcome& out,
              RecalcMetrics& metrics) {
  metrics.timed_out = true;
  const CellValue calc = CellValue::error(values::CellErrorKind::Calc);
  for (const auto& level : levels)
    for (CellId cell : level) {
      mirror.set_value(cell, calc);
      if (auto changed = build_changed_cell(mirror, cell, calc)) {
        out.errors.push_back({changed->cell_id, changed->sheet_id, "Recalculation timeout exceeded"});
        out.changed.push_back(std::move(*changed));
      }
    }
}

// Tables that the level's SUMIF(S) calls will ask for, built once here
// instead of once per worker.
void warm_parallel_level(Scheduler& s, const mirror::CellMirror& mirror, std::span<const CellId> level,
                         RunCaches& caches) {
  static std::atomic<std::uint64_t> generations{0};
  caches.sumifs_seed = warm_sumifs_tables(s, mirror, level);
  caches.sumifs_generation = caches.sumifs_seed.empty() ? 0 : generations.fetch_add(1) + 1;
}

// The level less the cells that the pre-pass answered (stored as results).
std::span<const CellId> prepass_level(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> level,
                                      LevelPrepass& plan, RunCaches& caches, RecalcMetrics& metrics,
                                      LevelOutcome& out, std::vector<CellId>& rest) {
  PrepassResult pre = plan.answer_level(s, mirror, level);
  if (pre.values.empty()) return level;
  metrics.agg_prepass_groups += pre.groups;
  metrics.agg_prepass_cells += pre.values.size();
  IdSet done;
  for (const auto& [cell, value] : pre.values) done.insert(cell);
  rest.clear();
  for (CellId c : level)
    if (!done.contains(c)) rest.push_back(c);
  store_batch(mirror, std::move(pre.values), out, plan.handled(), caches);
  return rest;
}

void evaluate_levels(Scheduler& s, mirror::CellMirror& mirror, std::span<const std::vector<CellId>> levels,
                     Deadline deadline, RunCaches& caches, RecalcMetrics& metrics, LevelOutcome& out,
                     bool skip_empty, LevelPrepass* plan = nullptr) {
  std::vector<CellId> rest;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    std::span<const CellId> level = levels[i];
    if (skip_empty && level.empty()) continue;
    if (std::chrono::steady_clock::now() > deadline) {
      time_out(mirror, levels.subspan(i), out, metrics);
      return;
    }
    if (plan) {
      const std::span<const CellId> whole = level;
      level = prepass_level(s, mirror, whole, *plan, caches, metrics, out, rest);
      plan->handled().insert(whole.begin(), whole.end());
      if (level.empty()) continue;
    }
    const Marks from = marks_of(out);
    if (level.size() == 1 && !level_goes_parallel(1)) {
      // A one-cell level (a chain's link) reads no range twice: nothing to
      // prefetch, and no batch to gather.
      ++metrics.levels_sequential;
      if (auto e = internal::evaluate_one(s, mirror, level.front(), caches, deadline))
        internal::apply_one(s, mirror, std::move(*e), out, metrics);
      upkeep(caches, out, from);
      continue;
    }
    range_cache_prefetch(s, caches, mirror, level);
    if (level_goes_parallel(level.size())) {
      warm_parallel_level(s, mirror, level, caches);
      ++metrics.levels_parallel;
      metrics.parallel_batch_cells += level.size();
      evaluate_level_parallel(s, mirror, level, caches, deadline, out, metrics);
    } else {
      ++metrics.levels_sequential;
      evaluate_level(s, mirror, level, caches, deadline, out, metrics);
    }
    upkeep(caches, out, from);
  }
}

void projection_metrics(const LevelOutcome& out, RecalcMetrics& metrics) {
  for (const ProjectionOutcome& o : out.projection_outcomes) {
    if (o.after) ++metrics.projections_registered;
    else if (o.before) ++metrics.projection_conflicts;
  }
  metrics.projections_materialized += out.projection_changes.size();
}

}  // namespace

void begin_cache_run(Scheduler& s) {
  functions::enter_cache_run({s.cache_engine_id, ++s.cache_run});
  functions::clear_function_caches();
  clear_subexpr_cache();
}

ProjectionChange emptied_spill_cells(const mirror::CellMirror& mirror, CellId source, const mirror::Projection& area,
                                     const std::optional<mirror::Projection>& still) {
  auto inside_still = [&](std::uint32_t row, std::uint32_t col) {
    return still && still->sheet == area.sheet && row >= still->start_row && row < still->start_row + still->rows &&
           col >= still->start_col && col < still->start_col + still->cols;
  };
  ProjectionChange change{base::id_hex(source), base::id_hex(area.sheet), {}};
  for (std::uint32_t r = 0; r < area.rows; ++r)
    for (std::uint32_t c = 0; c < area.cols; ++c) {
      if (r == 0 && c == 0) continue;
      const std::uint32_t row = area.start_row + r, col = area.start_col + c;
      if (inside_still(row, col)) continue;
      if (const CellValue* v = mirror.value_at(area.sheet, row, col); v && !v->is_null()) continue;
      if (mirror::find_projection_at(mirror.projections(), area.sheet, row, col)) continue;
      change.projection_cells.push_back({change.source_cell_id, row, col, CellValue()});
    }
  return change;
}

void store_formula_result(Scheduler& s, mirror::CellMirror& mirror, CellId cell, SheetId sheet, CellValue& value,
                          LevelOutcome& out) {
  if (!s.blocked_spills.empty()) s.blocked_spills.erase(cell);
  // A plain result while nothing spills anywhere: no spill to keep or drop.
  if (!value.is_array() && mirror.projections().by_source().empty()) return;
  const auto before = projection_copy(mirror, cell);
  auto finish = [&] {
    const auto after = projection_copy(mirror, cell);
    if (!before && !after) return;
    if (before && after && same_rect(*before, *after)) return;
    out.projection_outcomes.push_back({before, after});
    // Cells the spill covered and no longer does (it shrank, moved or went).
    if (before)
      if (auto emptied = emptied_spill_cells(mirror, cell, *before, after); !emptied.projection_cells.empty())
        out.projection_changes.push_back(std::move(emptied));
  };
  if (!value.is_array()) {
    drop_spill(mirror, cell);
    return finish();
  }
  const values::CellArray& a = value.as_array();
  const std::uint32_t rows = a.rows();
  const std::uint32_t cols = a.cols();
  if (rows <= 1 && cols <= 1 && a.size() == 0) return finish();
  if (rows == 1 && cols == 1) {
    CellValue first = a.at(0, 0);
    value = std::move(first);
    drop_spill(mirror, cell);
    return finish();
  }
  auto entry = s.formulas.find(cell);
  const bool spills = entry != s.formulas.end() && entry->second.is_array && !mirror.single_cell_arrays().contains(cell);
  if (!spills) {
    CellValue first = a.size() > 0 ? a.at(0, 0) : CellValue();
    value = std::move(first);
    drop_spill(mirror, cell);
    return finish();
  }
  auto pos = mirror.position_of(cell);
  if (!pos) return finish();
  const bool past_edge = std::uint64_t{pos->row} + rows > base::kMaxRows ||
                         std::uint64_t{pos->col} + cols > base::kMaxCols;
  const bool too_big = std::uint64_t{rows} * cols > kMaxSpillCells;
  if (past_edge || too_big ||
      mirror::find_spill_blocker(mirror.projections(), mirror, sheet, pos->row, pos->col, rows, cols, cell)) {
    drop_spill(mirror, cell);
    value = CellValue::error(past_edge || !too_big ? values::CellErrorKind::Spill : values::CellErrorKind::Calc);
    if (!past_edge && !too_big)
      s.blocked_spills.insert_or_assign(cell, mirror::RangeKey{sheet, pos->row, pos->col, pos->row + rows - 1,
                                                               pos->col + cols - 1});
    return finish();
  }
  if (before && !(before->sheet == sheet && before->start_row == pos->row && before->start_col == pos->col &&
                  before->rows == rows && before->cols == cols))
    mirror.clear_rect(before->sheet, before->start_row, before->start_col, before->rows, before->cols);
  mirror.projections().insert_projection(cell, sheet, pos->row, pos->col, rows, cols);
  mirror.write_spill_array(sheet, pos->row, pos->col, value);
  ProjectionChange change{base::id_hex(cell), base::id_hex(sheet), {}};
  const std::string source = change.source_cell_id;
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) {
      if (r == 0 && c == 0) continue;
      const std::size_t at = std::size_t{r} * cols + c;
      change.projection_cells.push_back(
          {source, pos->row + r, pos->col + c, at < a.size() ? a.at(r, c) : CellValue()});
    }
  if (!change.projection_cells.empty()) out.projection_changes.push_back(std::move(change));
  finish();
}

void evaluate_level(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> level, RunCaches& caches,
                    Deadline deadline, LevelOutcome& out, RecalcMetrics& metrics) {
  std::vector<Evaluated> results;
  results.reserve(level.size());
  for (CellId cell : level)
    if (auto e = internal::evaluate_one(s, mirror, cell, caches, deadline)) results.push_back(std::move(*e));
  for (Evaluated& e : results) internal::apply_one(s, mirror, std::move(e), out, metrics);
}

void range_cache_invalidate_cells(RunCaches& caches, std::span<const mirror::SheetPos> cells) {
  if (cells.empty()) return;
  for (const mirror::SheetPos& p : cells) caches.lookups.invalidate(p.sheet, p.col);
  eval::RangeStore& store = *caches.ranges;
  // Nothing cached, nothing stale: an entry cached later is read after these
  // changes.
  if (store.cached_ranges() == 0 && store.lookup_indexes().size() == 0) return;
  store.invalidate(cells);
}

void range_cache_invalidate_rects(RunCaches& caches, std::span<const mirror::RangeKey> rects) {
  // Every position of a spill rectangle changed; spills are bounded, so the
  // list stays within the spill cap.
  std::vector<mirror::SheetPos> cells;
  for (const mirror::RangeKey& k : rects)
    for (std::uint32_t r = k.first_row; r <= k.last_row; ++r)
      for (std::uint32_t c = k.first_col; c <= k.last_col; ++c) cells.push_back({k.sheet, r, c});
  range_cache_invalidate_cells(caches, cells);
}

void range_cache_prefetch(const Scheduler& s, RunCaches& caches, const mirror::CellMirror& mirror,
                          std::span<const CellId> level) {
  // Only ranges that two or more cells of the level read: one reader builds
  // its range on demand (if at all: a dense aggregate reads the column in
  // place), and later levels still find it in the store.
  // A lookup's table is read through its column's index and materialised
  // (once, in the store) only when the index cannot answer: a range that the
  // cell reads only that way is not fetched for it.
  auto lookup_only = [](std::optional<graph::PrecedentList> list, const mirror::RangeKey& key) {
    if (!list) return false;
    bool selective = false;
    for (const graph::PrecedentEntry& e : *list) {
      if (!e.is_range() || !(e.range_key() == key)) continue;
      if (!e.selective()) return false;
      selective = true;
    }
    return selective;
  };
  boost::unordered_flat_map<mirror::RangeKey, std::uint32_t, mirror::RangeKeyHash> readers;
  for (CellId cell : level) {
    auto it = s.range_rects.find(cell);
    if (it == s.range_rects.end()) continue;
    const auto list = s.graph.precedents(cell);
    for (const mirror::RangeKey& key : it->second)
      if (!lookup_only(list, key)) ++readers[key];
  }
  std::vector<mirror::RangeKey> list;
  for (const auto& [key, count] : readers)
    if (count > 1) list.push_back(key);
  if (list.empty()) return;
  caches.ranges->prefill(list, mirror);
}

BatchResult evaluate_data_table_regions(Scheduler& s, mirror::CellMirror& mirror, const IdSet& dirty,
                                        Deadline deadline) {
  return evaluate_data_tables(s, mirror, dirty, deadline);
}

std::expected<LevelOutcome, values::ComputeError> recalc_levels_incremental(Scheduler& s, mirror::CellMirror& mirror,
                                                                            std::span<const CellId> cells,
                                                                            Deadline deadline, RunCaches& caches,
                                                                            RecalcMetrics& metrics) {
  LevelOutcome out;
  // Room for the edited cells that the report puts ahead of these.
  out.changed.reserve(cells.size() + kEditedCellsRoom);
  std::vector<CellId> formulas;
  IdSet dirty;
  dirty.reserve(cells.size());
  bool any_table = false;
  for (CellId c : cells) {
    auto it = s.formulas.find(c);
    if (it == s.formulas.end() || !dirty.insert(c).second) continue;
    formulas.push_back(c);
    any_table = any_table || (it->second.tree && is_table_call(*it->second.tree));
  }
  IdSet handled;
  auto drop_handled = [&] {
    if (handled.empty()) return;
    std::erase_if(formulas, [&](CellId c) { return handled.contains(c); });
  };
  // Data tables first, then the aggregate pre-pass; both answer cells that
  // then leave the levels. Only a TABLE formula starts a data table.
  if (any_table) store_batch(mirror, evaluate_data_table_regions(s, mirror, dirty, deadline), out, handled, caches);
  drop_handled();

  graph::TopoResult topo = graph::topo_levels_incremental(s.graph, formulas, mirror);
  metrics.topo_levels = topo.levels.size();
  out.cycle_cells = std::move(topo.cycle_cells);
  auto plan = LevelPrepass::plan(s, mirror, dirty, handled);
  evaluate_levels(s, mirror, topo.levels, deadline, caches, metrics, out, true, plan ? &*plan : nullptr);
  projection_metrics(out, metrics);
  return out;
}

std::expected<LevelOutcome, values::ComputeError> recalc_levels_full(Scheduler& s, mirror::CellMirror& mirror,
                                                                     std::vector<std::vector<CellId>> levels,
                                                                     Deadline deadline, RunCaches& caches,
                                                                     RecalcMetrics& metrics) {
  LevelOutcome out;
  IdSet all;
  auto reduce = [&](auto keep) {
    for (auto& level : levels) std::erase_if(level, [&](CellId c) { return !keep(c); });
    std::erase_if(levels, [](const auto& level) { return level.empty(); });
  };
  bool any_table = false;
  reduce([&](CellId c) {
    auto it = s.formulas.find(c);
    if (it == s.formulas.end()) return false;
    any_table = any_table || (it->second.tree && is_table_call(*it->second.tree));
    return true;
  });
  for (const auto& level : levels) all.insert(level.begin(), level.end());
  IdSet handled;
  if (any_table) store_batch(mirror, evaluate_data_table_regions(s, mirror, all, deadline), out, handled, caches);
  if (!handled.empty()) reduce([&](CellId c) { return !handled.contains(c); });
  metrics.topo_levels = levels.size();
  auto plan = LevelPrepass::plan(s, mirror, all, handled);
  evaluate_levels(s, mirror, levels, deadline, caches, metrics, out, false, plan ? &*plan : nullptr);
  projection_metrics(out, metrics);
  return out;
}

}  // namespace scheduler
