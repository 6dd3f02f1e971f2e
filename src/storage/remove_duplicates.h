// Removing the rows of a rectangle that repeat an earlier row in the compared
// columns: the first occurrence stays, the rest leave with their cells, and
// the remaining rows move up as cells (storage/row_moves.h).
//
//   auto r = storage::remove_duplicate_rows(engine, sheet, {}, {0, 0, 99, 2}, true);
//   // r->data: {"duplicatesFound":..,"duplicatesRemoved":..,"uniqueValuesRemaining":..}
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "base/id.h"
#include "storage/cell_batch.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// The row's key over the compared columns: each value's display text under
// the full lower-case mapping, joined by U+0000; empty for an empty cell.
std::string duplicate_row_key(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                              std::span<const std::uint32_t> columns);

// The rectangle is checked by the caller. Compared are the given columns
// inside the rectangle's (all of them for an empty list). Rows past the
// sheet's row order hold no cells and take no part.
std::expected<MutationResult, values::ComputeError> remove_duplicate_rows(StorageEngine& engine, base::SheetId sheet,
                                                                          std::span<const std::uint32_t> columns,
                                                                          const CellRect& rect, bool has_headers);

}  // namespace storage
