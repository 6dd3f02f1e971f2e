#include "scheduler/circular.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "functions/function_caches.h"
#include "graph/topo.h"
#include "scheduler/propagation.h"

namespace scheduler {
namespace {

using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;

constexpr double kLargest = std::numeric_limits<double>::max();

void clear_thread_caches() {
  functions::clear_function_caches();
  clear_subexpr_cache();
}

// The cell's new value, or none when it has no formula, no sheet, or its
// evaluation failed (the cell then keeps its value).
std::optional<CellValue> evaluate_cell(Scheduler& s, mirror::CellMirror& mirror, CellId cell, Deadline deadline) {
  auto it = s.formulas.find(cell);
  if (it == s.formulas.end() || !it->second.tree) return std::nullopt;
  auto sheet = mirror.sheet_of(cell);
  if (!sheet) return std::nullopt;
  eval::MirrorContext context(eval::MirrorAccess{cell, *sheet, &mirror}, nullptr);
  context.set_computing_own_value();
  eval::EvalOptions options;
  options.deadline = deadline;
  auto r = eval::evaluate_sync(*it->second.tree, context, options);
  if (!r) return std::nullopt;
  if (r->is_null()) return CellValue::number(0);
  return std::move(*r);
}

bool is_empty(const CellValue* v) { return !v || v->is_null(); }

// With iteration off a cycle cell restarts from 0 in every pass: its stored
// value is only its formula's last output, which differs between a live
// engine and one rebuilt from the document. Iteration goes on from the
// values as they stand, empty ones from 0.
void give_starting_values(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> cells) {
  for (CellId cell : cells)
    if (!s.iterative || is_empty(mirror.record_value(cell))) mirror.set_value(cell, CellValue::number(0));
}

// Half the limit from now.
Deadline iteration_deadline(std::chrono::seconds limit) {
  return deadline_after(std::chrono::seconds(limit.count() / 2), limit.count() % 2 != 0);
}

IterationOutcome evaluate_members(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> order,
                                  Deadline deadline) {
  if (s.iterative) return iterate_circular_cells(s, mirror, order, deadline);
  evaluate_cycle_once(s, mirror, order, deadline);
  return {};
}

}  // namespace

bool compare_by_position(const Scheduler& s, const mirror::CellMirror& mirror, CellId a, CellId b) {
  auto place = [&](CellId c) -> std::optional<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> {
    auto sheet = mirror.sheet_of(c);
    auto pos = mirror.position_of(c);
    if (!sheet || !pos) return std::nullopt;
    auto it = s.sheet_order.find(*sheet);
    const std::uint64_t order = it == s.sheet_order.end() ? std::numeric_limits<std::uint64_t>::max() : it->second;
    return std::tuple{order, pos->row, pos->col};
  };
  const auto pa = place(a);
  const auto pb = place(b);
  if (pa && pb) return *pa < *pb;
  if (pa) return true;
  if (pb) return false;
  return a < b;
}

std::vector<CellId> order_cycle_cells(const Scheduler& s, const mirror::CellMirror& mirror,
                                      std::span<const CellId> cells) {
  boost::unordered_flat_map<CellId, std::uint64_t, base::IdHash> indegree;
  boost::unordered_flat_map<CellId, std::vector<CellId>, base::IdHash> successors;
  indegree.reserve(cells.size());
  successors.reserve(cells.size());
  std::vector<CellId> members;
  members.reserve(cells.size());
  for (CellId c : cells)
    if (indegree.emplace(c, 0).second) members.push_back(c);
  for (CellId m : members) {
    auto list = s.graph.precedents(m);
    if (!list) continue;
    for (const auto& e : *list) {
      if (!e.is_cell() || !indegree.contains(e.cell_id())) continue;
      ++indegree[m];
      successors[e.cell_id()].push_back(m);
    }
  }
  auto by_position = [&](std::vector<CellId>& v) {
    std::ranges::stable_sort(v, [&](CellId a, CellId b) { return compare_by_position(s, mirror, a, b); });
  };
  std::vector<CellId> order;
  order.reserve(members.size());
  std::vector<CellId> ready;
  for (CellId m : members)
    if (indegree[m] == 0) ready.push_back(m);
  by_position(ready);
  std::deque<CellId> queue(ready.begin(), ready.end());
  while (!queue.empty()) {
    const CellId c = queue.front();
    queue.pop_front();
    order.push_back(c);
    ready.clear();
    if (auto it = successors.find(c); it != successors.end())
      for (CellId m : it->second)
        if (--indegree[m] == 0) ready.push_back(m);
    by_position(ready);
    queue.insert(queue.end(), ready.begin(), ready.end());
  }
  std::vector<CellId> left;
  for (CellId m : members)
    if (indegree[m] > 0) left.push_back(m);
  by_position(left);
  order.insert(order.end(), left.begin(), left.end());
  return order;
}

void evaluate_cycle_once(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> order, Deadline deadline) {
  clear_thread_caches();
  for (CellId cell : order)
    if (auto v = evaluate_cell(s, mirror, cell, deadline)) mirror.set_value(cell, std::move(*v));
}

IterationOutcome iterate_circular_cells(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> order,
                                        Deadline run_deadline) {
  const Deadline deadline = std::min(run_deadline, iteration_deadline(s.recalc_time_limit));
  if (s.max_iterations == 0) return {kLargest, 0, false};
  double previous = kLargest;
  std::uint32_t stagnation = 0;
  std::uint32_t pass = 0;
  for (;;) {
    ++pass;
    // Reaching the deadline counts: a limit of 0 gives one pass, whatever the clock's grain.
    if (std::chrono::steady_clock::now() >= deadline) return {previous, pass, false};
    clear_thread_caches();
    double current = 0.0;
    for (CellId cell : order) {
      const CellValue* old_ptr = mirror.record_value(cell);
      const std::optional<double> old =
          old_ptr && old_ptr->is_number() ? std::optional<double>(old_ptr->as_number()) : std::nullopt;
      auto v = evaluate_cell(s, mirror, cell, deadline);
      if (!v) continue;
      if (old && v->is_number()) {
        const double d = std::fabs(v->as_number() - *old);
        if (d > current) current = d;
      }
      mirror.set_value(cell, std::move(*v));
    }
    if (current < 1.0 && std::fabs(previous - current) < 1e-10) ++stagnation;
    else stagnation = 0;
    if (current < s.max_change) return {current, pass, true};
    if (stagnation > 2) return {current, pass, false};
    if (pass == s.max_iterations) return {current, pass, false};
    previous = current;
  }
}

std::expected<CircularOutcome, values::ComputeError> resolve_circular_references(Scheduler& s,
                                                                                 mirror::CellMirror& mirror,
                                                                                 std::span<const CellId> cycle,
                                                                                 Deadline deadline) {
  clear_thread_caches();
  CircularOutcome result;
  IdSet members(cycle.begin(), cycle.end());
  std::vector<CellId> order = order_cycle_cells(s, mirror, cycle);
  give_starting_values(s, mirror, order);
  result.iteration = evaluate_members(s, mirror, order, deadline);
  result.iterated = s.iterative;

  // Every other formula may read a cycle cell.
  clear_thread_caches();
  std::vector<CellId> others;
  for (const auto& [cell, entry] : s.formulas)
    if (!members.contains(cell)) others.push_back(cell);
  graph::DirtyCells dirty = graph::collect_dirty_cells(s.graph, others, mirror);
  std::vector<CellId> rest;
  for (CellId c : dirty.cells)
    if (!members.contains(c) && s.formulas.contains(c)) rest.push_back(c);
  auto caches = std::make_unique<RunCaches>();
  RecalcMetrics discarded;
  auto loop = recalc_levels_incremental(s, mirror, rest, deadline, *caches, discarded);
  if (!loop) return std::unexpected(loop.error());

  std::vector<CellId> found;
  for (CellId c : loop->cycle_cells)
    if (members.insert(c).second) found.push_back(c);
  if (!found.empty()) {
    // Cycles found only now are evaluated with the others and reported too.
    std::ranges::stable_sort(found, [&](CellId a, CellId b) { return compare_by_position(s, mirror, a, b); });
    order.insert(order.end(), found.begin(), found.end());
    give_starting_values(s, mirror, s.iterative ? std::span<const CellId>(found) : std::span<const CellId>(order));
    result.iteration = evaluate_members(s, mirror, order, deadline);
  }
  LevelOutcome& out = result.out;
  for (CellId cell : order) {
    const CellValue* v = mirror.record_value(cell);
    const CellValue shown = is_empty(v) ? CellValue::error(values::CellErrorKind::Circ) : *v;
    auto changed = build_changed_cell(mirror, cell, shown);
    if (!changed) continue;
    changed->old_value.reset();
    out.errors.push_back({changed->cell_id, changed->sheet_id, "Circular reference detected"});
    out.changed.push_back(std::move(*changed));
  }
  for (auto& c : loop->changed) out.changed.push_back(std::move(c));
  for (auto& e : loop->errors) out.errors.push_back(std::move(e));
  out.projection_changes = std::move(loop->projection_changes);
  if (!loop->projection_outcomes.empty()) {
    auto spread = propagate_range_dependents(s, mirror, loop->projection_outcomes, deadline, 0, *caches);
    if (!spread) return std::unexpected(spread.error());
    for (auto& c : spread->changed) out.changed.push_back(std::move(c));
    for (auto& p : spread->projection_changes) out.projection_changes.push_back(std::move(p));
    for (auto& e : spread->errors) out.errors.push_back(std::move(e));
  }
  result.member_count = static_cast<std::uint32_t>(members.size());
  return result;
}

}  // namespace scheduler
