// A sheet's data validations in its "meta" map: the "dataValidations" array
// (one map of plain values per validation) and the three sheet-level keys;
// and the import step that writes them with one derived range schema per
// validation ("dv-import-<i>"), so the range-schema checks apply the rules.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/validation_records.h"

namespace document {

// The stored map of one validation: absent optional texts leave their key out.
crdt::PrelimMap validation_to_doc_entries(const model::ValidationSpec& validation);

// Nothing is written when there are no validations (whatever the prompts and
// windows say). A validation with no readable range gets no range schema,
// and its position is still used up.
void hydrate_data_validations(crdt::Txn& txn, crdt::MapRef& meta, crdt::MapRef& range_schemas,
                              std::span<const model::ValidationSpec> validations, bool disable_prompts,
                              std::optional<std::uint32_t> x_window, std::optional<std::uint32_t> y_window);

}  // namespace document
