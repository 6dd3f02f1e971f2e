// Rectangles answered row by row (values, display texts, value-type names,
// number-format categories), one entry per position, and the status-bar
// figures of a selection. Reads only.
//
//   auto types = storage::range_grid(engine, sheet, {0, 0, 9, 4}, storage::GridKind::ValueTypes);
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/id.h"
#include "json/cursor.h"
#include "json/error.h"
#include "storage/range_walk.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

enum class GridKind : std::uint8_t { Values, DisplayTexts, ValueTypes, FormatCategories };

// A JSON array of rows; refused past the listing cap before any work.
std::expected<std::string, values::ComputeError> range_grid(StorageEngine& engine, base::SheetId sheet,
                                                            const WalkRect& rect, GridKind kind);

// [start_row, start_col, end_row, end_col] each; corners are not swapped.
struct SelectionRanges {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> items;
};
std::expected<SelectionRanges, json::Error> read_argument_record(std::type_identity<SelectionRanges>, json::Cursor& c);

// {"sum","count","numericCount","average","min","max"} over the cells bound
// in the rectangles (a merge's covered positions skipped; a cell in two
// rectangles counted twice).
std::string selection_aggregates(StorageEngine& engine, base::SheetId sheet, const SelectionRanges& ranges);

}  // namespace storage
