// Rectangles of conditional formats compared and combined. Ranges arrive
// normalised (start <= end on both axes); every operation is total.
#pragma once
#include <optional>
#include <vector>

#include "model/position_records.h"

namespace cf {

using model::SheetRangeRaw;

bool range_contains(const SheetRangeRaw& outer, const SheetRangeRaw& inner);
// Sharing an edge row or column counts; adjacency does not.
bool ranges_overlap(const SheetRangeRaw& a, const SheetRangeRaw& b);
std::optional<SheetRangeRaw> intersect_ranges(const SheetRangeRaw& a, const SheetRangeRaw& b);
// What of `original` lies outside `subtract`: top, bottom, left, right
// pieces, each only when not empty; none overlap.
std::vector<SheetRangeRaw> subtract_range(const SheetRangeRaw& original, const SheetRangeRaw& subtract);

}  // namespace cf
