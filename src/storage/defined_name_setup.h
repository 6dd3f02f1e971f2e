// Defined names at construction: definitions still kept as plain formula
// text are moved to identity form, then every name the document holds is
// registered with the evaluator and the graph.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"

namespace storage {

struct StorageEngine;

// The stored form of a definition typed as formula text (a leading "="
// optional) read in `sheet`: its identity formula's JSON text. Text that does
// not convert is kept as the template, without references.
std::string stored_identity_definition(StorageEngine& e, base::SheetId sheet, std::string_view text);
// The sheet a definition is read in: its scope's sheet, else the first in
// tab order.
std::optional<base::SheetId> definition_sheet(const StorageEngine& e, const std::optional<std::string>& scope);

// Converts each stored definition that is no identity formula in the name's
// sheet (`first_sheet` for a workbook name; skipped without one) and stores
// it back under its own key. A formula that does not convert keeps its text
// as the template, without references. One transaction without origin:
// construction is no undo step. Needs the mirror, grids and scheduler.
void migrate_defined_name_formulas(StorageEngine& e, std::optional<base::SheetId> first_sheet);

// After a resynchronisation: definitions a peer wrote as plain formula text
// move to identity form (as at construction: no undo step), so later row and
// column changes move them. The engine's observers are muted meanwhile.
void convert_plain_defined_names(StorageEngine& e);

// Every defined name of the document, read as A1 text at the places the
// document gives its identities now, in the name index and the graph; names
// the document no longer holds leave both. The range index waits for the
// full recalculation. Returns how many names the document holds.
std::size_t register_document_names(StorageEngine& e);

}  // namespace storage
