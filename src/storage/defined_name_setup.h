// Defined names at construction: definitions still kept as plain formula
// text are moved to identity form, then every name the document holds is
// registered with the evaluator and the graph.
#pragma once
#include <cstddef>
#include <optional>

#include "base/id.h"

namespace storage {

struct StorageEngine;

// Converts each stored definition that is no identity formula in the name's
// sheet (`first_sheet` for a workbook name; skipped without one) and stores
// it back under its own key. A formula that does not convert keeps its text
// as the template, without references. One transaction without origin:
// construction is no undo step. Needs the mirror, grids and scheduler.
void migrate_defined_name_formulas(StorageEngine& e, std::optional<base::SheetId> first_sheet);

// Every defined name of the document, read as A1 text at the places the
// document gives its identities now, in the name index and the graph; names
// the document no longer holds leave both. The range index waits for the
// full recalculation. Returns how many names the document holds.
std::size_t register_document_names(StorageEngine& e);

}  // namespace storage
