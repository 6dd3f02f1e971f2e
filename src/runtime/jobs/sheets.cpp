// Sheets, workbook settings and protection, page setup.
#include <expected>
#include <string>
#include <type_traits>
#include <vector>

#include "json/record_io.h"
#include "json/writer.h"
#include "model/snapshot.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/mutation_executor.h"
#include "storage/sheet_lifecycle.h"

namespace model {

// The readers of the method arguments, found by argument-dependent lookup.
std::expected<SheetSnapshot, json::Error> read_argument_record(std::type_identity<SheetSnapshot>, json::Cursor& c) {
  return json::read<SheetSnapshot>(c);
}

}  // namespace model

namespace runtime {

// The ids of a new tab order, each as UUID text.
struct SheetIdTexts {
  std::vector<std::string> items;
};
std::expected<SheetIdTexts, json::Error> read_argument_record(std::type_identity<SheetIdTexts>, json::Cursor& c) {
  auto items = json::read<std::vector<std::string>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return SheetIdTexts{std::move(*items)};
}

namespace {

using values::ComputeError;

// ["<id>",{report}]: the new sheet's id, then the report.
std::expected<std::string, ComputeError> new_sheet_reply(storage::MutationOutput out, std::string_view kind) {
  if (auto* failed = std::get_if<storage::MutationFailed>(&out)) return std::unexpected(std::move(failed->error));
  auto* made = std::get_if<storage::MutationWithId>(&out);
  if (made == nullptr) return std::unexpected(ComputeError::eval("Unexpected output from " + std::string(kind)));
  std::string text = "[";
  json::append_escaped(text, made->id);
  text += ',';
  text += made->result.serialize();
  text += ']';
  return text;
}

std::expected<std::string, ComputeError> job_compute_create_sheet(EngineState& state, std::string name) {
  return new_sheet_reply(storage::execute_mutation(state, storage::CreateSheet{std::move(name)}), "CreateSheet");
}

std::expected<std::string, ComputeError> job_compute_copy_sheet(EngineState& state, base::SheetId sheet,
                                                                std::string new_name) {
  return new_sheet_reply(storage::execute_mutation(state, storage::CopySheet{sheet, std::move(new_name)}), "CopySheet");
}

std::expected<std::string, ComputeError> job_compute_rename_compute_sheet(EngineState& state, base::SheetId sheet,
                                                                          std::string name) {
  return mutation_text_reply(
      storage::names_result(storage::execute_mutation(state, storage::RenameSheet{sheet, std::move(name)})));
}

std::expected<std::string, ComputeError> job_compute_delete_sheet(EngineState& state, base::SheetId sheet) {
  return mutation_text_reply(storage::plain_result(storage::execute_mutation(state, storage::DeleteSheet{sheet})));
}

std::expected<std::string, ComputeError> job_compute_move_sheet(EngineState& state, base::SheetId sheet,
                                                                std::uint32_t new_index) {
  return mutation_text_reply(storage::move_sheet(state, sheet, new_index));
}

std::expected<std::string, ComputeError> job_compute_reorder_sheets(EngineState& state, SheetIdTexts new_order) {
  return mutation_text_reply(storage::reorder_sheets(state, new_order.items));
}

std::expected<std::string, ComputeError> job_compute_add_compute_sheet(EngineState& state,
                                                                       model::SheetSnapshot snapshot) {
  return mutation_text_reply(storage::add_compute_sheet_from_snapshot(state, std::move(snapshot)));
}

std::expected<std::string, ComputeError> job_compute_remove_compute_sheet(EngineState& state, base::SheetId sheet) {
  return mutation_text_reply(storage::remove_compute_sheet_and_recalc(state, sheet));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/sheets.def"
};

}  // namespace

const std::span<const JobEntry> sheets_jobs{entries};

}  // namespace runtime
