#include "storage/workbook_settings.h"

#include <string>

#include "document/keys.h"
#include "document/workbook_settings_doc.h"
#include "storage/pending_changes.h"

namespace storage {

namespace {

constexpr std::string_view kNamedSlicerStyles = "namedSlicerStyles";

}  // namespace

scheduler::RecalcOutcome load_engine_settings(StorageEngine& e) {
  load_locale_and_theme(e);
  const document::IterationSettings want = document::read_iteration_settings(e.storage.workbook);
  scheduler::Scheduler& s = *e.scheduler;
  if (document::IterationSettings{s.iterative, s.max_iterations, s.max_change} == want) return scheduler::RecalcResult{};
  s.iterative = want.iterative;
  s.max_iterations = want.max_iterations;
  s.max_change = want.max_change;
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
  if (k == document::key::kProtection || k == kNamedSlicerStyles)
    return std::unexpected(values::ComputeError::invalid_input(
        "the workbook setting \"" + std::string(k) + "\" is written only by its own methods"));
  return write_settings(e, [&](crdt::Txn& txn) {
    document::write_workbook_setting(txn, e.storage.workbook, k, value);
  });
}

}  // namespace storage
