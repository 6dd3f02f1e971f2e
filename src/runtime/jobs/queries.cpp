// Searches and range queries.
#include <cstdint>
#include <expected>
#include <string>

#include "json/spec.h"
#include "model/position_records.h"
#include "model/search_options.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/arguments.h"
#include "runtime/jobs/search_arguments.h"
#include "storage/cell_search.h"
#include "storage/cell_queries.h"
#include "storage/data_extent.h"
#include "storage/range_grids.h"
#include "storage/range_queries.h"
#include "storage/sign_check.h"

namespace model {

// The readers of the method arguments, found by argument-dependent lookup.
std::expected<RegexSearchOptions, json::Error> read_argument_record(std::type_identity<RegexSearchOptions>,
                                                                    json::Cursor& c) {
  return json::read<RegexSearchOptions>(c);
}
std::expected<A1CellRef, json::Error> read_argument_record(std::type_identity<A1CellRef>, json::Cursor& c) {
  return json::read<A1CellRef>(c);
}
std::expected<A1RangeRef, json::Error> read_argument_record(std::type_identity<A1RangeRef>, json::Cursor& c) {
  return json::read<A1RangeRef>(c);
}
std::expected<SignCheckOptions, json::Error> read_argument_record(std::type_identity<SignCheckOptions>,
                                                                  json::Cursor& c) {
  return json::read<SignCheckOptions>(c);
}

}  // namespace model

namespace runtime {
namespace {

using values::ComputeError;

// Entries of the sheet's stored cells map.
std::uint64_t job_compute_get_cell_count(EngineState& state, base::SheetId sheet) {
  return storage::get_cell_count(state, sheet);
}

// Stored cells of a rectangle (corners in either order) or of a whole sheet.
std::string job_compute_get_cells_in_range(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                           std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  return storage::get_cells_in_range(state, sheet, {start_row, start_col, end_row, end_col});
}
std::expected<std::string, ComputeError> job_compute_get_cells_in_range_yrs(EngineState& state, base::SheetId sheet,
                                                                            std::uint32_t start_row,
                                                                            std::uint32_t start_col,
                                                                            std::uint32_t end_row,
                                                                            std::uint32_t end_col) {
  return storage::get_cells_in_range_yrs(state, sheet, {start_row, start_col, end_row, end_col});
}
std::string job_compute_get_all_cells_yrs(EngineState& state, base::SheetId sheet) {
  return storage::get_all_cells_yrs(state, sheet);
}

// The listed positions of a rectangle with the merges meeting it.
std::expected<std::string, ComputeError> job_compute_query_range(EngineState& state, base::SheetId sheet,
                                                                 std::uint32_t start_row, std::uint32_t start_col,
                                                                 std::uint32_t end_row, std::uint32_t end_col) {
  return storage::query_range(state, sheet, {start_row, start_col, end_row, end_col});
}
std::expected<std::string, ComputeError> job_compute_query_ranges(EngineState& state,
                                                                  storage::BatchRangeRequests requests) {
  return storage::query_ranges(state, requests);
}
std::expected<std::string, ComputeError> job_compute_get_range_with_identity(EngineState& state, base::SheetId sheet,
                                                                             std::uint32_t start_row,
                                                                             std::uint32_t start_col,
                                                                             std::uint32_t end_row,
                                                                             std::uint32_t end_col) {
  return storage::get_range_with_identity(state, sheet, {start_row, start_col, end_row, end_col});
}

// The data block around a cell, as a rectangle.
std::string job_compute_get_current_region(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                           std::uint32_t start_col) {
  return storage::current_region_json(state, sheet, start_row, start_col);
}

// Where the data lies: bounds, last lines, edge jumps, narrowed selections.
std::string job_compute_get_data_bounds(EngineState& state, base::SheetId sheet) {
  return storage::data_bounds_json(state, sheet);
}
std::string job_compute_find_last_row(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return storage::find_last_row(state, sheet, col);
}
std::string job_compute_find_last_column(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return storage::find_last_column(state, sheet, row);
}
std::string job_compute_find_data_edge(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                                       std::string direction) {
  return storage::find_data_edge(state, sheet, row, col, direction);
}
std::string job_compute_get_data_bounds_for_range(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                                  std::uint32_t start_col, std::uint32_t end_row,
                                                  std::uint32_t end_col, bool is_full_column, bool is_full_row) {
  return storage::data_bounds_for_range(state, sheet,
                                        {start_row, start_col, end_row, end_col, is_full_column, is_full_row});
}

// Searches: regular expressions, literal finds, finds by value and formula.
std::expected<std::string, ComputeError> job_compute_regex_search(EngineState& state, base::SheetId sheet,
                                                                  model::RegexSearchOptions options) {
  return storage::regex_search(state, sheet, options);
}
std::expected<std::string, ComputeError> job_compute_regex_search_all_sheets(EngineState& state,
                                                                             model::RegexSearchOptions options) {
  return storage::regex_search_all_sheets(state, options);
}
std::string job_compute_find_in_range(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                      std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                      model::FindInRangeOptions options) {
  return storage::find_in_range(state, sheet, {start_row, start_col, end_row, end_col}, options);
}
std::string job_compute_find_all_in_range(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                          std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                          model::FindInRangeOptions options) {
  return storage::find_all_in_range(state, sheet, {start_row, start_col, end_row, end_col}, options);
}
std::string job_compute_find_cells_by_value(EngineState& state, base::SheetId sheet, std::string value,
                                            OptionalU32Argument start_row, OptionalU32Argument start_col,
                                            OptionalU32Argument end_row, OptionalU32Argument end_col) {
  return storage::find_cells_by_value(state, sheet, value,
                                      {start_row.value, start_col.value, end_row.value, end_col.value});
}
std::string job_compute_find_cells_by_formula(EngineState& state, base::SheetId sheet, std::string pattern) {
  return storage::find_cells_by_formula(state, sheet, pattern);
}

std::string job_compute_sign_check(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                   std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                   model::SignCheckOptions options) {
  return json::to_json(storage::sign_check(state, sheet, {start_row, start_col, end_row, end_col}, options));
}
std::string job_compute_sign_check_a1(EngineState& state, base::SheetId sheet, OptionalTextArgument range_a1,
                                      model::SignCheckOptions options) {
  return json::to_json(storage::sign_check_a1(state, sheet, range_a1.text, options));
}

// Reference texts and records; "null" for a text that is no reference.
std::string job_compute_parse_cell_ref(EngineState&, std::string text) {
  auto cell = model::parse_a1_cell_ref(text);
  return cell ? json::to_json(*cell) : "null";
}
std::string job_compute_parse_range_ref(EngineState&, std::string text) {
  auto range = model::parse_range_a1(text);
  return range ? json::to_json(*range) : "null";
}
std::string job_compute_stringify_cell_ref(EngineState&, model::A1CellRef cell) {
  return json::to_json(model::a1_cell_text(cell));
}
std::string job_compute_stringify_range_ref(EngineState&, model::A1RangeRef range) {
  return json::to_json(model::a1_range_text(range));
}

// Status-bar figures of a selection.
std::string job_compute_get_selection_aggregates(EngineState& state, base::SheetId sheet,
                                                 storage::SelectionRanges ranges) {
  return storage::selection_aggregates(state, sheet, ranges);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/queries.def"
};

}  // namespace

const std::span<const JobEntry> queries_jobs{entries};

}  // namespace runtime
