// What every registered formula reads (cells and rectangles), and the reverse
// indexes recalculation walks: readers of each cell, readers of each
// rectangle, and one interval tree per sheet over the rectangles.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/id.h"
#include "graph/cell_id_set.h"
#include "graph/interval_tree.h"
#include "mirror/cell_mirror.h"

namespace graph {

using base::SheetId;
using mirror::RangeKeyHash;

// One thing a formula reads: a cell by identity, or a rectangle of one sheet
// (`selective` when a lookup or selection reads it only in part).
struct PrecedentEntry {
  enum class Kind : std::uint8_t { Cell, Range };

  static PrecedentEntry cell(CellId id) {
    PrecedentEntry e;
    e.id_ = id.v;
    return e;
  }
  static PrecedentEntry range(bool selective, const RangeKey& key) {
    PrecedentEntry e;
    e.kind_ = Kind::Range;
    e.selective_ = selective;
    e.id_ = key.sheet.v;
    e.first_row_ = key.first_row;
    e.first_col_ = key.first_col;
    e.last_row_ = key.last_row;
    e.last_col_ = key.last_col;
    return e;
  }

  Kind kind() const { return kind_; }
  bool is_cell() const { return kind_ == Kind::Cell; }
  bool is_range() const { return kind_ == Kind::Range; }
  bool selective() const { return selective_; }
  CellId cell_id() const { return CellId(id_); }
  RangeKey range_key() const { return RangeKey{SheetId(id_), first_row_, first_col_, last_row_, last_col_}; }

  friend bool operator==(const PrecedentEntry& a, const PrecedentEntry& b) {
    if (a.kind_ != b.kind_ || a.id_ != b.id_) return false;
    return a.kind_ == Kind::Cell || (a.selective_ == b.selective_ && a.first_row_ == b.first_row_ &&
                                     a.first_col_ == b.first_col_ && a.last_row_ == b.last_row_ &&
                                     a.last_col_ == b.last_col_);
  }

 private:
  base::Id128 id_;  // the cell, or the rectangle's sheet
  std::uint32_t first_row_ = 0, first_col_ = 0, last_row_ = 0, last_col_ = 0;
  Kind kind_ = Kind::Cell;
  bool selective_ = false;
};

struct PrecedentEntryHash {
  std::size_t operator()(const PrecedentEntry& e) const noexcept {
    base::FxHasher h;
    if (e.is_cell()) {
      h.add(e.cell_id().v.lo);
      h.add(e.cell_id().v.hi);
    } else {
      h.add(RangeKeyHash{}(e.range_key()));
      h.add(e.selective() ? 1 : 2);
    }
    return h.finish();
  }
};

// A formula's entries, viewed in the graph's pool; valid until the graph changes.
using PrecedentList = std::span<const PrecedentEntry>;

// Removes repeated entries in place, keeping each first occurrence in order.
void dedupe_precedents(std::vector<PrecedentEntry>& entries);

class DependencyGraph {
 public:
  using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;
  using SheetSet = boost::unordered_flat_set<SheetId, base::IdHash>;

  DependencyGraph() = default;
  static DependencyGraph with_capacity(std::size_t formulas, std::size_t cells);

  // Empties every table, keeping their room; both counters back to 0.
  void clear();
  // Stores the cell's entries (repeats dropped) and their reverse entries.
  // Callers remove a previous list first. With `rebuild_now` false the
  // interval trees wait for rebuild_range_index.
  void set_precedents(CellId cell, std::vector<PrecedentEntry> entries, bool rebuild_now);
  // The same for entries that hold no repeats already (as extraction gives
  // them), viewed where the caller keeps them: nothing is copied first.
  void set_deduped_precedents(CellId cell, PrecedentList entries, bool rebuild_now);
  // set_deduped_precedents(cells[i], lists[i], false) for each i in turn,
  // with the same result; the tables are filled side by side.
  void set_deduped_precedents_batch(std::span<const CellId> cells, std::span<const PrecedentList> lists);
  void remove_precedents(CellId cell);
  // The cell stops being a formula (or is deleted): its list, its marks, and
  // the Cell entries naming it in its readers' lists go.
  void remove_cell(CellId cell);
  void rebuild_sheet_tree(SheetId sheet);
  void rebuild_range_index();

  void mark_volatile(CellId cell) { volatile_cells_.insert(cell); }
  void unmark_volatile(CellId cell) { volatile_cells_.erase(cell); }
  // Replaces both marks of a formula or a name node: volatile, and reading
  // hidden rows (calling SUBTOTAL or AGGREGATE, which skip them).
  void set_marks(CellId cell, bool is_volatile, bool reads_hidden_rows);

