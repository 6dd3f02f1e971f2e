#include "document/defined_name_lookup.h"

#include "base/unicode.h"
#include "document/keys.h"
#include "document/workbook_records_doc.h"

namespace document {

std::optional<base::SheetId> scope_sheet(const std::optional<std::string>& scope) {
  if (!scope) return std::nullopt;
  auto id = base::parse_uuid(*scope);
  if (!id) return std::nullopt;
  return base::SheetId{*id};
}

bool same_scope(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  if (*a == *b) return true;
  auto sa = scope_sheet(a);
  auto sb = scope_sheet(b);
  return sa && sb && *sa == *sb;
}

std::vector<StoredDefinedName> stored_defined_names(const crdt::MapRef& workbook) {
  std::vector<StoredDefinedName> out;
  auto names = crdt::as_map(workbook.get(key::kNamedRanges));
  if (!names) return out;
  for (const std::string& k : names->keys())
    if (auto d = read_defined_name(names->get(k))) out.push_back({k, std::move(*d)});
  return out;
}

std::optional<StoredDefinedName> find_defined_name_by_id(const crdt::MapRef& workbook, std::string_view id) {
  for (StoredDefinedName& s : stored_defined_names(workbook))
    if (s.name.id == id) return std::move(s);
  return std::nullopt;
}

std::optional<model::DefinedName> get_defined_name_by_key(const crdt::MapRef& workbook, std::string_view name,
                                                          const std::optional<std::string>& scope) {
  auto names = crdt::as_map(workbook.get(key::kNamedRanges));
  if (!names) return std::nullopt;
  return read_defined_name(names->get(defined_name_key(name, scope)));
}

std::size_t defined_name_entry_count(const crdt::MapRef& workbook) {
  auto names = crdt::as_map(workbook.get(key::kNamedRanges));
  return names ? names->size() : 0;
}

model::NameValidationResult validate_defined_name(const crdt::MapRef& workbook, std::string_view name,
                                                  const std::optional<std::string>& scope,
                                                  const std::optional<std::string>& exclude_id) {
  if (auto check = model::check_defined_name_text(name)) return model::NameValidationResult::of(check);
  const std::string key = defined_name_key(name, scope);
  const std::string upper = base::to_upper(name);
  for (const StoredDefinedName& s : stored_defined_names(workbook)) {
    if (exclude_id && s.name.id == *exclude_id) continue;
    if (s.key == key || (base::to_upper(s.name.name) == upper && same_scope(s.name.scope, scope)))
      return model::NameValidationResult::of(model::NameCheck::Duplicate);
  }
  return {};
}

}  // namespace document
