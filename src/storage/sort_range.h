// Sorting the data rows of a rectangle by key columns. Cells move with their
// identities (storage/row_moves.h); blanks come first in both directions.
//
//   storage::SortOptions opts{{{0, storage::SortDirection::Asc, storage::SortBy::Value, false}}, true};
//   auto sorted = storage::sort_sheet_range(engine, sheet, {0, 0, 99, 3}, opts);
#pragma once
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/data_tool_requests.h"
#include "scheduler/recalc_result.h"
#include "storage/cell_batch.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace storage {

using SortBy = model::SortBy;
using SortDirection = model::SortDirection;

// The host's sort request as it reads: a criterion's column is a sheet
// column, inside the range or not; every kind of key compares values.
using SortCriterion = model::BridgeSortCriterion;
using SortOptions = model::BridgeSortOptions;

struct SortKey {
  std::uint32_t column = 0;
  SortDirection direction = SortDirection::Asc;
  bool case_sensitive = false;
};
// Key values as compared: texts of case-blind keys are lower-cased already.
struct SortRow {
  std::vector<values::CellValue> keys;
  std::uint32_t row = 0;
};

// Maximal runs of ASCII digits and of other characters, in order.
std::vector<std::string_view> split_digit_runs(std::string_view text);
// Negative, zero or positive as a sorts before, with or after b.
int compare_sort_rows(const std::vector<SortKey>& keys, const SortRow& a, const SortRow& b);

struct SortOutcome {
  scheduler::RecalcResult recalc;
  std::uint32_t rows_moved = 0;
};
// The rectangle is checked by the caller. Rows past the sheet's row order
// hold no cells and take no part.
std::expected<SortOutcome, values::ComputeError> sort_sheet_range(StorageEngine& engine, base::SheetId sheet,
                                                                  const CellRect& rect, const SortOptions& options);

}  // namespace storage
