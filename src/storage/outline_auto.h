// Row groups derived from summary formulas: a cell below a range's first row
// whose formula sums (or counts, averages, ...) a band of its own column
// ending above it groups the band's first row through its own row.
//
//   auto made = storage::auto_outline(engine, sheet, 0, 1, 9, 1);  // B1:B10
#pragma once
#include <cstdint>
#include <expected>

#include "base/id.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// The number of groups created, each in its own "user" transaction; a band
// already grouped with exactly these bounds, or a ninth level, is skipped.
// Bounds come in either order. An unknown sheet is refused.
std::expected<std::uint32_t, values::ComputeError> auto_outline(StorageEngine& engine, base::SheetId sheet,
                                                                std::uint32_t start_row, std::uint32_t start_col,
                                                                std::uint32_t end_row, std::uint32_t end_col);

}  // namespace storage
