// The engine's side of a sheet's stored schemas and bindings: storing and
// deleting range schemas in one "user" step, the schemas' and bindings' part
// of a sheet copy, and range schemas following inserted or deleted lines.
#pragma once
#include <expected>
#include <string_view>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/schema_records.h"
#include "storage/sheet_copy_step.h"
#include "storage/sheet_metadata.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

// Writes the schema under its id, replacing an earlier entry whole; a sheet
// without a "rangeSchemas" map is SheetNotFound and nothing is written.
std::expected<void, values::ComputeError> store_range_schema(StorageEngine& engine, base::SheetId sheet,
                                                             const model::RangeSchema& schema);
// Removes the entry under the id; nothing happens when there is none.
void delete_range_schema_entry(StorageEngine& engine, base::SheetId sheet, std::string_view schema_id);

// After the generic copy: the copy's range and column schemas name the
// copy's cells and sheet where they named the source's, and each copied
// binding gets a new id ("sdb-" and a fresh identity) and the copy's sheet.
void copy_sheet_schemas(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells);

// Range-schema ranges written "<row>:<col>" follow the change; a range the
// deletion takes is dropped, and a schema left without ranges is deleted.
// Ranges named by cell identities stay as stored.
void adjust_range_schemas(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, const LineChange& change);

}  // namespace storage
