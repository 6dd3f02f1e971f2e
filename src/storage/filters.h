// A sheet's filters as edits and evaluations of the engine: creation with
// its corner cells bound, criteria and sort-state edits (record only, no
// visibility), applying a filter to the rows, the listings, and the store's
// part in a sheet copy.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "json/value.h"
#include "model/filter_records.h"
#include "storage/mutation_result.h"
#include "storage/sheet_copy_step.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

// Every filter of `source` again on `target`: a fresh id from the identity
// allocator, corner cells, column keys and the sort column mapped to the copy's.
void copy_sheet_filters(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                        const CopiedCellIds& copied_cells);

// The id text of the cell bound at (the filter's header row, header_col);
// none when the filter, its header start cell or that cell is unknown.
std::optional<std::string> filter_header_cell_id(const StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view filter_id, std::uint32_t header_col);

// A new filter without criteria over the config's rectangle; its corner cells
// get identities from the one binder when they have none. The record is the
// result's data.
std::expected<MutationResult, values::ComputeError> create_filter(StorageEngine& engine, base::SheetId sheet,
                                                                  const json::Value& config);

// The edits: one "user" transaction each; an unknown filter changes nothing.
// A sheet the workbook lacks is SheetNotFound.
std::expected<MutationResult, values::ComputeError> delete_filter(StorageEngine& engine, base::SheetId sheet,
                                                                  std::string_view filter_id);
std::expected<MutationResult, values::ComputeError> clear_all_filters(StorageEngine& engine, base::SheetId sheet);
std::expected<MutationResult, values::ComputeError> set_column_filter(StorageEngine& engine, base::SheetId sheet,
                                                                      std::string_view filter_id,
                                                                      std::uint32_t header_col,
                                                                      model::ColumnFilter criteria);
std::expected<MutationResult, values::ComputeError> clear_column_filter(StorageEngine& engine, base::SheetId sheet,
                                                                        std::string_view filter_id,
                                                                        std::uint32_t header_col);
std::expected<MutationResult, values::ComputeError> clear_all_column_filters(StorageEngine& engine,
                                                                             base::SheetId sheet,
                                                                             std::string_view filter_id);
std::expected<MutationResult, values::ComputeError> set_filter_sort_state(
    StorageEngine& engine, base::SheetId sheet, std::string_view filter_id,
    std::optional<model::FilterSortState> state);

struct FilterRowState {
  std::uint32_t row = 0;
  bool visible = false;
};
// One state per data row (below the header row through the data end cell's
// row) from the criteria whose key cells resolve; empty when none does.
std::vector<FilterRowState> evaluate_filter_rows(const StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view filter_id);
// Hides the data rows that fail and shows those that pass (document, layout
// and mirror together; rows already so are not written), then recalculates.
std::expected<MutationResult, values::ComputeError> apply_filter(StorageEngine& engine, base::SheetId sheet,
                                                                 std::string_view filter_id);

// Listings and counts; none of them fails (an unknown sheet or filter gives
// an empty answer).
// Every filter of the sheet with the corner cells' current positions.
std::vector<model::StoredFilter> filters_in_sheet(const StorageEngine& engine, base::SheetId sheet);
// The distinct values of the column's data rows: the empty value first,
// then numbers by value, then the rest by display text (bytes); each value
// once, numbers by their exact float, texts with their case, errors by kind.
std::vector<values::CellValue> unique_column_values(const StorageEngine& engine, base::SheetId sheet,
                                                    std::string_view filter_id, std::uint32_t header_col);
struct FilteredRecordCount {
  std::uint64_t visible = 0;
  std::uint64_t total = 0;
};
// The rows the filter would show now; none when it evaluates no row.
std::optional<FilteredRecordCount> filtered_record_count(const StorageEngine& engine, base::SheetId sheet,
                                                         std::string_view filter_id);

}  // namespace storage
