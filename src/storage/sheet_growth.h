// Writes at positions beyond a sheet's current rows or columns: the one place
// that grows a sheet to reach them. The grid index gets the new row and
// column identities, "rowOrder" and "colOrder" get them inside the writer's
// own transaction (so the growth is part of its undo step), and the layout
// tracks the new rows and columns at their default size.
//
//   if (auto ok = storage::check_sheet_position(row, std::nullopt); !ok) return ok.error();
//   if (!storage::grow_sheet_to(engine, txn, sheet, row, std::nullopt)) ...;  // identity space exhausted
#pragma once
#include <cstdint>
#include <expected>
#include <optional>

#include "base/id.h"
#include "crdt/doc.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// Refuses a row or column outside the largest sheet, naming it.
std::expected<void, values::ComputeError> check_sheet_position(std::optional<std::uint32_t> row,
                                                               std::optional<std::uint32_t> col);

// Grows the sheet until it has the row and the column given (both checked
// by `check_sheet_position`). False, with nothing grown, when the sheet has
// no grid index or the identity space has run out.
bool grow_sheet_to(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, std::optional<std::uint32_t> row,
                   std::optional<std::uint32_t> col);

}  // namespace storage
