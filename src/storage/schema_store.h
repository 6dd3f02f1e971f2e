// The engine's side of a sheet's stored schemas and bindings: storing and
// deleting range schemas in one "user" step, the schemas' and bindings' part
// of a sheet copy, and range schemas following inserted or deleted lines.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/schema_records.h"
#include "storage/sheet_copy_step.h"
#include "storage/sheet_metadata.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

// Writes the schema under its id (or under `key` when given), replacing an
// earlier entry whole; a sheet without a "rangeSchemas" map is SheetNotFound
// and nothing is written.
std::expected<void, values::ComputeError> store_range_schema(StorageEngine& engine, base::SheetId sheet,
                                                             const model::RangeSchema& schema,
                                                             std::optional<std::string_view> key = std::nullopt);
// Removes the entry under the id; nothing happens when there is none. A
// sheet the workbook lacks is SheetNotFound.
std::expected<void, values::ComputeError> delete_range_schema_entry(StorageEngine& engine, base::SheetId sheet,
                                                                    std::string_view schema_id);
// The entry under the id, byte for byte; none when absent or unreadable.
std::optional<model::RangeSchema> find_range_schema(const StorageEngine& engine, base::SheetId sheet,
                                                    std::string_view schema_id);

// Column schemas live under the column's identity, so they follow inserted
// and deleted columns. Storing at a column past the sheet grows the sheet to
// reach it in the same step; a sheet without a "schemas" map is SheetNotFound.
std::expected<void, values::ComputeError> store_column_schema(StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t col, const model::ColumnSchema& schema);
// Nothing to clear past the sheet's columns; a sheet the workbook lacks is
// SheetNotFound.
std::expected<void, values::ComputeError> clear_column_schema(StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t col);
std::optional<model::ColumnSchema> find_column_schema(const StorageEngine& engine, base::SheetId sheet,
                                                      std::uint32_t col);
// The schemas of the sheet's present columns, by column index.
std::vector<std::pair<std::uint32_t, model::ColumnSchema>> sheet_column_schemas(const StorageEngine& engine,
                                                                                base::SheetId sheet);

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
