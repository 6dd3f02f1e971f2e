// The wire form of stored defined names: the definition as an identity
// formula and the scope as a sheet identity or the workbook.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "formula/identity.h"
#include "model/workbook_records.h"

namespace document {

// The sheet a stored scope text names when it reads as a hexadecimal number
// (optional "+"); none (the workbook) for no scope and any other text.
std::optional<base::SheetId> wire_scope_sheet(const std::optional<std::string>& scope);
// The stored identity formula; plain text becomes the template (one leading
// "=" dropped) with no references and both flags false.
formula::IdentityFormula wire_identity_formula(const std::string& refers_to);
// A JSON array with one object per name: "id", "name", "refersTo", "scope"
// ("Workbook" or {"Sheet": hyphenated identity}), "comment" when present,
// "visible".
std::string write_defined_names_wire(const std::vector<model::DefinedName>& names);

}  // namespace document
