#include "scheduler/propagation.h"

#include "functions/function_caches.h"
#include "graph/extraction.h"
#include "scheduler/registration.h"

namespace scheduler {
namespace {

using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;

// A count of 0 still covers the first row or column.
mirror::RangeKey area_of(const mirror::Projection& p) {
  auto last = [](std::uint32_t first, std::uint32_t count) {
    return count == 0 ? first : first + (count - 1);
  };
  return {p.sheet, p.start_row, p.start_col, last(p.start_row, p.rows), last(p.start_col, p.cols)};
}

std::vector<CellId> range_readers(const Scheduler& s, std::span<const ProjectionOutcome> outcomes) {
  boost::unordered_flat_map<SheetId, std::vector<mirror::RangeKey>, base::IdHash> by_sheet;
  for (const ProjectionOutcome& o : outcomes) {
    if (o.after) by_sheet[o.after->sheet].push_back(area_of(*o.after));
    if (o.before) by_sheet[o.before->sheet].push_back(area_of(*o.before));
  }
  std::vector<CellId> list;
  if (s.graph.range_trees().empty()) return list;
  IdSet dirty;
  for (const auto& [sheet, areas] : by_sheet) {
    const graph::IntervalTree* tree = s.graph.range_tree(sheet);
    if (!tree) continue;
    for (const mirror::RangeKey& a : areas)
      tree->for_each_in_rect(a.first_row, a.first_col, a.last_row, a.last_col, [&](const mirror::RangeKey& key) {
        if (const auto* readers = s.graph.range_dependents(key))
          readers->for_each([&](CellId c) {
            if (dirty.insert(c).second) list.push_back(c);
          });
      });
  }
  return list;
}

// A reader's references may resolve differently now (a spill reference
// follows its source's new size): its precedents are taken again.
void rebind(Scheduler& s, const mirror::CellMirror& mirror, std::span<const CellId> cells) {
  for (CellId cell : cells) {
    auto it = s.formulas.find(cell);
    if (it == s.formulas.end() || !it->second.tree) continue;
    auto sheet = mirror.sheet_of(cell);
    if (!sheet) continue;
    const formula::ASTNode& tree = *it->second.tree;
    std::optional<std::uint32_t> row;
    if (auto pos = mirror.position_of(cell)) row = pos->row;
    graph::FormulaPrecedents found = graph::collect_formula_precedents(tree, *sheet, mirror, row);
    s.graph.remove_precedents(cell);
    s.graph.set_precedents(cell, std::move(found.entries), false);
    s.graph.set_marks(cell, found.is_volatile, found.reads_hidden_rows);
    auto rects = formula_range_rects(tree, mirror, cell);
    if (rects.empty()) s.range_rects.erase(cell);
    else s.range_rects.insert_or_assign(cell, std::move(rects));
  }
  s.graph.rebuild_range_index();
}

}  // namespace

std::expected<LevelOutcome, values::ComputeError> propagate_range_dependents(
    Scheduler& s, mirror::CellMirror& mirror, std::span<const ProjectionOutcome> outcomes, Deadline deadline,
    std::uint64_t depth, RunCaches& caches) {
  if (depth > kMaxPropagationDepth) return LevelOutcome{};
  if (std::chrono::steady_clock::now() > deadline) return LevelOutcome{};
  const std::vector<CellId> dirty = range_readers(s, outcomes);
  if (dirty.empty()) return LevelOutcome{};
  rebind(s, mirror, dirty);

  // Per-thread results keyed by location (criteria tables, bitmasks,
  // sub-expressions) may describe the cells before the spill moved.
  functions::clear_function_caches();
  clear_subexpr_cache();
  RecalcMetrics discarded;
  auto loop = recalc_levels_incremental(s, mirror, dirty, deadline, caches, discarded);
  if (!loop) return std::unexpected(loop.error());
  LevelOutcome out;
  out.changed = std::move(loop->changed);
  out.projection_changes = std::move(loop->projection_changes);
  out.errors = std::move(loop->errors);
  if (loop->projection_outcomes.empty()) return out;
  auto deeper = propagate_range_dependents(s, mirror, loop->projection_outcomes, deadline, depth + 1, caches);
  if (!deeper) return std::unexpected(deeper.error());
  for (auto& c : deeper->changed) out.changed.push_back(std::move(c));
  for (auto& p : deeper->projection_changes) out.projection_changes.push_back(std::move(p));
  for (auto& e : deeper->errors) out.errors.push_back(std::move(e));
  return out;
}

}  // namespace scheduler
