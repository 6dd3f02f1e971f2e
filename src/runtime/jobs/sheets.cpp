// Sheets, workbook settings and protection, page setup. The queries read the
// document only; an unknown sheet answers defaults, never an error.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "document/workbook_records_doc.h"
#include "document/workbook_settings_doc.h"
#include "json/record_io.h"
#include "json/writer.h"
#include "model/name_tables.h"
#include "model/print_records.h"
#include "model/query_results.h"
#include "model/settings_records.h"
#include "model/sheet_settings_records.h"
#include "model/snapshot.h"
#include "model/workbook_records.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/mutation_executor.h"
#include "storage/print_setup.h"
#include "storage/sheet_lifecycle.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_presentation.h"
#include "storage/sheet_view_settings.h"
#include "storage/workbook_settings.h"

namespace model {

// The reader of the method argument, found by argument-dependent lookup.
std::expected<WorkbookSettings, json::Error> read_argument_record(std::type_identity<WorkbookSettings>,
                                                                  json::Cursor& c) {
  return json::read<WorkbookSettings>(c);
}
std::expected<DocumentProperties, json::Error> read_argument_record(std::type_identity<DocumentProperties>,
                                                                    json::Cursor& c) {
  return json::read<DocumentProperties>(c);
}
std::expected<WorkbookProtectionOptions, json::Error> read_argument_record(
    std::type_identity<WorkbookProtectionOptions>, json::Cursor& c) {
  return json::read<WorkbookProtectionOptions>(c);
}
std::expected<WorkbookOperation, json::Error> read_argument_record(std::type_identity<WorkbookOperation>,
                                                                   json::Cursor& c) {
  return json::read<WorkbookOperation>(c);
}
std::expected<PrintTitles, json::Error> read_argument_record(std::type_identity<PrintTitles>, json::Cursor& c) {
  return json::read<PrintTitles>(c);
}
std::expected<PrintSettings, json::Error> read_argument_record(std::type_identity<PrintSettings>, json::Cursor& c) {
  return json::read<PrintSettings>(c);
}
std::expected<HeaderFooterImageInfo, json::Error> read_argument_record(std::type_identity<HeaderFooterImageInfo>,
                                                                       json::Cursor& c) {
  return json::read<HeaderFooterImageInfo>(c);
}
std::expected<HeaderFooterImagePosition, json::Error> read_argument_record(
    std::type_identity<HeaderFooterImagePosition>, json::Cursor& c) {
  return json::read<HeaderFooterImagePosition>(c);
}

}  // namespace model

namespace model {

// The readers of the method arguments, found by argument-dependent lookup.
std::expected<SheetSnapshot, json::Error> read_argument_record(std::type_identity<SheetSnapshot>, json::Cursor& c) {
  return json::read<SheetSnapshot>(c);
}

}  // namespace model

namespace runtime {

// A split view given as JSON: the record, or null for none.
struct SplitArgument {
  std::optional<model::SplitViewConfig> split;
};
std::expected<SplitArgument, json::Error> read_argument_record(std::type_identity<SplitArgument>, json::Cursor& c) {
  auto kind = c.peek();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == json::Kind::Null) {
    if (auto r = c.read_null(); !r) return std::unexpected(std::move(r.error()));
    return SplitArgument{};
  }
  auto split = json::read<model::SplitViewConfig>(c);
  if (!split) return std::unexpected(std::move(split.error()));
  return SplitArgument{std::move(*split)};
}

// A print area, or null to clear it.
struct PrintAreaArgument {
  std::optional<model::PrintRange> area;
};
std::expected<PrintAreaArgument, json::Error> read_argument_record(std::type_identity<PrintAreaArgument>,
                                                                   json::Cursor& c) {
  auto area = json::read<std::optional<model::PrintRange>>(c);
  if (!area) return std::unexpected(std::move(area.error()));
  return PrintAreaArgument{std::move(*area)};
}