  // ---- reads ----
  std::optional<PrecedentList> precedents(CellId cell) const;
  const CellIdSet* dependents(CellId cell) const;
  const CellIdSet* range_dependents(const RangeKey& key) const;
  const IntervalTree* range_tree(SheetId sheet) const;
  bool is_volatile(CellId cell) const { return volatile_cells_.contains(cell); }
  bool reads_hidden_rows(CellId cell) const { return hidden_row_readers_.contains(cell); }
  bool is_registered(CellId cell) const { return registered_cells_.contains(cell); }
  std::uint64_t total_dep_edges() const { return total_dep_edges_; }
  // Moves with every change of a list or of the range index: what readers
  // derive from the lists holds while it stands.
  std::uint64_t generation() const { return generation_; }
  std::uint64_t max_deps_per_cell() const { return max_deps_per_cell_; }
  std::uint64_t range_key_count(SheetId sheet) const;

  std::size_t formula_count() const { return precedents_.size(); }
  // f(cell, list) for every stored list, in the table's order.
  template <class F>
  void for_each_precedents(F&& f) const {
    for (const auto& [cell, slot] : precedents_) f(cell, PrecedentList(pool_.data() + slot.offset, slot.size));
  }
  const boost::unordered_flat_map<CellId, CellIdSet, base::IdHash>& all_dependents() const { return dependents_; }
  const boost::unordered_flat_map<RangeKey, CellIdSet, RangeKeyHash>& all_range_dependents() const {
    return range_dependents_;
  }
  const boost::unordered_flat_map<SheetId, IntervalTree, base::IdHash>& range_trees() const { return range_trees_; }
  const SheetSet& range_sheets() const { return range_sheets_; }
  const IdSet& volatile_cells() const { return volatile_cells_; }
  const IdSet& hidden_row_readers() const { return hidden_row_readers_; }
  const IdSet& registered_cells() const { return registered_cells_; }

 private:
  // Every list lives in one pool; removed lists leave garbage that a
  // compaction reclaims once it is half the pool, so no list has an
  // allocation of its own.
  struct ListSlot {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
  };
  void compact_pool();
  // The list's slot and its copy in the pool.
  void store_list(CellId cell, PrecedentList entries);
  PrecedentList list_of(const ListSlot& slot) const { return {pool_.data() + slot.offset, slot.size}; }

  boost::unordered_flat_map<CellId, ListSlot, base::IdHash> precedents_;
  std::vector<PrecedentEntry> pool_;
  std::uint64_t pool_garbage_ = 0;
  boost::unordered_flat_map<CellId, CellIdSet, base::IdHash> dependents_;
  boost::unordered_flat_map<RangeKey, CellIdSet, RangeKeyHash> range_dependents_;
  boost::unordered_flat_map<SheetId, IntervalTree, base::IdHash> range_trees_;
  SheetSet range_sheets_;
  boost::unordered_flat_map<SheetId, std::uint64_t, base::IdHash> range_key_counts_;
  IdSet volatile_cells_;
  IdSet hidden_row_readers_;
  IdSet registered_cells_;
  std::uint64_t total_dep_edges_ = 0;
  std::uint64_t max_deps_per_cell_ = 0;
  std::uint64_t generation_ = 0;  // 0 until the first change
};

// Whether the ordering edge "y after x" (x's cell lies in a rectangle y
// reads) may be left out: y reaches x only through selective ranges while x
// already reads y.
bool lookup_edge_is_redundant(const DependencyGraph& graph, CellId x, CellId y, SheetId sheet, std::uint32_t row,
                              std::uint32_t col, const mirror::CellMirror& mirror);

using Locations = boost::unordered_flat_map<CellId, mirror::CellMirror::Location, base::IdHash>;
// Located cells first, by (sheet, row, column); unlocated ones by identity.
bool cmp_cells_by_position(CellId a, CellId b, const Locations& locations);

struct PositionEntry {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  CellId cell;
};
using PositionsBySheet = boost::unordered_flat_map<SheetId, std::vector<PositionEntry>, base::IdHash>;
// The run of the key's sheet list (sorted by row, column) whose rows lie in
// the key's rows; the caller filters the columns.
std::span<const PositionEntry> cells_in_row_band(const PositionsBySheet& positions, const RangeKey& key);

// One line per broken invariant (reverse entries, empty sets, trees and
// counts out of step); empty when the graph is sound. For tests.
std::vector<std::string> check_graph(const DependencyGraph& graph);

}  // namespace graph
