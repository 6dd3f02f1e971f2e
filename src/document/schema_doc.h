// A sheet's stored schemas and data bindings: "rangeSchemas" (one nested map
// per range schema, under its id), "schemas" (one per column schema, under
// the column's id text) and "bindings" (one per binding, under its id). Each
// part of a record is a key of its own; nested records are JSON texts.
// Readers never fail: a faulty part takes its default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/grid_index.h"
#include "crdt/doc.h"
#include "json/error.h"
#include "model/schema_records.h"

namespace document {

// The sheet's maps; none when the sheet's entry or the key is no map.
std::optional<crdt::MapRef> get_range_schema_map(const crdt::MapRef& sheets, std::string_view sheet_hex);
std::optional<crdt::MapRef> get_column_schema_map(const crdt::MapRef& sheets, std::string_view sheet_hex);
std::optional<crdt::MapRef> get_binding_map(const crdt::MapRef& sheets, std::string_view sheet_hex);

// Writes the record as a new nested map under `key`, replacing the earlier
// entry whole (a part the record lacks does not survive).
void range_schema_to_doc_entries(crdt::MapRef& parent, crdt::Txn& txn, std::string_view key,
                                 const model::RangeSchema& schema);
void column_schema_to_doc_entries(crdt::MapRef& parent, crdt::Txn& txn, std::string_view key,
                                  const model::ColumnSchema& schema);
// The entries of a binding's map, in storage order.
crdt::PrelimMap binding_to_doc_entries(const model::DataBinding& binding);

// None without a text "id"; "createdAt" truncates (saturating, NaN 0).
std::optional<model::RangeSchema> read_range_schema_entry(const crdt::Out& value);
// Every schema of the sheet that reads, in the map's iteration order.
std::vector<model::RangeSchema> read_sheet_range_schemas(const crdt::MapRef& sheets, std::string_view sheet_hex);

// None unless "type", "id" or "name" is there; a type that is no name reads "any".
std::optional<model::ColumnSchema> read_column_schema_entry(const crdt::MapRef& entry);
// The schema of the column at `col`, found by the column's id in `grid`.
std::optional<model::ColumnSchema> read_column_schema_at(const crdt::MapRef& sheets, std::string_view sheet_hex,
                                                         std::uint32_t col, const base::GridIndex* grid);

// None without a text "id"; every other part defaults.
std::optional<model::DataBinding> read_binding_entry(const crdt::Out& value);
std::expected<std::vector<model::ColumnMapping>, json::Error> read_column_mappings(std::string_view text);
// From `next` on in `keys` (the map's keys in its order), the key of the
// next entry that reads as a binding of the connection (bytes equal); `next`
// ends past it. None when the keys are used up.
std::optional<std::string> next_binding_key_for_connection(const crdt::MapRef& bindings,
                                                           std::span<const std::string> keys, std::size_t& next,
                                                           std::string_view connection_id);

}  // namespace document
