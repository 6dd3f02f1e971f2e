// The format a position is shown in: its stored layers (default, column,
// row, a table style and the cell's own, the last two only where a cell is
// bound), then for the displayed form a number format inherited through the
// cell's formula, theme colours resolved and the sheet's conditional result.
//
//   storage::FormatReader read(engine, sheet);
//   model::CellFormat shown = read.displayed(row, col);
#pragma once
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "document/format_layers.h"
#include "model/cell_format.h"
#include "storage/mirror_formula_cells.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

class FormatReader {
 public:
  FormatReader(const StorageEngine& engine, base::SheetId sheet);
  // The stored layers; no table style and no cell layer without a cell.
  model::CellFormat stored(std::uint32_t row, std::uint32_t col) const;
  // Stored layers, inherited number format, resolved theme colours, then the
  // conditional result (the last two only with a cell).
  model::CellFormat displayed(std::uint32_t row, std::uint32_t col) const;

 private:
  const StorageEngine& engine_;
  base::SheetId sheet_;
  const base::GridIndex* grid_;
  MirrorFormulaCells formula_cells_;
  document::GridIndexOf grid_of_;
  document::TableFormatAt table_format_at_;
  values::ThemeColors theme_;
};

using FormatGrid = std::vector<std::vector<model::CellFormat>>;

// Rectangles of at most 10,000 positions, rows outer; "<name>: inverted
// range (start > end)" and "<name>: range too large (<n> cells, max 10000)"
// otherwise.
std::expected<FormatGrid, values::ComputeError> query_range_properties(const StorageEngine& engine,
                                                                       base::SheetId sheet, std::uint32_t start_row,
                                                                       std::uint32_t start_col, std::uint32_t end_row,
                                                                       std::uint32_t end_col);
std::expected<FormatGrid, values::ComputeError> get_displayed_range_properties(
    const StorageEngine& engine, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col,
    std::uint32_t end_row, std::uint32_t end_col);

}  // namespace storage
