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
#include "scheduler/scheduler.h"

namespace scheduler {

class LookupReaderFilter final : public graph::RangeReaderFilter {
 public:
  // `changed`: the cells of the edit; only the constants among them are known.
  LookupReaderFilter(const Scheduler& s, const mirror::CellMirror& mirror, std::span<const CellId> changed);

  bool knows(CellId changed) const override { return changes_.contains(changed); }
  bool sees(CellId changed, const mirror::CellMirror::Location& at, CellId reader) override;

  // The key before and after the edit, where an index followed the column
  // since every reader was last up to date.
  struct Change {
    std::optional<CellValue> before;
    std::optional<CellValue> now;
  };

 private:
  struct Walk;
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
  const Scheduler& s_;
  const mirror::CellMirror& mirror_;
  boost::unordered_flat_map<CellId, Change, base::IdHash> changes_;
  boost::unordered_flat_map<RectKey, std::optional<eval::Rect>, RectKeyHash> rects_;
};

}  // namespace scheduler
