// The engine's side of a sheet's stored data validations: their part of a
// sheet copy.
#pragma once
#include "base/id.h"
#include "crdt/doc.h"
#include "storage/sheet_copy_step.h"

namespace storage {

// The generic copy keeps only the plain values of "meta"; this step copies
// the "dataValidations" maps too. They name ranges by A1 text, so nothing
// in them points at the source.
void copy_sheet_data_validations(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                                 const CopiedCellIds& copied_cells);

}  // namespace storage
