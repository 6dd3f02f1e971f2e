// Tables in the workbook's "tables" map: a nested map per table (as the
// engine and imports keep them) or the JSON text of a snapshot table.
// Readers only; an unreadable entry is left out, an unreadable key defaults.
#pragma once
#include <variant>
#include <vector>

#include "crdt/doc.h"
#include "model/snapshot.h"
#include "model/table_column_records.h"

namespace document {

// Bounds from the four numbers when all four are numbers, else from
// "rangeRef" (all 0 when it does not read); normalised so start <= end.
model::StoredTable read_stored_table(const crdt::MapRef& table);

// One readable "tables" entry: a stored table map, or a snapshot table's text.
using TableEntry = std::variant<model::StoredTable, model::TableDef>;

// Every entry taken by key: each map read as a stored table, each text that
// reads as a table whole; anything else is left out.
std::vector<TableEntry> read_table_entries(const crdt::MapRef& workbook);

// One snapshot table per readable entry, entries taken by key: a stored
// table needs a sheet id in UUID text; a text must read as a table whole.
std::vector<model::TableDef> read_snapshot_tables(const crdt::MapRef& workbook);

}  // namespace document
