#include "storage/defined_name_setup.h"

#include <boost/unordered/unordered_flat_set.hpp>
#include <string>
#include <utility>
#include <vector>

#include "document/defined_name_formulas.h"
#include "document/defined_name_lookup.h"
#include "document/keys.h"
#include "document/workbook_records_doc.h"
#include "mirror/name_index.h"
#include "scheduler/name_registration.h"
#include "storage/formula_conversion.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"

namespace storage {

std::string stored_identity_definition(StorageEngine& e, SheetId sheet, std::string_view text) {
  const std::string_view plain = text.substr(!text.empty() && text.front() == '=' ? 1 : 0);
  auto identity = to_identity_formula(e, sheet, "=" + std::string(plain));
  formula::IdentityFormula stored;
  if (identity) stored = std::move(*identity);
  else stored.template_text = std::string(plain);
  return document::identity_formula_json(stored);
}

std::optional<SheetId> definition_sheet(const StorageEngine& e, const std::optional<std::string>& scope) {
  if (auto sheet = document::scope_sheet(scope)) return sheet;
  if (auto order = read_sheet_order(e.storage); order && !order->empty()) return order->front();
  return std::nullopt;
}

void migrate_defined_name_formulas(StorageEngine& e, std::optional<base::SheetId> first_sheet) {
  auto names = crdt::as_map(e.storage.workbook.get(document::key::kNamedRanges));
  if (!names) return;
  std::vector<std::pair<std::string, model::DefinedName>> converted;
  for (const std::string& k : names->keys()) {
    auto d = document::read_defined_name(names->get(k));
    if (!d || document::stored_identity_formula(d->refers_to)) continue;
    std::optional<base::SheetId> sheet = document::scope_sheet(d->scope);
    if (!sheet) sheet = first_sheet;
    if (!sheet) continue;
    d->refers_to = stored_identity_definition(e, *sheet, d->refers_to);
    converted.emplace_back(k, std::move(*d));
  }
  if (converted.empty()) return;
  auto txn = e.storage.doc->transact();
  if (!txn) return;
  for (const auto& [k, d] : converted) document::put_defined_name_entry(*txn, *names, k, d);
  txn->commit();
}

void convert_plain_defined_names(StorageEngine& e) {
  auto mute = mute_observers(e);
  migrate_defined_name_formulas(e, definition_sheet(e, std::nullopt));
}

std::size_t register_document_names(StorageEngine& e) {
  const std::vector<model::NamedRangeDef> defs = document::read_named_ranges(e.storage);
  boost::unordered_flat_set<mirror::ScopedName, mirror::ScopedNameHash> current;
  for (const model::NamedRangeDef& d : defs) current.insert({mirror::name_scope_of(d.scope), mirror::name_key(d.name)});
  std::vector<mirror::ScopedName> gone;
  for (const auto& [scope, table] : e.mirror->names().by_scope())
    for (const auto& [k, entry] : table)
      if (!current.contains(mirror::ScopedName{scope, k})) gone.push_back({scope, k});
  for (const mirror::ScopedName& g : gone) scheduler::unregister_defined_name(*e.scheduler, *e.mirror, g.scope, g.key);
  scheduler::register_defined_names(*e.scheduler, *e.mirror, defs);
  return defs.size();
}

}  // namespace storage