namespace {

using TextReply = std::expected<std::string, values::ComputeError>;

// A workbook without a readable "sheetOrder" list has no sheets in order.
std::vector<base::SheetId> sheet_order(const EngineState& state) {
  return storage::read_sheet_order(state.storage).value_or(std::vector<base::SheetId>{});
}

std::string ids_json(const std::vector<base::SheetId>& ids) {
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (base::SheetId id : ids) texts.push_back(base::id_hex(id));
  return json::to_json(texts);
}

// The sheets of the order that have "meta" and whose hidden state is `hidden`.
std::vector<base::SheetId> sheets_by_visibility(const EngineState& state, bool hidden) {
  std::vector<base::SheetId> out;
  for (base::SheetId id : sheet_order(state))
    if (storage::read_sheet_hidden(state.storage, id) == hidden) out.push_back(id);
  return out;
}

std::string job_compute_get_all_sheet_ids(EngineState& state) { return ids_json(sheet_order(state)); }
std::string job_compute_get_sheet_order(EngineState& state) { return ids_json(sheet_order(state)); }

std::string job_compute_get_first_sheet_id(EngineState& state) {
  auto first = storage::read_first_sheet_id(state.storage);
  return optional_text_json(first ? std::optional(base::id_hex(*first)) : std::nullopt);
}

std::string job_compute_get_sheet_index(EngineState& state, base::SheetId sheet) {
  const auto order = sheet_order(state);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == sheet) return std::to_string(i);
  return "null";
}

std::string job_compute_get_visible_sheet_ids(EngineState& state) { return ids_json(sheets_by_visibility(state, false)); }
std::string job_compute_get_hidden_sheet_ids(EngineState& state) { return ids_json(sheets_by_visibility(state, true)); }
std::uint32_t job_compute_count_visible_sheets(EngineState& state) {
  return static_cast<std::uint32_t>(sheets_by_visibility(state, false).size());
}

std::string job_compute_get_sheet_name(EngineState& state, base::SheetId sheet) {
  return optional_text_json(storage::read_sheet_name(state.storage, sheet));
}
bool job_compute_is_sheet_hidden(EngineState& state, base::SheetId sheet) {
  return storage::read_sheet_hidden(state.storage, sheet).value_or(false);
}

std::string job_compute_get_sheet_meta(EngineState& state, base::SheetId sheet) {
  auto meta = storage::read_sheet_meta(state.storage, sheet);
  return meta ? json::to_json(*meta) : "null";
}
std::string job_compute_get_tab_color_query(EngineState& state, base::SheetId sheet) {
  auto meta = storage::read_sheet_meta(state.storage, sheet);
  return optional_text_json(meta ? meta->tab_color : std::nullopt);
}
std::string job_compute_get_frozen_panes_query(EngineState& state, base::SheetId sheet) {
  auto [rows, cols] = storage::read_frozen_panes(state.storage, sheet);
  return json::to_json(model::FrozenPanes{rows, cols});
}
std::string job_compute_get_scroll_position_query(EngineState& state, base::SheetId sheet) {
  auto [top, left] = storage::read_scroll_position(state.storage, sheet);
  return json::to_json(model::ScrollPosition{top, left});
}
std::string job_compute_get_view_options_query(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::read_view_options(state.storage, sheet));
}

bool job_compute_is_sheet_protected(EngineState& state, base::SheetId sheet) {
  return storage::read_sheet_is_protected(state.storage, sheet);
}
std::string job_compute_get_sheet_protection_config(EngineState& state, base::SheetId sheet) {
  model::SheetSettings s = storage::read_sheet_view_options(state.storage, sheet);
  return json::to_json(model::SheetProtectionConfig{s.is_protected, std::move(s.protection_password_hash)});
}
bool job_compute_has_sheet_protection_password(EngineState& state, base::SheetId sheet) {
  auto hash = storage::read_sheet_view_options(state.storage, sheet).protection_password_hash;
  return hash && !hash->empty();
}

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

std::expected<std::string, ComputeError> job_compute_reorder_sheets(EngineState& state, TextListArgument new_order) {
  return mutation_text_reply(storage::reorder_sheets(state, new_order.items));
}

std::expected<std::string, ComputeError> job_compute_add_compute_sheet(EngineState& state,
                                                                       model::SheetSnapshot snapshot) {
  return mutation_text_reply(storage::add_compute_sheet_from_snapshot(state, std::move(snapshot)));
}

std::expected<std::string, ComputeError> job_compute_remove_compute_sheet(EngineState& state, base::SheetId sheet) {
  return mutation_text_reply(storage::remove_compute_sheet_and_recalc(state, sheet));
}

