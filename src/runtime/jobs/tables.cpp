// Tables and table styles.
#include <cstdint>
#include <string>

#include "json/record_io.h"
#include "model/cell_format.h"
#include "model/table_info.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/table_format.h"
#include "storage/tables.h"

namespace runtime {
namespace {

// The layer the cell's table style gives it, or null outside every table.
std::string job_compute_resolve_table_format_at_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                     std::uint32_t col) {
  auto format = storage::resolve_table_format_at_cell(state, sheet, row, col);
  return format ? json::to_json(*format) : "null";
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

constexpr JobEntry entries[] = {
#include "runtime/jobs/tables.def"
};

}  // namespace

const std::span<const JobEntry> tables_jobs{entries};

}  // namespace runtime
