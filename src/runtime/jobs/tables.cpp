// Tables and table styles.
#include <cstdint>
#include <string>

#include "document/keys.h"
#include "json/record_io.h"
#include "model/cell_format.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/slicer_styles.h"
#include "model/table_info.h"
#include "model/custom_table_style.h"
#include "storage/table_format.h"
#include "storage/table_listings.h"
#include "storage/tables.h"

namespace model {

// The reader of the method argument, found by argument-dependent lookup.
std::expected<CustomTableStyleConfig, json::Error> read_argument_record(std::type_identity<CustomTableStyleConfig>,
                                                                        json::Cursor& c) {
  return json::read<CustomTableStyleConfig>(c);
}

}  // namespace model

namespace runtime {
namespace {

// The layer the cell's table style gives it, or null outside every table.
std::string job_compute_resolve_table_format_at_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                     std::uint32_t col) {
  auto format = storage::resolve_table_format_at_cell(state, sheet, row, col);
  return format ? json::to_json(*format) : "null";
}

// The workbook's default table style, a text or null.
std::expected<std::string, values::ComputeError> job_compute_set_default_table_style_id(EngineState& state,
                                                                                       OptionalTextArgument style_id) {
  return mutation_text_reply(storage::set_default_style(state, document::key::kDefaultTableStyleId, style_id.text));
}
std::string job_compute_get_default_table_style_id(EngineState& state) {
  return optional_text_json(storage::get_default_style(state, document::key::kDefaultTableStyleId));
}

using values::ComputeError;

template <class T>
std::string json_or_null(const std::optional<T>& v) {
  return v ? json::to_json(*v) : "null";
}

std::string job_compute_get_all_tables_workbook(EngineState& state) {
  return json::to_json(storage::all_tables_in_workbook(state));
}

std::string job_compute_get_all_tables_in_sheet(EngineState& state, base::SheetId sheet) {
  return json::to_json(storage::table_infos_in_sheet(state, sheet));
}

std::string job_compute_get_table_at_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                          std::uint32_t col) {
  return json_or_null(storage::table_at_cell(state, sheet, row, col));
}

std::string job_compute_get_table_by_name(EngineState& state, std::string name) {
  return json_or_null(storage::table_by_name(state, name));
}

std::string job_compute_get_table_hit_region(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                             std::uint32_t col) {
  return json_or_null(storage::table_hit_region(state, sheet, row, col));
}

std::expected<std::string, ComputeError> job_compute_create_table(EngineState& state, base::SheetId sheet,
                                                                  std::string name, std::uint32_t start_row,
                                                                  std::uint32_t start_col, std::uint32_t end_row,
                                                                  std::uint32_t end_col, TextListArgument columns,
                                                                  bool has_headers) {
  return mutation_text_reply(storage::create_table(
      state, {sheet, std::move(name), start_row, start_col, end_row, end_col, std::move(columns.items), has_headers}));
}

std::expected<std::string, ComputeError> job_compute_delete_table(EngineState& state, std::string name) {
  return mutation_text_reply(storage::delete_table(state, name));
}

std::expected<std::string, ComputeError> job_compute_convert_table_to_range(EngineState& state, std::string name) {
  return mutation_text_reply(storage::convert_table_to_range(state, name));
}

std::expected<std::string, ComputeError> job_compute_rename_table(EngineState& state, std::string old_name,
                                                                  std::string new_name) {
  return mutation_text_reply(storage::rename_table(state, old_name, new_name));
}

std::expected<std::string, ComputeError> job_compute_resize_table(EngineState& state, std::string name,
                                                                  std::uint32_t start_row, std::uint32_t start_col,
                                                                  std::uint32_t end_row, std::uint32_t end_col) {
  return mutation_text_reply(storage::resize_table(state, name, start_row, start_col, end_row, end_col));
}

// ---- Columns, data rows, options and style ----

std::expected<std::string, ComputeError> job_compute_add_table_column(EngineState& state, std::string name,
                                                                      std::string column_name, std::uint32_t position) {
  return mutation_text_reply(storage::add_table_column(state, name, std::move(column_name), position));
}

std::expected<std::string, ComputeError> job_compute_remove_table_column(EngineState& state, std::string name,
                                                                         std::uint32_t column_index) {
  return mutation_text_reply(storage::remove_table_column(state, name, column_index));
}

std::expected<std::string, ComputeError> job_compute_rename_table_column(EngineState& state, std::string name,
                                                                         std::uint32_t column_index,
                                                                         std::string new_column_name) {
  return mutation_text_reply(storage::rename_table_column(state, name, column_index, new_column_name));
}

std::expected<std::string, ComputeError> job_compute_add_table_data_row(EngineState& state, std::string name,
                                                                        OptionalU32Argument relative_row) {
  return mutation_text_reply(storage::add_table_data_row(state, name, relative_row.value));
}

std::expected<std::string, ComputeError> job_compute_remove_table_data_row(EngineState& state, std::string name,
                                                                           std::uint32_t relative_row) {
  return mutation_text_reply(storage::remove_table_data_row(state, name, relative_row));
}

