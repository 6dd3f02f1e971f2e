// Evaluation against the cell mirror as it stands.
#pragma once
#include "eval/context.h"

namespace eval {

class RangeStore;
class SortedRangeCache;

class MirrorContext final : public EvalContext {
 public:
  // `range_store` is the recalculation's shared cache; without one every
  // range read materialises directly.
  explicit MirrorContext(MirrorAccess access, RangeStore* range_store = nullptr)
      : EvalContext(access), range_store_(range_store), home_(access.mirror->sheet(access.sheet)) {}

  CellValue cell_value(const CellRefTarget& target) override;
  CellValue cell_value_by_id(CellId id) override;
  std::optional<CellValue> anchor_value(CellId id) override;
  RangeRead range_values(const CellRefTarget& start, const CellRefTarget& end, RangeType type) override;
  const mirror::CellMirror* direct_mirror() const override { return access_.mirror; }
  RangeStore* range_store() const { return range_store_; }
  // The engine's range-keyed sorted cache; none when the engine keeps none.
  SortedRangeCache* sorted_range_cache() const { return sorted_range_; }
  void set_sorted_range_cache(SortedRangeCache* cache) { sorted_range_ = cache; }
  mirror::LookupIndexCache* lookup_indexes() const override { return lookup_indexes_; }
  void set_lookup_indexes(mirror::LookupIndexCache* cache) { lookup_indexes_ = cache; }
  // Set while the evaluated cell's own formula runs for its value (not a
  // rule evaluated at the cell): a range over the cell then reads it as 0.
  void set_computing_own_value() { computing_own_value_ = true; }

 private:
  RangeStore* range_store_;
  SortedRangeCache* sorted_range_ = nullptr;
  // The evaluation's own sheet, found once: most references point there.
  const mirror::SheetMirror* home_;
  mirror::LookupIndexCache* lookup_indexes_ = nullptr;
  bool computing_own_value_ = false;
};

// The rectangle of a range read, cut to the sheet's value extent (shared by
// both contexts): none when nothing of it holds values; #REF! for bad ends;
// #CALC! when it holds more cells than a read may materialise.
struct ClippedRange {
  Rect rect;
  bool known_sheet = true;
  bool empty = false;
};
std::expected<ClippedRange, CellErrorKind> clip_rect(const Rect& rect, const mirror::CellMirror& mirror);
std::expected<ClippedRange, CellErrorKind> clip_range(const MirrorAccess& access, const CellRefTarget& start,
                                                      const CellRefTarget& end, RangeType type);

}  // namespace eval
