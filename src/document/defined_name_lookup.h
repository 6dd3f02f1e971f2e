// Stored defined names found by identity, by scope and by name, and the
// check of a candidate name against the naming rules and the stored names.
// Scopes compare by the sheet identity they name (any UUID text form), so a
// sheet named in hyphenated form and in 32 hex digits is one scope.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/defined_name_rules.h"
#include "model/workbook_records.h"

namespace document {

// The sheet a scope text names; none for no scope or text that is no UUID.
std::optional<base::SheetId> scope_sheet(const std::optional<std::string>& scope);
// Both absent, both naming one sheet identity, or equal texts.
bool same_scope(const std::optional<std::string>& a, const std::optional<std::string>& b);

struct StoredDefinedName {
  std::string key;
  model::DefinedName name;
};
// Every readable entry of "namedRanges" with its key, in the map's order.
std::vector<StoredDefinedName> stored_defined_names(const crdt::MapRef& workbook);
// The first entry whose id equals `id` byte for byte.
std::optional<StoredDefinedName> find_defined_name_by_id(const crdt::MapRef& workbook, std::string_view id);
// The readable entry under the key of `name` and `scope` (the scope text as
// given, compared byte for byte); none for a missing map, key or record.
std::optional<model::DefinedName> get_defined_name_by_key(const crdt::MapRef& workbook, std::string_view name,
                                                          const std::optional<std::string>& scope);
// Every entry of "namedRanges", readable or not; 0 without the map.
std::size_t defined_name_entry_count(const crdt::MapRef& workbook);

// The naming rules in order; a duplicate is a readable entry of the same
// upper-cased name in the same scope whose id is not `exclude_id`.
model::NameValidationResult validate_defined_name(const crdt::MapRef& workbook, std::string_view name,
                                                  const std::optional<std::string>& scope,
                                                  const std::optional<std::string>& exclude_id);

}  // namespace document
