// Materialising ranges of the mirror into arrays, and the recalculation's
// store that hands one shared array to every reader of the same range.
#pragma once
#include "mirror/cell_mirror.h"
#include "mirror/cell_resolver.h"
#include "values/cell_value.h"

namespace eval {

using mirror::RangeKey;
using values::CellValue;

// The rectangle as an Array value, read from the column vectors (spilled
// elements and pivot output included); the empty array for an unknown sheet
// or an inverted key. Callers cut the key to the sheet's extent first.
CellValue materialize_range(const RangeKey& key, const mirror::CellMirror& mirror);

}  // namespace eval
