// Moving cell contents and managing cell identities: values moved as typed
// values (identities stay), whole cells moved with their identities (cut and
// paste, also to another sheet), one identity bound to a new place, and the
// identity of a place, made when it has none.
//
//   storage::RelocateCells k{sheet, sheet, {0, 0, 1, 1}, 3, 3};
//   auto r = storage::relocate_cells(engine, k);   // data: moved and cleared ids
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/id.h"
#include "storage/cell_batch.h"
#include "storage/cell_editing.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// The values of a rectangle typed again at another place of the same sheet:
// the source cells are cleared and the values (a formula's value, not the
// formula) written, in one "user" transaction; an overlapping target reads
// the source whole first. Ends before starts move nothing.
std::expected<SetCellReply, values::ComputeError> relocate_cell_values(StorageEngine& engine, base::SheetId sheet,
                                                                       const CellRect& source,
                                                                       std::uint32_t target_row,
                                                                       std::uint32_t target_col);

// Whole cells of a rectangle (corners in any order) moved by the offset that
// takes its top-left corner to the target, on the same or another sheet.
struct RelocateCells {
  base::SheetId source_sheet;
  base::SheetId target_sheet;
  CellRect source;
  std::uint32_t target_row = 0;
  std::uint32_t target_col = 0;
};
// The cells already at the destination that do not move are removed (their
// ids listed as cleared), in the move's one "user" transaction; the target's
// orders grow to reach every destination.
std::expected<MutationResult, values::ComputeError> relocate_cells(StorageEngine& engine, const RelocateCells& request);

// Binds the cell identity (hexadecimal text) at a new place of the sheet,
// unrecorded by undo; what reads either place is recalculated.
std::expected<MutationResult, values::ComputeError> update_cell_position(StorageEngine& engine, base::SheetId sheet,
                                                                         std::string_view cell_id_hex,
                                                                         std::uint32_t new_row, std::uint32_t new_col);

// The identity at a place of the sheet, made with an empty entry when the
// place has none (unrecorded by undo); "data" is its hexadecimal text.
std::expected<MutationResult, values::ComputeError> get_or_create_cell_id(StorageEngine& engine, base::SheetId sheet,
                                                                          std::uint32_t row, std::uint32_t col);

}  // namespace storage
