// Row heights, column widths and hidden rows and columns as the host sets
// them: each call is one "user" transaction (one undo step) that writes the
// sheet's "rowHeights", "colWidths", "hiddenRows" or "hiddenCols", keeps the
// sheet's layout in step and reports the change. A size or a hidden flag
// beyond the sheet's rows or columns grows the sheet first.
//
//   auto r = storage::set_row_height_px(engine, sheet, 3, 40.0);  // stores 30 points
//   auto h = storage::set_rows_hidden(engine, sheet, rows, true);   // one change per listed row
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/format_layers.h"
#include "json/cursor.h"
#include "json/error.h"
#include "storage/mutation_result.h"
#include "storage/sheet_copy_step.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// A host list of row or column indexes: a JSON array of unsigned 32-bit integers.
struct IndexList {
  std::vector<std::uint32_t> items;
};
std::expected<IndexList, json::Error> read_argument_record(std::type_identity<IndexList>, json::Cursor& c);

// The host's bounds: more than 0 and at most 409 points, at most 255
// characters ("Row height must be 0-409 points, got 450").
std::expected<void, values::ComputeError> check_row_height_points(double points);
std::expected<void, values::ComputeError> check_col_width_chars(double chars);

// Stores the height in points (removing the entry at the sheet's own default
// height) and reports the pixels given. Any value is taken: the bounds are
// the caller's.
std::expected<MutationResult, values::ComputeError> set_row_height_px(StorageEngine& engine, base::SheetId sheet,
                                                                      std::uint32_t row, double height_px);
// The pixels as whole 256ths of a character, stored by `write_col_width_chars`.
std::expected<MutationResult, values::ComputeError> set_col_width_px(StorageEngine& engine, base::SheetId sheet,
                                                                     std::uint32_t col, double width_px);
// Stores the width as given, reports it in pixels.
std::expected<MutationResult, values::ComputeError> set_col_width_chars(StorageEngine& engine, base::SheetId sheet,
                                                                        std::uint32_t col, double width_chars);
// The document half: the entry under the column's identity, removed at the
// sheet's default width.
std::expected<void, values::ComputeError> write_col_width_chars(StorageEngine& engine, base::SheetId sheet,
                                                                std::uint32_t col, double width_chars);

// Hides or shows the listed rows or columns (duplicates reported as listed);
// shown or hidden rows reach the cell mirror, and the formulas that skip
// hidden rows are recalculated.
std::expected<MutationResult, values::ComputeError> set_rows_hidden(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const std::uint32_t> rows, bool hidden);
std::expected<MutationResult, values::ComputeError> set_cols_hidden(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const std::uint32_t> cols, bool hidden);

// Stand-in until floating objects can be stored: no object can exist, so no
// bounds move.
std::vector<FloatingObjectChange> collect_floating_object_bound_changes(const StorageEngine& engine,
                                                                        base::SheetId sheet);

// The copy step of this store for a sheet copy, inside the copier's
// transaction: the target gets the source's row heights, column widths and
// hidden rows and columns (the copy shares the source's row and column
// identities, so the entries carry over as they are), and its layout and
// hidden rows in the mirror follow. `copied_cells` (source cell id text to the
// copy's) names no identity these entries hold.
void copy_sheet_sizes(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                      const CopiedCellIds& copied_cells);

// Number-format inference's lookup of a sheet's grid index; it borrows the
// engine's grid map and must not outlive it.
document::GridIndexOf grid_index_of_sheet(const StorageEngine& engine);

}  // namespace storage
