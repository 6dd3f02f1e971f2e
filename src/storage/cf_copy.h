// The conditional formats' part in a sheet copy.
#pragma once
#include "storage/sheet_copy_step.h"

namespace storage {

// Every format of `source` again on `target`, rules included (the generic
// copy keeps only a format's plain members): its sheet id names the copy,
// its range identities the copy's cells. Format and rule ids stay: they are
// unique within a sheet.
void copy_sheet_conditional_formats(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                                    const CopiedCellIds& copied_cells);

}  // namespace storage
