// Searches and range queries.
#include <cstdint>
#include <expected>
#include <string>

#include "runtime/jobs/job_entry.h"
#include "storage/cell_queries.h"
#include "storage/data_extent.h"
#include "storage/range_grids.h"
#include "storage/range_queries.h"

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
