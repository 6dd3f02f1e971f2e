// The cell entry of a sheet's "cells" map: how a value is stored in "v",
// the content of a fresh entry, and reading an entry back.
//
//   cells.set(txn, id_hex, document::build_cell_entry(value, formula));
//   CellValue v = document::read_cell_value(entry_map);
#pragma once
#include <optional>
#include <string_view>

#include "crdt/doc.h"
#include "formula/identity.h"
#include "values/cell_value.h"

namespace document {

// Errors keep only their kind's literal; arrays become their display text.
crdt::Any cell_value_to_doc_any(const values::CellValue& value);
// A primitive read back: finite numbers (-0 as 0), error literals in any case
// as errors, other texts as text, booleans; everything else is empty.
values::CellValue doc_any_to_cell_value(const crdt::Any& any);

// The whole content of a new entry: "v", and "f" when a formula is given.
// Inserting it replaces the previous entry with every member it had.
crdt::PrelimMap build_cell_entry(const values::CellValue& value, std::optional<std::string_view> formula);

// Adds "ft", "fr" and, when set, "fda" and "fv" to an entry.
void write_identity_members(crdt::Txn& txn, crdt::MapRef entry, const formula::IdentityFormula& identity);

// Replaces the entry under the cell's id text, identity members included.
crdt::MapRef write_cell_entry(crdt::Txn& txn, crdt::MapRef cells, std::string_view cell_id_hex,
                              const values::CellValue& value, std::optional<std::string_view> formula,
                              const formula::IdentityFormula* identity = nullptr);
// The same with the entry built beforehand (build_cell_entry).
crdt::MapRef write_cell_entry(crdt::Txn& txn, crdt::MapRef cells, std::string_view cell_id_hex, crdt::PrelimMap entry,
                              const formula::IdentityFormula* identity = nullptr);

// "v" of an entry map; empty when absent or of another kind.
values::CellValue read_cell_value(const crdt::MapRef& entry);

}  // namespace document
