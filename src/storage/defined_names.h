// Changes of defined names. Each writes the document in one "user"
// transaction (one undo step), then brings the evaluator's registrations of
// the names it touched in line with the document (through the one reader of
// stored names) and recalculates the formulas that read them. Definitions
// are stored in identity form, so row and column changes move them.
//
//   auto r = storage::create_named_range(engine, {"Rate", "=Sheet1!$B$1"});
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/doc.h"
#include "model/defined_name_rules.h"
#include "model/snapshot.h"
#include "model/workbook_records.h"
#include "scheduler/recalc.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using NameReply = std::expected<MutationResult, values::ComputeError>;

// Checked by the naming rules; a scope must name a sheet of the workbook.
NameReply create_named_range(StorageEngine& engine, const model::DefinedNameInput& input);
// Found by id; a new name is checked (its own id excluded); the scope stays.
NameReply update_named_range(StorageEngine& engine, std::string_view id, const model::NamedRangeUpdate& update);
// Records whose key is taken are skipped; the others keep their ids and take
// their list position as order. No naming rule is checked.
NameReply import_named_ranges(StorageEngine& engine, const std::vector<model::DefinedName>& names);
// Writes or replaces the name under a new id; no naming rule is checked.
NameReply set_named_range(StorageEngine& engine, std::string_view name, const model::NamedRangeDef& def);
// The name (letter case ignored) in every scope.
NameReply remove_named_range(StorageEngine& engine, std::string_view name);
NameReply remove_named_range_by_id(StorageEngine& engine, std::string_view id);
// Every name of the scope (none: the workbook's own names).
NameReply remove_named_ranges_by_scope(StorageEngine& engine, const std::optional<std::string>& scope);

// The sheet's own names leave the document in the caller's transaction (a
// deleted sheet takes them along); their stored names are returned for
// `forget_sheet_names`, which takes them out of the evaluator after the
// commit and recalculates their readers.
std::vector<std::string> remove_sheet_names(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet);
scheduler::RecalcOutcome forget_sheet_names(StorageEngine& engine, base::SheetId sheet,
                                            const std::vector<std::string>& names);

// A stored record as the host reads it: its definition as A1 text.
model::DefinedName shown_defined_name(const StorageEngine& engine, model::DefinedName name);

}  // namespace storage
