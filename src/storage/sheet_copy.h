// Copying a sheet inside the workbook document, and setting a sheet's name.
// Neither checks the name: the caller applies the sheet-name rules first.
//
//   auto copy = storage::copy_sheet_in_document(engine, source, "Sales (2)");
//   if (!copy) return copy.error();       // nothing was written
//   // *copy is registered in the mirror (no cells); the caller builds the rest
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "base/id.h"
#include "crdt/doc.h"
#include "storage/sheet_copy_step.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// Every store's copy step, in the order the copier calls them.
std::span<const SheetCopyStep> sheet_copy_steps();

// Writes the source sheet's map again under a fresh sheet id, every cell
// identity replaced by a fresh one (also in "cellGrid", "cellPos" and the
// stored identity references of formulas), named `new_name`, shown, placed
// right after the source in the tab order (last when the order lacks it);
// then runs every store's copy step, all in one "user" transaction, and
// registers the copy in the mirror without cells. Fails before writing
// anything on an unknown source, a workbook without "sheetOrder", stored
// sheet counts beyond a sheet's limits or a spent allocator.
std::expected<base::SheetId, values::ComputeError> copy_sheet_in_document(StorageEngine& engine,
                                                                          base::SheetId source,
                                                                          std::string_view new_name);

// A map's plain entries (nested types are beyond what cells and formats hold).
crdt::PrelimMap plain_entries(const crdt::MapRef& map);
// An entry of a map of the sheet written again elsewhere: plain as it is, a
// map as its plain entries; none for other nested types.
std::optional<crdt::Input> plain_value_copy(const crdt::Out& value);

// Sets "name" in the sheet's "meta"; nothing when the sheet or its "meta" is
// missing. The first opens its own "user" transaction, the second writes in
// the caller's.
void set_sheet_name(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet, std::string_view name);
void set_sheet_name(crdt::Txn& txn, const crdt::MapRef& sheets, base::SheetId sheet, std::string_view name);

}  // namespace storage
