// Rows and columns inserted or deleted, and cells moved to new places, as the
// host asks: one "structure" transaction (one undo step) moves the sheet's
// row or column order, removes the deleted cells, moves the hidden flags kept
// by index and rewrites the stored formula texts that now read differently;
// the grid index, the mirror, the layout and the merge cache follow, the graph
// is rebuilt and everything recalculated, and the registered viewports of the
// sheet are drawn again. Defined names follow their cells by identity.
//
//   auto r = storage::structure_change(engine, sheet, model::InsertRows{0, 2, {}});
//   if (!r) return r.error();            // nothing changed
//   r->result.structure_changes[0].change_type;  // InsertRows
#pragma once
#include <expected>
#include <string_view>

#include "base/id.h"
#include "crdt/doc.h"
#include "json/cursor.h"
#include "json/error.h"
#include "model/structure_change.h"
#include "storage/cell_editing.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace model {
std::expected<StructureChange, json::Error> read_argument_record(std::type_identity<StructureChange>, json::Cursor& c);
}  // namespace model

namespace storage {

// Applies the change and reports it: the viewport patches and the report
// (the recalculation with the viewports' cells, the floating-object bounds
// that moved, one structure entry for the four row and column kinds). An
// unknown sheet, a deletion past the sheet's rows or columns, an insertion
// past the largest sheet and a move outside it change nothing.
std::expected<SetCellReply, values::ComputeError> structure_change(StorageEngine& engine, base::SheetId sheet,
                                                                  const model::StructureChange& change);

// Whether the sheet's protection lets the named operation through: an
// unprotected (or unknown) sheet lets everything through, a protected one
// only the operations whose switch is on.
bool can_do_structure_op(const StorageEngine& engine, base::SheetId sheet, std::string_view operation);

// Sheet metadata kept by position after a row or column change, inside the
// change's transaction so one undo reverts both (sheet_metadata.cpp). Moved
// cells change none of it.
void adjust_sheet_metadata(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                           const model::StructureChange& change);

}  // namespace storage
