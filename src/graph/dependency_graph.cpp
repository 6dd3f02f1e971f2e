#include "graph/dependency_graph.h"

#include <atomic>

#include <fmt/format.h>

#include <algorithm>

#include <tbb/parallel_invoke.h>

#include "base/fault.h"

namespace graph {

namespace {
// Process-wide, so that no two graphs (nor a graph and its replacement) share one.
std::uint64_t next_generation() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

void dedupe_precedents(std::vector<PrecedentEntry>& entries) {
  if (entries.size() < 2) return;
  std::size_t kept = 0;
  if (entries.size() <= 16) {
    // Short lists: comparing beats building a set.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      bool seen = false;
      for (std::size_t j = 0; j < kept && !seen; ++j) seen = entries[j] == entries[i];
      if (!seen) entries[kept++] = entries[i];
    }
  } else {
    boost::unordered_flat_set<PrecedentEntry, PrecedentEntryHash> seen;
    seen.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (seen.insert(entries[i]).second) entries[kept++] = entries[i];
  }
  entries.resize(kept);
}

DependencyGraph DependencyGraph::with_capacity(std::size_t formulas, std::size_t cells) {
  DependencyGraph g;
  g.precedents_.reserve(formulas);
  g.pool_.reserve(formulas * 2);
  g.registered_cells_.reserve(formulas);
  g.dependents_.reserve(cells);
  g.range_dependents_.reserve(formulas / 16);
  return g;
}

void DependencyGraph::clear() {
  generation_ = next_generation();
  precedents_.clear();
  pool_.clear();
  pool_garbage_ = 0;
  dependents_.clear();
  range_dependents_.clear();
  range_trees_.clear();
  range_sheets_.clear();
  range_key_counts_.clear();
  volatile_cells_.clear();
  hidden_row_readers_.clear();
  registered_cells_.clear();
  total_dep_edges_ = 0;
  max_deps_per_cell_ = 0;
}

void DependencyGraph::set_precedents(CellId cell, std::vector<PrecedentEntry> entries, bool rebuild_now) {
  dedupe_precedents(entries);
  set_deduped_precedents(cell, entries, rebuild_now);
}

void DependencyGraph::set_deduped_precedents(CellId cell, PrecedentList entries, bool rebuild_now) {
  generation_ = next_generation();
  // A list viewed in this graph's own pool would move under the store.
  if (!entries.empty() && entries.data() >= pool_.data() && entries.data() < pool_.data() + pool_.size()) {
    set_precedents(cell, std::vector<PrecedentEntry>(entries.begin(), entries.end()), rebuild_now);
    return;
  }
  for (const PrecedentEntry& e : entries)
    if (e.is_cell()) dependents_[e.cell_id()].insert(cell);
  if (!entries.empty()) {
    total_dep_edges_ += entries.size();
    max_deps_per_cell_ = std::max<std::uint64_t>(max_deps_per_cell_, entries.size());
  }
  registered_cells_.insert(cell);
  for (const PrecedentEntry& e : entries) {
    if (!e.is_range()) continue;
    const RangeKey key = e.range_key();
    auto [it, added] = range_dependents_.try_emplace(key);
    it->second.insert(cell);
    if (added) {
      ++range_key_counts_[key.sheet];
      range_sheets_.insert(key.sheet);
      if (rebuild_now) rebuild_sheet_tree(key.sheet);
    }
  }
  store_list(cell, entries);
}

void DependencyGraph::set_deduped_precedents_batch(std::span<const CellId> cells, std::span<const PrecedentList> lists) {
  generation_ = next_generation();
  ZUV_ASSERT(cells.size() == lists.size(), "a list for each cell");
  const bool in_pool = std::any_of(lists.begin(), lists.end(), [&](PrecedentList l) {
    return !l.empty() && l.data() >= pool_.data() && l.data() < pool_.data() + pool_.size();
  });
  if (in_pool || cells.size() < 64) {
    for (std::size_t i = 0; i < cells.size(); ++i) set_deduped_precedents(cells[i], lists[i], false);
    return;
  }
  // Each table sees the same inserts in the same order as one by one; the
  // tables share nothing, so each fills on a thread of its own and their
  // cache misses overlap.
  tbb::parallel_invoke(
      [&] {
        for (std::size_t i = 0; i < cells.size(); ++i)
          for (const PrecedentEntry& e : lists[i])
            if (e.is_cell()) dependents_[e.cell_id()].insert(cells[i]);
      },
      [&] {
        for (std::size_t i = 0; i < cells.size(); ++i)
          for (const PrecedentEntry& e : lists[i]) {
            if (!e.is_range()) continue;
            const RangeKey key = e.range_key();
            auto [it, added] = range_dependents_.try_emplace(key);
            it->second.insert(cells[i]);
            if (added) {
              ++range_key_counts_[key.sheet];
              range_sheets_.insert(key.sheet);
            }
          }
      },
      [&] {
        for (CellId cell : cells) registered_cells_.insert(cell);
      },
      [&] {
        for (std::size_t i = 0; i < cells.size(); ++i) {
          const PrecedentList entries = lists[i];
          if (!entries.empty()) {
            total_dep_edges_ += entries.size();
            max_deps_per_cell_ = std::max<std::uint64_t>(max_deps_per_cell_, entries.size());
          }
          store_list(cells[i], entries);
        }
      });
}

void DependencyGraph::store_list(CellId cell, PrecedentList entries) {
  // One probe: the slot is found or made here, and the old list is garbage
  // before any compaction so that it is not copied.
  auto [slot, added] = precedents_.try_emplace(cell);
  if (!added) {
    pool_garbage_ += slot->second.size;
    slot->second = ListSlot{};
  }
  if (pool_garbage_ > 4096 && pool_garbage_ * 2 > pool_.size()) compact_pool();
  slot->second = ListSlot{pool_.size(), static_cast<std::uint32_t>(entries.size())};
  pool_.insert(pool_.end(), entries.begin(), entries.end());
}

void DependencyGraph::compact_pool() {
  std::vector<PrecedentEntry> fresh;
  fresh.reserve(pool_.size() - pool_garbage_ + pool_.size() / 4);
  for (auto& [cell, slot] : precedents_) {
    const std::uint64_t at = fresh.size();
    fresh.insert(fresh.end(), pool_.begin() + static_cast<std::ptrdiff_t>(slot.offset),
                 pool_.begin() + static_cast<std::ptrdiff_t>(slot.offset + slot.size));
    slot.offset = at;
  }
  pool_.swap(fresh);
  pool_garbage_ = 0;
}

void DependencyGraph::remove_precedents(CellId cell) {
  generation_ = next_generation();
  auto it = precedents_.find(cell);
  if (it == precedents_.end()) return;
  const PrecedentList list = list_of(it->second);
  pool_garbage_ += it->second.size;
  precedents_.erase(it);
  total_dep_edges_ -= std::min<std::uint64_t>(total_dep_edges_, list.size());
  for (const PrecedentEntry& e : list) {
    if (e.is_range()) {
      const RangeKey key = e.range_key();
      auto r = range_dependents_.find(key);
      if (r == range_dependents_.end()) continue;
      r->second.erase(cell);
      if (!r->second.empty()) continue;
      range_dependents_.erase(r);
      rebuild_sheet_tree(key.sheet);
      auto c = range_key_counts_.find(key.sheet);
      if (c != range_key_counts_.end() && --c->second == 0) {
        range_key_counts_.erase(c);
        range_sheets_.erase(key.sheet);
      }
    } else {
      auto d = dependents_.find(e.cell_id());
      if (d == dependents_.end()) continue;
      d->second.erase(cell);
      if (d->second.empty()) dependents_.erase(d);
    }
  }
}

void DependencyGraph::remove_cell(CellId cell) {
  generation_ = next_generation();
  remove_precedents(cell);
  registered_cells_.erase(cell);
  if (auto d = dependents_.find(cell); d != dependents_.end()) {
    const CellIdSet readers = std::move(d->second);
    dependents_.erase(d);
    readers.for_each([&](CellId reader) {
      auto p = precedents_.find(reader);
      if (p == precedents_.end()) return;
      ListSlot& slot = p->second;
      auto first = pool_.begin() + static_cast<std::ptrdiff_t>(slot.offset);
      auto end = std::remove_if(first, first + slot.size,
                                [&](const PrecedentEntry& e) { return e.is_cell() && e.cell_id() == cell; });
      const auto kept = static_cast<std::uint32_t>(end - first);
      pool_garbage_ += slot.size - kept;
      slot.size = kept;
    });
  }
  volatile_cells_.erase(cell);
  hidden_row_readers_.erase(cell);
}

void DependencyGraph::set_marks(CellId cell, bool is_volatile, bool reads_hidden_rows) {
  if (is_volatile) volatile_cells_.insert(cell);
  else volatile_cells_.erase(cell);
  if (reads_hidden_rows) hidden_row_readers_.insert(cell);
  else hidden_row_readers_.erase(cell);
}

void DependencyGraph::rebuild_sheet_tree(SheetId sheet) {
  generation_ = next_generation();
  std::vector<RangeKey> keys;
  keys.reserve(4);
  for (const auto& [key, readers] : range_dependents_)
    if (key.sheet == sheet) keys.push_back(key);
  if (keys.empty()) range_trees_.erase(sheet);
  else range_trees_.insert_or_assign(sheet, IntervalTree::build(std::move(keys)));
}

void DependencyGraph::rebuild_range_index() {
  generation_ = next_generation();
  range_trees_.clear();
  range_sheets_.clear();
  range_key_counts_.clear();
  boost::unordered_flat_map<SheetId, std::vector<RangeKey>, base::IdHash> by_sheet;
  by_sheet.reserve(range_dependents_.size() >= 20 ? range_dependents_.size() / 4 : 4);
  for (const auto& [key, readers] : range_dependents_) by_sheet[key.sheet].push_back(key);
  for (auto& [sheet, keys] : by_sheet) {
    range_key_counts_[sheet] = keys.size();
    range_sheets_.insert(sheet);
    range_trees_.insert_or_assign(sheet, IntervalTree::build(std::move(keys)));
  }
}

std::optional<PrecedentList> DependencyGraph::precedents(CellId cell) const {
  auto it = precedents_.find(cell);
  if (it == precedents_.end()) return std::nullopt;
  return list_of(it->second);
}

const CellIdSet* DependencyGraph::dependents(CellId cell) const {
  auto it = dependents_.find(cell);
  return it == dependents_.end() ? nullptr : &it->second;
}

const CellIdSet* DependencyGraph::range_dependents(const RangeKey& key) const {
  auto it = range_dependents_.find(key);
  return it == range_dependents_.end() ? nullptr : &it->second;
}

const IntervalTree* DependencyGraph::range_tree(SheetId sheet) const {
  auto it = range_trees_.find(sheet);
  return it == range_trees_.end() ? nullptr : &it->second;
}

std::uint64_t DependencyGraph::range_key_count(SheetId sheet) const {
  auto it = range_key_counts_.find(sheet);
  return it == range_key_counts_.end() ? 0 : it->second;
}

namespace {
bool contains(const RangeKey& k, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return k.sheet == sheet && k.first_row <= row && row <= k.last_row && k.first_col <= col && col <= k.last_col;
}
}  // namespace

bool lookup_edge_is_redundant(const DependencyGraph& graph, CellId x, CellId y, SheetId sheet, std::uint32_t row,
                              std::uint32_t col, const mirror::CellMirror& mirror) {
  if (graph.formula_count() == 0) return false;
  const auto ys = graph.precedents(y);
  if (!ys) return false;
  for (const PrecedentEntry& e : *ys)
    if (e.is_range() && !e.selective() && contains(e.range_key(), sheet, row, col)) return false;
  const auto xs = graph.precedents(x);
  if (!xs || xs->empty()) return false;
  std::optional<mirror::CellMirror::Location> y_at;
  bool located = false;
  for (const PrecedentEntry& e : *xs) {
    if (e.is_cell()) {
      if (e.cell_id() == y) return true;
      continue;
    }
    if (!located) {
      y_at = mirror.locate(y);
      located = true;
    }
    if (y_at && contains(e.range_key(), y_at->sheet, y_at->row, y_at->col)) return true;
  }
  return false;
}

bool cmp_cells_by_position(CellId a, CellId b, const Locations& locations) {
  const auto la = locations.find(a), lb = locations.find(b);
  const bool ha = la != locations.end(), hb = lb != locations.end();
  if (!ha && !hb) return a.v < b.v;
  if (ha != hb) return ha;
  const auto& p = la->second;
  const auto& q = lb->second;
  if (p.sheet != q.sheet) return p.sheet.v < q.sheet.v;
  if (p.row != q.row) return p.row < q.row;
  return p.col < q.col;
}

std::span<const PositionEntry> cells_in_row_band(const PositionsBySheet& positions, const RangeKey& key) {
  auto it = positions.find(key.sheet);
  if (it == positions.end()) return {};
  const auto& list = it->second;
  auto lower = std::partition_point(list.begin(), list.end(),
                                    [&](const PositionEntry& e) { return e.row < key.first_row; });
  auto upper = std::partition_point(lower, list.end(), [&](const PositionEntry& e) { return e.row <= key.last_row; });
  return {lower, upper};
}

std::vector<std::string> check_graph(const DependencyGraph& g) {
  std::vector<std::string> out;
  auto hex = [](CellId c) { return base::id_hex(c); };
  std::uint64_t edges = 0;
  g.for_each_precedents([&](CellId cell, PrecedentList list) {
    edges += list.size();
    if (!g.is_registered(cell)) out.push_back(fmt::format("{} has a list but is not registered", hex(cell)));
    for (const PrecedentEntry& e : list) {
      if (e.is_cell()) {
        const CellIdSet* d = g.dependents(e.cell_id());
        if (!d || !d->contains(cell))
          out.push_back(fmt::format("{} reads {} without a reverse entry", hex(cell), hex(e.cell_id())));
      } else {
        const CellIdSet* d = g.range_dependents(e.range_key());
        if (!d || !d->contains(cell)) out.push_back(fmt::format("{} reads a range without a reverse entry", hex(cell)));
      }
    }
  });
  for (const auto& [target, readers] : g.all_dependents()) {
    if (readers.empty()) out.push_back(fmt::format("empty reader set of {}", hex(target)));
    readers.for_each([&](CellId r) {
      const auto l = g.precedents(r);
      if (!l || std::none_of(l->begin(), l->end(),
                             [&](const PrecedentEntry& e) { return e.is_cell() && e.cell_id() == target; }))
        out.push_back(fmt::format("{} listed as reader of {} without the entry", hex(r), hex(target)));
    });
  }
  boost::unordered_flat_map<SheetId, std::uint64_t, base::IdHash> per_sheet;
  for (const auto& [key, readers] : g.all_range_dependents()) {
    ++per_sheet[key.sheet];
    if (readers.empty()) out.push_back("empty reader set of a range");
    readers.for_each([&](CellId r) {
      const auto l = g.precedents(r);
      if (!l || std::none_of(l->begin(), l->end(),
                             [&](const PrecedentEntry& e) { return e.is_range() && e.range_key() == key; }))
        out.push_back(fmt::format("{} listed as range reader without the entry", hex(r)));
    });
  }
  for (const auto& [sheet, count] : per_sheet) {
    if (g.range_key_count(sheet) != count) out.push_back(fmt::format("key count of {} out of step", hex(CellId(sheet.v))));
    if (!g.range_sheets().contains(sheet)) out.push_back("a sheet with keys is missing from range_sheets");
    const IntervalTree* t = g.range_tree(sheet);
    if (!t || t->nodes().size() != count) {
      out.push_back(fmt::format("tree of {} out of step", hex(CellId(sheet.v))));
      continue;
    }
    for (const auto& n : t->nodes())
      if (!g.range_dependents(n.key)) out.push_back("tree holds a key nobody reads");
  }
  if (g.range_sheets().size() != per_sheet.size()) out.push_back("range_sheets holds sheets without keys");
  if (g.range_trees().size() != per_sheet.size()) out.push_back("trees of sheets without keys");
  if (g.total_dep_edges() < edges) out.push_back("edge count below the stored entries");
  return out;
}

}  // namespace graph