std::string job_compute_get_workbook_settings(EngineState& state) {
  return json::to_json(document::read_workbook_settings_map(state.storage.workbook));
}
TextReply job_compute_set_workbook_settings(EngineState& state, model::WorkbookSettings settings) {
  return mutation_text_reply(storage::set_workbook_settings(state, settings));
}
TextReply job_compute_reset_workbook_settings(EngineState& state) {
  return mutation_text_reply(storage::set_workbook_settings(state, model::WorkbookSettings{}));
}
std::string job_compute_get_workbook_setting(EngineState& state, std::string key) {
  auto value = document::read_workbook_setting(state.storage.workbook, key);
  return value ? json::to_text(*value) : "null";
}
TextReply job_compute_set_workbook_setting(EngineState& state, std::string key, JsonValueArgument value) {
  return mutation_text_reply(storage::set_workbook_setting(state, key, value.value));
}

std::string job_compute_get_document_properties(EngineState& state) {
  return json::to_json(document::read_workbook_document_properties(state.storage.workbook));
}
std::string job_compute_set_document_properties(EngineState& state, model::DocumentProperties props) {
  return storage::set_document_properties(state, props).serialize();
}

std::string job_compute_get_custom_setting(EngineState& state, std::string key) {
  return optional_text_json(document::read_custom_setting(state.storage.workbook, key));
}
TextReply job_compute_set_custom_setting(EngineState& state, std::string key, OptionalTextArgument value) {
  return mutation_text_reply(storage::set_custom_setting(state, key, value.text));
}
std::string job_compute_list_custom_settings(EngineState& state) {
  return json::to_json(document::list_custom_settings(state.storage.workbook));
}

// Protection hashes are the host's texts: stored and compared, never logged.
TextReply job_compute_protect_workbook(EngineState& state, OptionalTextArgument password_hash,
                                       model::WorkbookProtectionOptions options) {
  return mutation_text_reply(storage::protect_workbook(state, password_hash.text, options));
}
TextReply job_compute_unprotect_workbook(EngineState& state, OptionalTextArgument password_hash) {
  return mutation_text_reply(storage::unprotect_workbook(state, password_hash.text));
}
bool job_compute_is_workbook_protected(EngineState& state) {
  return document::is_workbook_protected(state.storage.workbook);
}
std::string job_compute_get_workbook_protection_options(EngineState& state) {
  return json::to_json(model::WorkbookProtectionOptions{document::workbook_structure_locked(state.storage.workbook)});
}
bool job_compute_has_workbook_protection_password(EngineState& state) {
  auto hash = document::stored_workbook_hash(state.storage.workbook);
  return hash && !hash->empty();
}
// Every operation is a structure change: the name does not change the answer.
bool job_compute_is_workbook_operation_allowed(EngineState& state, model::WorkbookOperation) {
  return storage::workbook_operation_allowed(state);
}

std::expected<std::string, ComputeError> job_compute_set_sheet_hidden(EngineState& state, base::SheetId sheet,
                                                                      bool hidden) {
  return mutation_text_reply(storage::set_sheet_hidden(state, sheet, hidden));
}
std::expected<std::string, ComputeError> job_compute_set_sheet_visibility(EngineState& state, base::SheetId sheet,
                                                                          std::string visibility) {
  return mutation_text_reply(storage::set_sheet_visibility(state, sheet, visibility));
}
std::string job_compute_get_sheet_visibility(EngineState& state, base::SheetId sheet) {
  return storage::sheet_visibility(state.storage, sheet);
}
std::expected<std::string, ComputeError> job_compute_set_tab_color(EngineState& state, base::SheetId sheet,
                                                                   OptionalTextArgument color) {
  return mutation_text_reply(storage::set_tab_color(state, sheet, color.text));
}
std::string job_compute_get_sheet_settings(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::read_sheet_view_options(state.storage, sheet));
}
std::expected<std::string, ComputeError> job_compute_set_sheet_setting(EngineState& state, base::SheetId sheet,
                                                                       std::string key, std::string value) {
  return mutation_text_reply(storage::set_sheet_setting(state, sheet, key, value));
}
std::expected<std::string, ComputeError> job_compute_protect_sheet(EngineState& state, base::SheetId sheet,
                                                                   OptionalTextArgument password_hash) {
  return mutation_text_reply(storage::protect_sheet(state, sheet, password_hash.text));
}
std::expected<std::string, ComputeError> job_compute_unprotect_sheet(EngineState& state, base::SheetId sheet,
                                                                     OptionalTextArgument password_hash) {
  return mutation_text_reply(storage::unprotect_sheet(state, sheet, password_hash.text));
}

