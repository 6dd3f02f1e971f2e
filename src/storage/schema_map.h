// The host's schema map: column schemas held in engine memory (never in the
// document) with one version for the whole map. An entry set on a column the
// sheet has stays with that column's identity, so it follows inserted and
// deleted columns, local or not; it is out of force while its column is gone
// and back when an undo restores the column. An entry past the sheet's
// columns (or on a sheet the engine lacks) keeps its index until the sheet
// reaches it.
#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "base/id.h"
#include "model/schema_records.h"
#include "storage/validation_annotations.h"

namespace storage {

struct StorageEngine;

struct SchemaMap {
  std::uint64_t version = 0;
  std::map<std::pair<base::SheetId, base::ColId>, model::ColumnSchema> by_column;
  ColumnSchemaStore by_index;
};

// Replaces whatever applies at the position.
void put_map_schema(SchemaMap& map, const StorageEngine& engine, base::SheetId sheet, std::uint32_t col,
                    model::ColumnSchema schema);
void erase_map_schema(SchemaMap& map, const StorageEngine& engine, base::SheetId sheet, std::uint32_t col);

// Entries kept by index whose column now exists take its identity; one whose
// column already carries an entry gives way to it.
void bind_map_columns(SchemaMap& map, const StorageEngine& engine);

// The entries in force, by the positions their columns stand at now.
ColumnSchemaStore map_schemas_by_position(const SchemaMap& map, const StorageEngine& engine);

// The version the host's number gives: the fraction dropped, negatives and
// NaN 0, values past the range the largest version.
std::uint64_t schema_map_version(double version);

}  // namespace storage
