#include "storage/workbook_settings.h"

#include <algorithm>
#include <string>

#include "base/fault.h"
#include "document/keys.h"
#include "document/workbook_records_doc.h"
#include "document/workbook_settings_doc.h"
#include "formats/locale.h"
#include "json/record_io.h"
#include "model/protection_hash.h"
#include "storage/pending_changes.h"

namespace storage {

void set_culture(StorageEngine& e, std::string_view culture) { e.locale = formats::locale_for_culture(culture); }

void apply_workbook_theme(StorageEngine& e, const model::ThemeData& theme) {
  {
    auto txn = document::transact_muted(*e.storage.doc, e.undo->mute);
    ZUV_ASSERT(txn.has_value(), "the theme could not open its transaction");
    document::write_theme_data_json(**txn, e.storage.workbook, theme);
    (*txn)->commit();
  }
  follow_workbook_theme(e);
}

void follow_workbook_theme(StorageEngine& e) {
  load_theme_colors(e);
  // Palette entries hold formats resolved with the old colours. A viewport
  // keeping its old count would get only entries past it while its cells
  // index the rebuilt palette from 0.
  e.palettes.clear();
  for (auto& [id, viewport] : e.viewports) viewport.palette_count = 0;
}

std::expected<model::ThemeData, values::ComputeError> get_workbook_theme(const StorageEngine& e) {
  auto text = document::stored_theme_text(e.storage.workbook);
  if (!text) return model::ThemeData{};
  auto theme = json::read_text<model::ThemeData>(*text);
  if (!theme) return std::unexpected(values::ComputeError::eval("failed to deserialize theme data: " + theme.error().text()));
  return std::move(*theme);
}

scheduler::RecalcOutcome load_engine_settings(StorageEngine& e) {
  load_locale_and_theme(e);
  const document::IterationSettings want = document::read_iteration_settings(e.storage.workbook);
  scheduler::Scheduler& s = *e.scheduler;
  const document::IterationSettings had{s.iterative, s.max_iterations, s.max_change};
  s.iterative = want.iterative;
  s.max_iterations = want.max_iterations;
  s.max_change = want.max_change;
  // The limits matter only while iterating.
  if (had.iterative == want.iterative && (!want.iterative || had == want)) return scheduler::RecalcResult{};
  return scheduler::recalc_full(s, *e.mirror);
}

SettingsReply write_settings(StorageEngine& e, const std::function<void(crdt::Txn&)>& write) {
  {
    auto txn = user_transaction(e);
    write(*txn);
    txn->commit();
  }
  auto recalc = load_engine_settings(e);
  if (!recalc) return std::unexpected(std::move(recalc.error()));
  MutationResult out;
  if (!recalc->changed_cells.empty()) set_pending_recalc(e, *recalc);
  out.recalc = std::move(*recalc);
  return out;
}

SettingsReply set_workbook_settings(StorageEngine& e, const model::WorkbookSettings& settings) {
  return write_settings(e, [&](crdt::Txn& txn) {
    document::write_workbook_settings(txn, e.storage.workbook, settings);
  });
}

SettingsReply set_workbook_setting(StorageEngine& e, std::string_view k, const json::Value& value) {
  if (k == document::key::kProtection || k == document::key::kNamedSlicerStyles)
    return std::unexpected(values::ComputeError::invalid_input(
        "the workbook setting \"" + std::string(k) + "\" is written only by its own methods"));
  return write_settings(e, [&](crdt::Txn& txn) {
    document::write_workbook_setting(txn, e.storage.workbook, k, value);
  });
}

model::CalculationSettings stored_calculation_settings(const StorageEngine& e) {
  if (auto stored = document::read_workbook_settings_map(e.storage.workbook).calculation_settings) return *stored;
  // Without a record, the iteration the engine follows (a snapshot's own
  // fields) stands in for the defaults, so a first single-field write keeps it.
  const document::IterationSettings it = document::read_iteration_settings(e.storage.workbook);
  model::CalculationSettings out;
  out.enable_iterative_calculation = it.iterative;
  out.max_iterations = it.max_iterations;
  out.max_change = it.max_change;
  return out;
}

SettingsReply set_calculation_settings(StorageEngine& e, const model::CalculationSettings& settings) {
  return write_settings(e, [&](crdt::Txn& txn) {
    document::workbook_settings_map(txn, e.storage.workbook)
        .set(txn, document::key::kCalculationSettings, document::calculation_settings_to_doc_any(settings));
  });
}

SettingsReply change_calculation_settings(StorageEngine& e,
                                          const std::function<void(model::CalculationSettings&)>& change) {
  model::CalculationSettings settings = stored_calculation_settings(e);
  change(settings);
  return set_calculation_settings(e, settings);
}

SettingsReply set_custom_setting(StorageEngine& e, std::string_view k, const std::optional<std::string>& value) {
  return write_settings(e, [&](crdt::Txn& txn) { document::write_custom_setting(txn, e.storage.workbook, k, value); });
}

SettingsReply protect_workbook(StorageEngine& e, const std::optional<std::string>& password_hash,
                               const model::WorkbookProtectionOptions& options) {
  model::WorkbookProtection p;
  p.lock_structure = options.structure;
  // An empty hash is no password: any unprotect succeeds.
  if (password_hash && !password_hash->empty()) p.workbook_hash_value = *password_hash;
  return write_settings(e, [&](crdt::Txn& txn) { document::write_workbook_protection(txn, e.storage.workbook, p, true); });
}

SettingsReply unprotect_workbook(StorageEngine& e, const std::optional<std::string>& password_hash) {
  MutationResult unchanged;
  if (!document::is_workbook_protected(e.storage.workbook)) {
    unchanged.data = json::Value::boolean(true);
    return unchanged;
  }
  const std::optional<std::string> stored = document::stored_workbook_hash(e.storage.workbook);
  const bool open = !stored || stored->empty() || model::protection_hash_opens(stored, password_hash);
  if (!open) {
    unchanged.data = json::Value::boolean(false);
    return unchanged;
  }
  auto reply = write_settings(e, [&](crdt::Txn& txn) {
    document::write_workbook_protection(txn, e.storage.workbook, model::WorkbookProtection{}, false);
  });
  if (reply) reply->data = json::Value::boolean(true);
  return reply;
}

bool workbook_operation_allowed(const StorageEngine& e) {
  return !document::is_workbook_protected(e.storage.workbook) || !document::workbook_structure_locked(e.storage.workbook);
}

MutationResult set_document_properties(StorageEngine& e, const model::DocumentProperties& properties) {
  auto txn = document::transact_muted(*e.storage.doc, e.undo->mute);
  ZUV_ASSERT(txn.has_value(), "an edit could not open its transaction");
  document::write_document_properties(**txn, e.storage.workbook, properties);
  (*txn)->commit();
  return MutationResult{};
}

}  // namespace storage
