// Tables read from a spreadsheet file, as a sheet's "tables" map keeps them:
// read back for the file writer. Never fails: a bad or missing value gives
// its field's default, and nothing is reported.
#pragma once
#include <string>
#include <vector>

#include "crdt/doc.h"
#include "model/table_spec_records.h"

namespace document {

model::TableSpec read_table_spec(const crdt::MapRef& table);

// The entries under `keys`, in that order, from the sheet map's "tables";
// a key that is absent or not a map is skipped.
std::vector<model::TableSpec> read_sheet_table_specs(const crdt::MapRef& sheet_map, const std::vector<std::string>& keys);

}  // namespace document
