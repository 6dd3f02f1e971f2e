// Bringing the engine's derived state in line with structure that changed in
// the document by another route than the engine's own writes (a peer's
// update, undo, redo): reloads of sheets whose rows, columns or cell
// positions moved, the rebuild after sheets came or went, sizes, hidden rows
// and columns, merges, tables and defined names.
//
// `apply_observed_changes` (storage/resync.h) runs them in this order:
//   auto reload = sheet_set_changed ? {} : storage::sheets_to_reload(engine, changes);
//   auto result = sheet_set_changed
//       ? storage::rebuild_after_sheet_set_change(engine, changes.sheets_removed)
//       : storage::apply_cell_and_order_changes(engine, changes, reload, apply_remote_cells);
//   if (result) storage::apply_observed_structure(engine, changes, *result);
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "document/observers.h"
#include "document/workbook_document.h"
#include "scheduler/recalc.h"
#include "storage/mutation_result.h"
#include "storage/sheet_sizes.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using GridMap = decltype(StorageEngine::grids);

// A row or column id given as hexadecimal text ("+" optional, any case, any
// length that fits 128 bits), resolved through the sheet's grid index.
std::optional<std::uint32_t> resolve_axis_id_key(const GridMap& grids, SheetId sheet, std::string_view key, ChangeAxis axis);

// The cell changes of the other sheets, applied one by one (the remote-cell
// path); the caller provides it.
using RemoteCellApplier = std::function<scheduler::RecalcOutcome(std::vector<document::CellChange>)>;

// The sheets to reload whole, in order of first mention: those whose row or
// column order changed, then those where a peer moved a cell ("cellGrid" or
// "cellPos" now disagree with the grid index about a cell it places). Claims
// on a place by identities without content are no moves: the remote-cell
// path settles them.
std::vector<SheetId> sheets_to_reload(const StorageEngine& engine, const document::ObservedChanges& changes);

// With nothing to reload (`reload` as `sheets_to_reload` answers), every cell
// change goes to `apply_cells`. Otherwise the sheets are read and checked like
// snapshots (nothing changes when one breaks the rules), then reloaded whole
// (grid, mirror with its hidden rows, layout), with the identities the document
// places without content as empty cells, and their formulas registered afresh:
// a stored identity form is kept; a text without one keeps the cell's former
// identities when it is the text the cell had, else it is read where the cells
// stand now. Formulas of any sheet bound to an identity that lost its place
// read its holder. The other sheets' cell changes go to `apply_cells`, the
// defined names are read again (their text follows the moved rows), then the
// graph is rebuilt and everything recalculated. Registered viewports of
// reloaded sheets would be reported whole (none exist yet).
scheduler::RecalcOutcome apply_cell_and_order_changes(StorageEngine& engine, const document::ObservedChanges& changes,
                                                      std::span<const SheetId> reload,
                                                      const RemoteCellApplier& apply_cells);
scheduler::RecalcOutcome reload_sheets_and_recalc(StorageEngine& engine, std::span<const SheetId> sheets,
                                                  const document::ObservedChanges& changes,
                                                  const RemoteCellApplier& apply_cells);

// After a peer added or removed sheets: the whole document is read and checked
// like a snapshot (nothing changes when it breaks the rules), the removed
// sheets' grids, layouts, merge and conditional-format caches go, sheets
// without a grid get one and their layout, and the mirror and scheduler are
// rebuilt, keeping the scheduler's iteration settings and time limit.
scheduler::RecalcOutcome rebuild_after_sheet_set_change(StorageEngine& engine, std::span<const SheetId> removed);

// The steps after the cells, each reading the document afresh.
void apply_row_height_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);
void apply_col_width_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);
// "meta" changes of the default sizes: the sheet's layout again.
void rebuild_sheet_layout(StorageEngine& engine, SheetId sheet);
void apply_default_size_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);
// The sheets whose hidden rows in the mirror changed, each once.
std::vector<SheetId> apply_hidden_row_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);
void apply_hidden_col_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);
void apply_merge_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);
// True when the table list was read again.
bool apply_table_changes(StorageEngine& engine, std::span<const document::TableChange> changes);
// True when the names were read again.
bool apply_defined_name_changes(StorageEngine& engine, std::span<const document::KeyChange> changes);

// Sizes, hidden rows and columns, merges, tables and defined names. When
// tables or names changed, formulas that read them are stale: the graph is
// rebuilt and everything recalculated; when only hidden rows changed, the
// formulas that skip hidden rows are. Changed cells not yet in `result` are
// added to it.
std::expected<void, values::ComputeError> apply_observed_structure(StorageEngine& engine,
                                                                   const document::ObservedChanges& changes,
                                                                   scheduler::RecalcResult& result);

}  // namespace storage
