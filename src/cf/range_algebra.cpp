#include "cf/range_algebra.h"

#include <algorithm>

namespace cf {

bool range_contains(const SheetRangeRaw& outer, const SheetRangeRaw& inner) {
  return inner.start_row >= outer.start_row && inner.end_row <= outer.end_row && inner.start_col >= outer.start_col &&
         inner.end_col <= outer.end_col;
}

bool ranges_overlap(const SheetRangeRaw& a, const SheetRangeRaw& b) {
  return a.start_row <= b.end_row && a.end_row >= b.start_row && a.start_col <= b.end_col && a.end_col >= b.start_col;
}

std::optional<SheetRangeRaw> intersect_ranges(const SheetRangeRaw& a, const SheetRangeRaw& b) {
  if (!ranges_overlap(a, b)) return std::nullopt;
  return SheetRangeRaw{std::max(a.start_row, b.start_row), std::max(a.start_col, b.start_col),
                       std::min(a.end_row, b.end_row), std::min(a.end_col, b.end_col)};
}

std::vector<SheetRangeRaw> subtract_range(const SheetRangeRaw& o, const SheetRangeRaw& s) {
  if (!ranges_overlap(o, s)) return {o};
  if (range_contains(s, o)) return {};
  std::vector<SheetRangeRaw> out;
  if (o.start_row < s.start_row) out.push_back({o.start_row, o.start_col, s.start_row - 1, o.end_col});
  if (o.end_row > s.end_row) out.push_back({s.end_row + 1, o.start_col, o.end_row, o.end_col});
  const std::uint32_t top = std::max(o.start_row, s.start_row), bottom = std::min(o.end_row, s.end_row);
  if (o.start_col < s.start_col) out.push_back({top, o.start_col, bottom, s.start_col - 1});
  if (o.end_col > s.end_col) out.push_back({top, s.end_col + 1, bottom, o.end_col});
  return out;
}

}  // namespace cf
