// Cell hyperlinks: a handful of keys inside the cell's entry of the sheet's
// "cells" map ("h" the target; "hl", "hd", "ht" beside it; "hu", "hr", "ho"
// kept for files). Targets are data: stored and answered as given, never
// opened, fetched or used as paths here.
//
//   storage::set_cell_hyperlink(engine, sheet, 0, 0, "https://example.com");
//   storage::read_cell_hyperlink(engine.storage, sheet, 0, 0);  // the target
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "crdt/doc.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// Whether a stored format or a comment sits under the identity: a cell
// emptied of its content then keeps its place, so they stay reachable.
bool other_records_under(const StorageEngine& engine, base::SheetId sheet, const std::string& cell_hex);

// The cell identity text the document's "cellGrid" stores for the position,
// found through the sheet's "rowOrder" and "colOrder".
std::optional<std::string> cell_id_text_at(const crdt::MapRef& sheets, std::string_view sheet_hex, std::uint32_t row,
                                           std::uint32_t col);

// Sets the cell's target in one "user" transaction, making the cell (with
// its grid entries, growing the sheet to reach it) when the position has
// none. Other keys of the entry stay.
std::expected<MutationResult, values::ComputeError> set_cell_hyperlink(StorageEngine& engine, base::SheetId sheet,
                                                                       std::uint32_t row, std::uint32_t col,
                                                                       std::string_view target);

// Removes "h", "hl", "hd" and "ht" in one "user" transaction; an entry left
// without content goes, and so does its place when nothing else of the sheet
// refers to the identity.
std::expected<MutationResult, values::ComputeError> remove_cell_hyperlink(StorageEngine& engine, base::SheetId sheet,
                                                                          std::uint32_t row, std::uint32_t col);

// The same for every cell of the rectangle (both ends included) that holds a
// hyperlink, in one "user" transaction; ends before starts do nothing.
std::expected<MutationResult, values::ComputeError> clear_cell_hyperlinks_in_range(
    StorageEngine& engine, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col,
    std::uint32_t end_row, std::uint32_t end_col);

}  // namespace storage
