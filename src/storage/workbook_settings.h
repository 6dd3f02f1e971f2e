// The engine's side of the workbook settings: each write is one "user"
// transaction, after which the engine follows the document (iteration
// settings, culture) as a rebuild from it would.
//
//   auto reply = storage::set_workbook_setting(engine, "culture", json::Value::string("de-DE"));
//   if (!reply) return reply.error();              // ComputeError
#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "crdt/doc.h"
#include "json/value.h"
#include "model/settings_records.h"
#include "model/query_results.h"
#include "model/workbook_records.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using SettingsReply = std::expected<MutationResult, values::ComputeError>;

// Brings the scheduler's iteration settings and the locale in line with the
// document; when the iteration settings changed, recalculates everything so
// cycles follow at once. The result lists what that recalculation changed.
scheduler::RecalcOutcome load_engine_settings(StorageEngine& engine);

// Runs `write` in one "user" transaction, then follows the document
// (load_engine_settings); the reply carries that recalculation, if any.
SettingsReply write_settings(StorageEngine& engine, const std::function<void(crdt::Txn&)>& write);

SettingsReply set_workbook_settings(StorageEngine& engine, const model::WorkbookSettings& settings);
// "protection" and "namedSlicerStyles" are refused: their own operations
// check what is written there.
SettingsReply set_workbook_setting(StorageEngine& engine, std::string_view key, const json::Value& value);

// The stored calculation settings; without them the defaults, iterating as
// the engine does.
model::CalculationSettings stored_calculation_settings(const StorageEngine& engine);
// Stores the record whole under "calculationSettings" (only that entry).
SettingsReply set_calculation_settings(StorageEngine& engine, const model::CalculationSettings& settings);
// The stored record (or the defaults) with `change` applied, stored whole.
SettingsReply change_calculation_settings(StorageEngine& engine,
                                          const std::function<void(model::CalculationSettings&)>& change);

// A text, or none to remove the entry; one undo step.
SettingsReply set_custom_setting(StorageEngine& engine, std::string_view key, const std::optional<std::string>& value);

// Protection: the host's hash is stored and compared as opaque text; the
// engine never hashes. Protecting replaces the protection map whole.
SettingsReply protect_workbook(StorageEngine& engine, const std::optional<std::string>& password_hash,
                               const model::WorkbookProtectionOptions& options);
// The reply's "data" is true when the workbook is unprotected afterwards,
// false (nothing written) when the hash does not match.
SettingsReply unprotect_workbook(StorageEngine& engine, const std::optional<std::string>& password_hash);
// The locale display texts are formatted with from now on; the document
// (and so a rebuilt engine) keeps the stored culture.
void set_culture(StorageEngine& engine, std::string_view culture);

// Stores the theme without an origin (no undo step), rebuilds the theme
// colours and empties every palette, setting each viewport's palette count
// to 0 so the next delta sends the rebuilt palette from its start.
void apply_workbook_theme(StorageEngine& engine, const model::ThemeData& theme);
// The theme colours and palettes after the stored theme changed (also by a peer).
void follow_workbook_theme(StorageEngine& engine);
// The stored theme; the default (no colours, no fonts) without one.
std::expected<model::ThemeData, values::ComputeError> get_workbook_theme(const StorageEngine& engine);

// Every sheet-structure operation: allowed unless protected with the structure locked.
bool workbook_operation_allowed(const StorageEngine& engine);

// Written without origin, so undo does not bring the earlier ones back.
MutationResult set_document_properties(StorageEngine& engine, const model::DocumentProperties& properties);

}  // namespace storage
