#include "scheduler/recalc.h"

#include "graph/extraction.h"
#include "graph/topo.h"
#include "mirror/column_lookup.h"
#include "mirror/resolvers.h"
#include "scheduler/circular.h"
#include "scheduler/lookup_readers.h"
#include "scheduler/name_registration.h"
#include "scheduler/propagation.h"
#include "scheduler/registration.h"

namespace scheduler {
namespace {

constexpr std::chrono::seconds kIncrementalLimit{31'536'000};  // 365 days: in practice none

RecalcMetrics start_metrics(const Scheduler& s) {
  RecalcMetrics m;
  m.max_deps_per_cell = s.graph.max_deps_per_cell();
  m.total_dep_edges = s.graph.total_dep_edges();
  return m;
}

void finish_metrics(const Scheduler& s, const RunCaches& caches, std::size_t capacity_before, RecalcMetrics& m) {
  m.hashmap_inserts = s.formulas.size();
  const std::size_t now = s.formulas.bucket_count();
  if (now > capacity_before && now >= 2)
    for (std::size_t c = std::max<std::size_t>(capacity_before, 1); c < now; c *= 2) ++m.hashmap_capacity_grows;
  m.cache_hits += caches.sorted.hits();
  m.cache_misses += caches.sorted.misses();
  m.cache_rebuilds += caches.lookups.builds();
}

void append(LevelOutcome& into, LevelOutcome&& from) {
  for (auto& c : from.changed) into.changed.push_back(std::move(c));
  for (auto& p : from.projection_changes) into.projection_changes.push_back(std::move(p));
  for (auto& e : from.errors) into.errors.push_back(std::move(e));
}

// The circular pass's entries replace the level loop's for the same cells
// and follow the others.
void merge_circular(LevelOutcome& out, LevelOutcome&& circ) {
  boost::unordered_flat_set<std::string> again;
  for (const auto& c : circ.changed) again.insert(c.cell_id);
  std::erase_if(out.changed, [&](const ChangedCell& c) { return again.contains(c.cell_id); });
  append(out, std::move(circ));
}

// Resolves the cycle cells after the level loop and folds the pass into
// the outcome and metrics.
std::expected<void, values::ComputeError> run_circular(Scheduler& s, mirror::CellMirror& mirror, LevelOutcome& out,
                                                       std::span<const CellId> cycle, Deadline deadline,
                                                       RecalcMetrics& metrics) {
  auto circ = resolve_circular_references(s, mirror, cycle, deadline);
  if (!circ) return std::unexpected(circ.error());
  metrics.has_circular_refs = true;
  metrics.circular_cell_count = circ->member_count;
  metrics.iterative_converged = circ->iterated && circ->iteration.converged;
  metrics.iterative_iterations = circ->iterated ? circ->iteration.passes : 0;
  metrics.iterative_max_delta = circ->iterated ? circ->iteration.max_delta : 0.0;
  merge_circular(out, std::move(circ->out));
  return {};
}

// Formulas that read the rectangles of spills that appeared, moved or
// vanished in the level loop.
std::expected<void, values::ComputeError> propagate_spills(Scheduler& s, mirror::CellMirror& mirror,
                                                           LevelOutcome& out,
                                                           std::span<const ProjectionOutcome> outcomes,
                                                           Deadline deadline, RunCaches& caches) {
  if (outcomes.empty()) return {};
  auto spread = propagate_range_dependents(s, mirror, outcomes, deadline, 0, caches);
  if (!spread) return std::unexpected(spread.error());
  append(out, std::move(*spread));
  return {};
}

// Spills that registration removed: the source's new value (the level loop
// compared it with the #SPILL! that registration had already stored) and the
// cells left empty, ahead of the spills this run wrote. Cells written or
// spilled into since are reported as such.
void report_broken_spills(const Scheduler& s, const mirror::CellMirror& mirror,
                          std::span<const Scheduler::BrokenSpill> broken, LevelOutcome& out) {
  if (broken.empty()) return;
  boost::unordered_flat_set<std::string> reported;
  for (const ChangedCell& c : out.changed) reported.insert(c.cell_id);
  std::vector<ProjectionChange> emptied;
  for (const Scheduler::BrokenSpill& b : broken) {
    const mirror::Projection& p = b.area;
    const std::string source = base::id_hex(p.source);
    if (s.formulas.contains(p.source) && !reported.contains(source))
      if (const CellValue* now = mirror.record_value(p.source)) {
        const CellValue* shown = mirror::top_left_or_self(*now);
        const CellValue value = shown ? *shown : CellValue();
        if (!cell_values_equal(value, b.shown))
          if (auto changed = build_changed_cell(mirror, p.source, value)) {
            changed->old_value = b.shown;
            reported.insert(source);
            out.changed.push_back(std::move(*changed));
          }
      }
    if (auto change = emptied_spill_cells(mirror, p.source, p, std::nullopt); !change.projection_cells.empty())
      emptied.push_back(std::move(change));
  }
  for (auto& p : out.projection_changes) emptied.push_back(std::move(p));
  out.projection_changes = std::move(emptied);
}

// At the end of a recalculation every reader is up to date: the values
// remembered for the lookup indexes' columns start again from here.
struct SettleLookups {
  const mirror::CellMirror& mirror;
  ~SettleLookups() {
    if (!mirror.lookup_store().empty()) mirror.lookup_store().settle();
  }
};

RecalcResult to_result(LevelOutcome&& out, RecalcMetrics metrics) {
  RecalcResult r;
  r.changed_cells = std::move(out.changed);
  r.projection_changes = std::move(out.projection_changes);
  r.errors = std::move(out.errors);
  r.metrics = metrics;
  return r;
}

}  // namespace

RecalcOutcome recalc_incremental(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> changed) {
  const std::vector<Scheduler::BrokenSpill> broken = std::exchange(s.broken_spills, {});
  std::vector<ChangedCell> direct;
  for (CellId cell : changed) {
    if (s.formulas.contains(cell)) continue;
    const CellValue* v = mirror.record_value(cell);
    if (!v) continue;
    const CellValue* shown = mirror::top_left_or_self(*v);
    if (auto c = build_changed_cell(mirror, cell, shown ? *shown : CellValue())) direct.push_back(std::move(*c));
  }
  const SettleLookups settle{mirror};
  // The levels order the reached cells once; the closure's own order does
  // not matter to them. Exact lookups that cannot see an edited key stay out.
  graph::LocateContext locate{mirror};
  LookupReaderFilter lookups(s, mirror, changed);
  const graph::Closure closure = graph::dependents_closure(s.graph, changed, locate, &lookups);
  const std::vector<CellId> dirty(closure.cells.begin(), closure.cells.end());
  const Deadline deadline = deadline_after(kIncrementalLimit);
  begin_cache_run(s);
  RecalcMetrics metrics = start_metrics(s);
  const std::size_t capacity = s.formulas.bucket_count();
  auto caches = std::make_unique<RunCaches>();
  auto loop = recalc_levels_incremental(s, mirror, dirty, deadline, *caches, metrics);
  if (!loop) return std::unexpected(loop.error());
  LevelOutcome out = std::move(*loop);
  // Readers of a broken spill's rectangle see it vanish.
  std::vector<ProjectionOutcome> spills;
  for (const Scheduler::BrokenSpill& b : broken) spills.push_back({b.area, std::nullopt});
  for (ProjectionOutcome& o : out.projection_outcomes) spills.push_back(std::move(o));
  out.projection_outcomes.clear();
  if (!out.cycle_cells.empty()) {
    const std::vector<CellId> cycle = std::move(out.cycle_cells);
    if (auto ok = run_circular(s, mirror, out, cycle, deadline, metrics); !ok) return std::unexpected(ok.error());
  }
  if (auto ok = propagate_spills(s, mirror, out, spills, deadline, *caches); !ok) return std::unexpected(ok.error());
  finish_metrics(s, *caches, capacity, metrics);
  caches.reset();
  report_broken_spills(s, mirror, broken, out);
  RecalcResult result = to_result(std::move(out), metrics);
  if (!direct.empty()) {
    // The direct cells are few; the levels' report may be long.
    boost::unordered_flat_set<std::string_view> unreported;
    for (const auto& c : direct) unreported.insert(c.cell_id);
    for (const auto& c : result.changed_cells) unreported.erase(std::string_view(c.cell_id));
    std::erase_if(direct, [&](const ChangedCell& c) { return !unreported.contains(c.cell_id); });
    // Ahead of the levels' report, in the room the levels left for them.
    result.changed_cells.insert(result.changed_cells.begin(), std::make_move_iterator(direct.begin()),
                                std::make_move_iterator(direct.end()));
  }
  return result;
}

RecalcOutcome recalc_full(Scheduler& s, mirror::CellMirror& mirror) {
  const SettleLookups settle{mirror};
  s.broken_spills.clear();  // every cell is reported afresh
  const Deadline deadline = deadline_after(s.recalc_time_limit);
  // Formulas whose text is kept but whose entry was dropped come back first.
  std::vector<std::pair<CellId, std::string>> lost;
  for (const auto& [cell, text] : s.formula_texts)
    if (!s.formulas.contains(cell)) lost.emplace_back(cell, text);
  for (auto& [cell, text] : lost) {
    auto sheet = mirror.sheet_of(cell);
    if (!sheet) continue;
    mirror.set_value(cell, CellValue());
    register_cell_formula(s, mirror, cell, *sheet, std::move(text), true);
  }
  // Registrations in a batch (construction, the loop above) leave the range
  // index to be built once here.
  s.graph.rebuild_range_index();

  graph::DependencyGraph::IdSet cells;
  cells.reserve(2 * (s.graph.registered_cells().size() + s.graph.volatile_cells().size()));
  cells.insert(s.graph.registered_cells().begin(), s.graph.registered_cells().end());
  cells.insert(s.graph.volatile_cells().begin(), s.graph.volatile_cells().end());
  s.graph.for_each_precedents([&](CellId, graph::PrecedentList list) {
    for (const auto& e : list)
      if (e.is_cell()) cells.insert(e.cell_id());
  });
  graph::LocateContext locate{mirror};
  graph::FullTopoResult topo = graph::topo_levels_full(s.graph, cells, locate);

  begin_cache_run(s);
  RecalcMetrics metrics = start_metrics(s);
  const std::size_t capacity = s.formulas.bucket_count();
  std::vector<CellId> cycle_cells;
  for (const auto& cycle : topo.cycles) cycle_cells.insert(cycle_cells.end(), cycle.begin(), cycle.end());
  std::vector<std::vector<CellId>> levels = std::move(topo.levels);
  for (auto& level : topo.after_cycle_levels) levels.push_back(std::move(level));

  auto caches = std::make_unique<RunCaches>();
  auto loop = recalc_levels_full(s, mirror, std::move(levels), deadline, *caches, metrics);
  if (!loop) return std::unexpected(loop.error());
  LevelOutcome out = std::move(*loop);
  for (CellId c : out.cycle_cells) cycle_cells.push_back(c);
  const std::vector<ProjectionOutcome> spills = std::move(out.projection_outcomes);
  if (!cycle_cells.empty())
    if (auto ok = run_circular(s, mirror, out, cycle_cells, deadline, metrics); !ok) return std::unexpected(ok.error());
  if (auto ok = propagate_spills(s, mirror, out, spills, deadline, *caches); !ok) return std::unexpected(ok.error());
  finish_metrics(s, *caches, capacity, metrics);
  caches.reset();
  sort_lookup_readers(s, mirror);
  return to_result(std::move(out), metrics);
}

void refresh_formula_texts(Scheduler& s, const mirror::CellMirror& mirror) {
  for (auto& [cell, text] : s.formula_texts) {
    const formula::IdentityFormula* f = mirror.formula_of(cell);
    auto sheet = mirror.sheet_of(cell);
    if (!f || !sheet) continue;
    mirror::MirrorReferenceDisplay display(mirror, *sheet);
    text = formula::render_identity_formula_a1(*f, display, false);
  }
}

void rebuild_graph(Scheduler& s, mirror::CellMirror& mirror) {
  s.graph.clear();
  std::vector<graph::FormulaToRegister> records;
  records.reserve(s.formulas.size());
  for (const auto& [cell, entry] : s.formulas) {
    if (!entry.tree) continue;
    auto sheet = mirror.sheet_of(cell);
    if (!sheet) continue;
    records.push_back({cell, *sheet, entry.tree.get()});
  }
  s.range_rects.clear();
  graph::register_formulas(s.graph, records, mirror);
  reregister_defined_name_formulas(s, mirror);
  for (const auto& r : records) {
    auto rects = formula_range_rects(*r.tree, mirror, r.cell);
    if (!rects.empty()) s.range_rects.insert_or_assign(r.cell, std::move(rects));
  }
  s.graph.rebuild_range_index();
}

RecalcOutcome rebuild_graph_and_recalc(Scheduler& s, mirror::CellMirror& mirror) {
  refresh_formula_texts(s, mirror);
  rebuild_graph(s, mirror);
  return recalc_full(s, mirror);
}

}  // namespace scheduler
