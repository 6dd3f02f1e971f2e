// Tables in the workbook's "tables" map: a nested map per table (as the
// engine and imports keep them) or the JSON text of a snapshot table (an
// older form, still read). Readers leave an unreadable entry out and default
// an unreadable key; the writers give a table's entries in either map form.
#pragma once
#include <variant>
#include <vector>

#include "crdt/doc.h"
#include "model/snapshot.h"
#include "model/table_column_records.h"
#include "model/table_spec_records.h"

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

// The engine's form: always the eighteen entries, "rangeRef" from the bounds.
crdt::PrelimMap stored_table_to_doc_entries(const model::StoredTable& table);
// The form of a table read from a spreadsheet file: the fixed entries, then
// the optional ones it has (the caller adds the sheet and the bounds).
crdt::PrelimMap table_spec_to_doc_entries(const model::TableSpec& spec);

// A snapshot table as the engine stores it: its name as id and display
// name, numbered columns, the default style and flags.
model::StoredTable stored_table_from_def(const model::TableDef& def);

// The table's map written under its own name, in place of what that key
// held; nothing without a "tables" map.
void put_stored_table(crdt::Txn& txn, const crdt::MapRef& workbook, const model::StoredTable& table);
// The entries of the table's map when it replaces the entry under
// `previous_key`: the engine's form, plus what only an imported table's
// entry carries (its auto-filter, sort state, formats and the rest, and the
// file details of the columns it keeps), so that an export still has them.
crdt::PrelimMap stored_table_entry(const crdt::MapRef& workbook, const model::StoredTable& table,
                                   std::string_view previous_key);
// Removes every entry standing for a table named `name` (ASCII letters
// folded, by its key or by the name it stores), so that the lists read back
// from the document hold at most the one table the engine keeps.
void remove_stored_tables_named(crdt::Txn& txn, const crdt::MapRef& workbook, std::string_view name);

}  // namespace document
