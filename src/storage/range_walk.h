// The walk of a rectangle for the range queries: every position that shows
// something (a bound cell with content or formatting, a merge's covered
// position showing its anchor, a spilled element, a position of a formatted
// row or column), with its value, formula, effective format and display
// text, row by row. It visits only what the sheet holds inside the
// rectangle, never every position of a large one. Reads only.
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "model/cell_format.h"
#include "storage/merges.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace storage {

// Inclusive on both axes; an axis whose start lies after its end is empty.
struct WalkRect {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  bool empty() const { return start_row > end_row || start_col > end_col; }
};

struct WalkedCell {
  std::uint32_t row = 0, col = 0;
  // The cell read: the position's own, or its merge anchor's; for a spilled
  // element without a cell, the spill's source.
  std::optional<base::CellId> id;
  bool by_position = false;  // no cell of its own: a spilled element or formatting alone
  values::CellValue value;
  std::optional<std::string> formula;  // with its leading "="
  model::CellFormat format;            // theme colours resolved
  std::string display;                 // under the format's number format
};

struct WalkOptions {
  // List positions holding only a row or column format (with a Null value).
  bool formatted_empty = true;
};

// The positions of a rectangle that hold bound cells, row by row.
std::vector<base::GridPos> bound_positions(const base::GridIndex& grid, const WalkRect& rect);

// The listing cap applies to the positions the walk would visit; past it the
// walk refuses before visiting any.
std::expected<void, values::ComputeError> walk_range(StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                                                     const WalkOptions& options,
                                                     const std::function<void(const WalkedCell&)>& visit);

// The formula text shown for a cell: the registered text, else the mirror's
// formula in A1 form; always with one leading "=".
std::optional<std::string> shown_formula(const StorageEngine& engine, base::SheetId sheet, base::CellId cell);

}  // namespace storage
