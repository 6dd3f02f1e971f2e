#include "storage/defined_name_setup.h"

#include <string>
#include <utility>
#include <vector>

#include "document/defined_name_formulas.h"
#include "document/keys.h"
#include "document/workbook_records_doc.h"
#include "scheduler/name_registration.h"
#include "storage/formula_conversion.h"
#include "storage/storage_engine.h"

namespace storage {

void migrate_defined_name_formulas(StorageEngine& e, std::optional<base::SheetId> first_sheet) {
  auto names = crdt::as_map(e.storage.workbook.get(document::key::kNamedRanges));
  if (!names) return;
  std::vector<std::pair<std::string, model::DefinedName>> converted;
  for (const std::string& k : names->keys()) {
    auto d = document::read_defined_name(names->get(k));
    if (!d || document::stored_identity_formula(d->refers_to)) continue;
    std::optional<base::SheetId> sheet = first_sheet;
    if (d->scope)
      if (auto id = base::parse_id_hex(*d->scope)) sheet = base::SheetId{*id};
    if (!sheet) continue;
    const std::string_view plain =
        std::string_view(d->refers_to).substr(!d->refers_to.empty() && d->refers_to.front() == '=' ? 1 : 0);
    auto identity = to_identity_formula(e, *sheet, "=" + std::string(plain));
    formula::IdentityFormula stored;
    if (identity) stored = std::move(*identity);
    else stored.template_text = std::string(plain);
    d->refers_to = document::identity_formula_json(stored);
    converted.emplace_back(k, std::move(*d));
  }
  if (converted.empty()) return;
  auto txn = e.storage.doc->transact();
  if (!txn) return;
  for (const auto& [k, d] : converted) document::put_defined_name_entry(*txn, *names, k, d);
  txn->commit();
}

void register_document_names(StorageEngine& e) {
  const std::vector<model::NamedRangeDef> defs = document::read_named_ranges(e.storage);
  scheduler::register_defined_names(*e.scheduler, *e.mirror, defs);
}

}  // namespace storage