std::expected<std::string, ComputeError> job_compute_set_frozen_panes(EngineState& state, base::SheetId sheet,
                                                                      std::uint32_t rows, std::uint32_t cols) {
  return mutation_text_reply(storage::set_frozen_panes(state, sheet, rows, cols));
}
std::expected<std::string, ComputeError> job_compute_set_view_option(EngineState& state, base::SheetId sheet,
                                                                     std::string key, bool value) {
  return mutation_text_reply(storage::set_view_option(state, sheet, key, value));
}
std::expected<std::string, ComputeError> job_compute_set_scroll_position(EngineState& state, base::SheetId sheet,
                                                                         std::uint32_t top_row, std::uint32_t left_col) {
  return mutation_text_reply(storage::set_scroll_position(state, sheet, top_row, left_col));
}
std::string job_compute_get_split_config(EngineState& state, base::SheetId sheet) {
  auto split = storage::read_split_config(state.storage, sheet);
  return split ? json::to_json(*split) : "null";
}
std::expected<std::string, ComputeError> job_compute_set_split_config(EngineState& state, base::SheetId sheet,
                                                                      SplitArgument config) {
  return mutation_text_reply(storage::set_split_view(state, sheet, config.split));
}

std::string job_compute_get_print_area(EngineState& state, base::SheetId sheet) {
  auto area = storage::read_print_area(state.storage, sheet);
  return area ? json::to_json(*area) : "null";
}
TextReply job_compute_set_print_area(EngineState& state, base::SheetId sheet, PrintAreaArgument area) {
  return mutation_text_reply(storage::set_print_area(state, sheet, area.area));
}
std::string job_compute_get_print_titles(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::read_print_titles(state.storage, sheet));
}
TextReply job_compute_set_print_titles(EngineState& state, base::SheetId sheet, model::PrintTitles titles) {
  return mutation_text_reply(storage::set_print_titles(state, sheet, titles));
}
std::string job_compute_get_print_settings(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::read_print_settings(state.storage, sheet));
}
TextReply job_compute_set_print_settings(EngineState& state, base::SheetId sheet, model::PrintSettings settings) {
  return mutation_text_reply(storage::set_print_settings(state, sheet, settings));
}

std::string job_compute_get_page_breaks(EngineState& state, base::SheetId sheet) {
  const storage::PageBreaks breaks = storage::read_page_breaks(state.storage, sheet);
  return "{\"rowBreaks\":" + json::to_json(breaks.rows) + ",\"colBreaks\":" + json::to_json(breaks.cols) + "}";
}
TextReply job_compute_add_horizontal_page_break(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return mutation_text_reply(storage::add_page_break(state, sheet, true, row));
}
TextReply job_compute_remove_horizontal_page_break(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return mutation_text_reply(storage::remove_page_break(state, sheet, true, row));
}
TextReply job_compute_add_vertical_page_break(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return mutation_text_reply(storage::add_page_break(state, sheet, false, col));
}
TextReply job_compute_remove_vertical_page_break(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return mutation_text_reply(storage::remove_page_break(state, sheet, false, col));
}
TextReply job_compute_clear_all_page_breaks(EngineState& state, base::SheetId sheet) {
  return mutation_text_reply(storage::clear_page_breaks(state, sheet));
}
std::string job_compute_get_hf_images(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::read_hf_images(state.storage, sheet));
}
TextReply job_compute_set_hf_image(EngineState& state, base::SheetId sheet, model::HeaderFooterImageInfo info) {
  return mutation_text_reply(storage::set_hf_image(state, sheet, info));
}
TextReply job_compute_remove_hf_image(EngineState& state, base::SheetId sheet,
                                      model::HeaderFooterImagePosition position) {
  return mutation_text_reply(storage::remove_hf_image(state, sheet, position));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/sheets.def"
};

}  // namespace

const std::span<const JobEntry> sheets_jobs{entries};

}  // namespace runtime
