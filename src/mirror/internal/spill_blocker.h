// The spill-blocker search with its walk threshold exposed, so tests can hold
// the sparse search against the cell-by-cell walk.
#pragma once
#include <cstdint>
#include <optional>

#include "mirror/projections.h"

namespace mirror::internal {

// Walks every cell when the area is at most `walk_limit` cells, else visits
// only placed cells and cells under other spills; both give the same answer.
std::optional<CellId> find_spill_blocker(const ProjectionStore& store, const CellMirror& mirror, SheetId sheet,
                                         std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols,
                                         CellId source, std::uint64_t walk_limit);

}  // namespace mirror::internal