std::expected<std::string, ComputeError> job_compute_toggle_header_row(EngineState& state, std::string name) {
  return mutation_text_reply(storage::toggle_header_row(state, name));
}

std::expected<std::string, ComputeError> job_compute_toggle_totals_row(EngineState& state, std::string name) {
  return mutation_text_reply(storage::toggle_totals_row(state, name));
}

// The table area's patches beside the empty report.
std::expected<BytesAndText, ComputeError> look_reply(std::expected<std::vector<std::uint8_t>, ComputeError> patches) {
  if (!patches) return std::unexpected(std::move(patches.error()));
  return BytesAndText{std::move(*patches), storage::MutationResult{}.serialize()};
}

std::expected<BytesAndText, ComputeError> job_compute_toggle_banded_rows(EngineState& state, std::string name) {
  return look_reply(storage::toggle_table_flag(state, name, &mirror::TableRecord::banded_rows));
}

std::expected<BytesAndText, ComputeError> job_compute_toggle_banded_cols(EngineState& state, std::string name) {
  return look_reply(storage::toggle_table_flag(state, name, &mirror::TableRecord::banded_columns));
}

std::expected<BytesAndText, ComputeError> job_compute_set_table_bool_option(EngineState& state, std::string name,
                                                                            std::string option, bool value) {
  return look_reply(storage::set_table_flag(state, name, option, value));
}

std::expected<BytesAndText, ComputeError> job_compute_set_table_style(EngineState& state, std::string name,
                                                                      std::string style_name) {
  return look_reply(storage::set_table_style(state, name, std::move(style_name)));
}

// ---- Calculated columns ----

std::expected<BytesAndText, ComputeError> job_compute_set_calculated_column_formula(EngineState& state,
                                                                                    std::string name,
                                                                                    std::uint32_t column_index,
                                                                                    std::string formula) {
  return mutation_pair_reply(state, storage::set_calculated_column_formula(state, name, column_index, formula));
}

std::expected<BytesAndText, ComputeError> job_compute_apply_calculated_formulas_to_row(
    EngineState& state, std::string name, std::uint32_t row, storage::ColumnFormulaList formulas) {
  return mutation_pair_reply(state, storage::apply_calculated_formulas_to_row(state, name, row, formulas));
}

// The three below only check that the table exists (its name exactly).
std::expected<std::string, ComputeError> empty_if_table(EngineState& state, const std::string& name) {
  auto found = storage::find_table_exactly(state, name);
  if (!found) return std::unexpected(std::move(found.error()));
  return storage::MutationResult{}.serialize();
}

std::expected<std::string, ComputeError> job_compute_add_calculated_column(EngineState& state, std::string name,
                                                                           std::string, std::string) {
  return empty_if_table(state, name);
}

std::expected<std::string, ComputeError> job_compute_update_calculated_column(EngineState& state, std::string name,
                                                                              std::uint32_t, std::string) {
  return empty_if_table(state, name);
}

std::expected<std::string, ComputeError> job_compute_remove_calculated_column(EngineState& state, std::string name,
                                                                              std::uint32_t) {
  return empty_if_table(state, name);
}

// ---- Automatic expansion: detection never proposes growth ----

std::expected<std::string, ComputeError> job_compute_detect_auto_expansion(EngineState& state, base::SheetId sheet,
                                                                           std::string name) {
  auto found = storage::find_table_in_sheet(state, sheet, name);
  if (!found) return std::unexpected(std::move(found.error()));
  const mirror::TableArea& a = (*found)->range;
  return "{\"shouldExpand\":false,\"newEndRow\":" + std::to_string(a.last_row) +
         ",\"newEndCol\":" + std::to_string(a.last_col) + "}";
}

std::expected<std::string, ComputeError> job_compute_apply_auto_expansion(EngineState& state, base::SheetId sheet,
                                                                          std::string name) {
  auto found = storage::find_table_in_sheet(state, sheet, name);
  if (!found) return std::unexpected(std::move(found.error()));
  return storage::MutationResult{}.serialize();
}

// ---- Custom table styles, kept in engine memory only ----

std::string job_compute_create_custom_table_style(EngineState& state, model::CustomTableStyleConfig style) {
  std::string name = style.name;
  storage::put_custom_table_style(state.custom_table_styles, std::move(style));
  storage::MutationResult out;
  out.table_changes.push_back({name, "", storage::ChangeKind::Set});
  out.data = json::Value::string(name);
  return out.serialize();
}

std::string job_compute_update_custom_table_style(EngineState& state, std::string key,
                                                  model::CustomTableStyleConfig style) {
  state.custom_table_styles.insert_or_assign(std::move(key), std::move(style));
  return storage::MutationResult{}.serialize();
}

std::string job_compute_delete_custom_table_style(EngineState& state, std::string key) {
  state.custom_table_styles.erase(key);
  return storage::MutationResult{}.serialize();
}

std::string job_compute_get_all_custom_table_styles(EngineState& state) {
  return json::to_json(storage::list_custom_table_styles(state.custom_table_styles));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/tables.def"
};

}  // namespace

const std::span<const JobEntry> tables_jobs{entries};

}  // namespace runtime
