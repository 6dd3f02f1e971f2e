// Which readers of an edited cell's rectangles can see the edit: an exact
// lookup whose table holds the cell sees it only when its lookup value
// equals the key before or after the edit, or when the cell lies in its
// returned column on the row it finds. Everything else it cannot tell
// counts as seeing the edit.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <span>

#include "eval/context.h"
#include "graph/topo.h"
#include "mirror/column_lookup.h"
#include "scheduler/scheduler.h"

namespace scheduler {

// The readers of one rectangle sorted for edits: exact lookups with a
// constant lookup value by table and key, every other reader apart. Kept in
// the scheduler while the graph's generation stands.
struct LookupReaderIndex {
  static constexpr std::uint32_t kNone = ~0u;
  struct Use {
    CellId reader;
    std::uint32_t returned_col = kNone;  // kNone: the lookup returns no cell of the table
  };
  struct Table {
    formula::RangeRef ends;
    eval::Rect rect;
    std::uint32_t key_col = 0;
    boost::unordered_flat_map<mirror::LookupKey, std::vector<Use>, mirror::LookupKeyHash> by_key;
    std::vector<Use> all;
  };
  struct Readers {
    std::uint64_t generation = 0;
    std::vector<Table> tables;
    // Readers that hold an exact lookup among other reads: asked one by one.
    std::vector<CellId> mixed;
    // Readers without an exact lookup: every change they read reaches them.
    std::vector<CellId> others;
  };
  // Entries of one graph generation: a new one starts the map afresh.
  std::uint64_t generation = 0;
  boost::unordered_flat_map<mirror::RangeKey, Readers, mirror::RangeKeyHash> by_range;
};

// Rectangles with this many readers are sorted ahead, at the end of a full
// recalculation, so that the first edit under them does not pay for it.
inline constexpr std::size_t kSortedReaders = 64;
void sort_lookup_readers(Scheduler& s, const mirror::CellMirror& mirror);

class LookupReaderFilter final : public graph::RangeReaderFilter {
 public:
  // `changed`: the cells of the edit; only the constants among them are known.
  LookupReaderFilter(Scheduler& s, const mirror::CellMirror& mirror, std::span<const CellId> changed);

  bool knows(CellId changed) const override { return changes_.contains(changed); }
  void visit_readers(CellId changed, const mirror::CellMirror::Location& at, const mirror::RangeKey& key,
                     const graph::CellIdSet& readers, const std::function<void(CellId)>& visit) override;
  // The readers of the rectangle sorted, from the scheduler's index.
  const LookupReaderIndex::Readers& sorted_readers(const mirror::RangeKey& range, const graph::CellIdSet& readers);
  // Whether the reader can see the change, from its formula.
  bool sees(CellId changed, const mirror::CellMirror::Location& at, CellId reader);

  // The key before and after the edit, where an index followed the column
  // since every reader was last up to date.
  struct Change {
    std::optional<CellValue> before;
    std::optional<CellValue> now;
  };

 private:
  struct Walk;
  struct Sorting;
  struct RectKey {
    CellId start, end;
    formula::RangeType type;
    friend bool operator==(const RectKey&, const RectKey&) = default;
  };
  struct RectKeyHash {
    std::size_t operator()(const RectKey& k) const noexcept {
      return base::IdHash{}(k.start) * 31 + base::IdHash{}(k.end) + static_cast<std::size_t>(k.type);
    }
  };
  // The table of two range ends as the lookups resolve it, once per closure.
  std::optional<eval::Rect> table_rect(const formula::RangeRef& range, SheetId fallback);
  Scheduler& s_;
  const mirror::CellMirror& mirror_;
  boost::unordered_flat_map<CellId, Change, base::IdHash> changes_;
  boost::unordered_flat_map<RectKey, std::optional<eval::Rect>, RectKeyHash> rects_;
};

}  // namespace scheduler
