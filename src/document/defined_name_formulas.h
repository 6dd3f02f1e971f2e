// Defined names between the document and the snapshot. The document keeps a
// definition as the JSON text of an identity formula (plain formula text from
// older writers and peers is read as well); the snapshot carries it as A1
// text, shown through the document's own rows, columns and cell positions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "formula/identity.h"
#include "model/snapshot.h"
#include "model/workbook_records.h"

namespace document {

struct WorkbookStorage;

// The identity formula a stored definition holds; none for plain formula text.
std::optional<formula::IdentityFormula> stored_identity_formula(std::string_view refers_to);
// The stored form: compact JSON, ids as 32 lowercase hex digits.
std::string identity_formula_json(const formula::IdentityFormula& formula);

// The text a snapshot name is stored with: its expression as written (one
// leading "=" dropped), else its identity formula's JSON text.
std::string stored_definition(const model::NamedRangeDef& def);
// The record the document keeps for a snapshot name; its sheet scope as
// 32 hex digits.
model::DefinedName defined_name_of(const model::NamedRangeDef& def, std::string id, std::uint32_t order);

// A stored definition as the host reads it: "=" and A1 text (every cell
// reference with its sheet) for one held in identity form, else the text as
// stored.
std::string shown_definition(const WorkbookStorage& storage, const model::DefinedName& name);

// Every defined name of the document in its stored order, as the snapshot
// carries it: scope, name and the definition as A1 text without "=" (every
// cell reference qualified by its sheet; "#REF!" where an identity is gone).
// A scope text that is no sheet identity makes the name workbook-wide.
std::vector<model::NamedRangeDef> read_named_ranges(const WorkbookStorage& storage);

}  // namespace document
