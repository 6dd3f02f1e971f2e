// The slicers' part in a sheet copy.
#pragma once
#include "storage/sheet_copy_step.h"

namespace storage {

// Every slicer shown on `source` again on `target`: a fresh id from the
// identity allocator, the table column's cell mapped to the copy's, and a
// name no other slicer of the workbook holds. Each keeps its stored form
// (nested map or JSON text). A spent allocator leaves the rest uncopied.
void copy_sheet_slicers(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells);

}  // namespace storage
