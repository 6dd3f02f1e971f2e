// Cell, row and column formats: checking a patch, writing it to rectangles
// of cells (or clearing them), to whole rows and columns, and reading the
// format a cell is shown in. Every call is one "user" transaction (one undo
// step); positions without an identity that a call formats get one through
// the engine's one binder, so their format survives undo, sync and reload.
//
//   if (auto ok = storage::validate_cell_format(patch); !ok) return ok.error();
//   auto done = storage::set_format_for_ranges(engine, sheet, ranges, patch);  // touched cells + property changes
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "model/cell_format.h"
#include "storage/cell_batch.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// Font size from 1 to 409 points; then the three colours of the patch.
std::expected<void, values::ComputeError> validate_cell_format(const model::CellFormat& patch);
// #RGB, #RRGGBB, #RRGGBBAA, or a text starting "theme:", "rgb(" or "rgba(".
std::expected<void, values::ComputeError> validate_format_color(std::string_view field, std::string_view value);

struct TouchedCell {
  base::CellId cell;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};
struct FormattedCells {
  std::vector<TouchedCell> touched;
  MutationResult result;
};

// Ranges above this many positions are formatted in bulk: only the cells
// that have an identity, with one property change for the range.
inline constexpr std::uint64_t kBulkFormatCells = 100'000;

// Merges the patch into the format of every cell of the ranges (borders and
// gradient fill replaced whole). Ranges are checked against the largest
// sheet first; positions past the sheet's orders grow them.
std::expected<FormattedCells, values::ComputeError> set_format_for_ranges(StorageEngine& engine, base::SheetId sheet,
                                                                          std::span<const CellRect> ranges,
                                                                          const model::CellFormat& patch);
// Removes the stored format (and palette style) of every cell of the ranges.
std::expected<FormattedCells, values::ComputeError> clear_format_for_ranges(StorageEngine& engine, base::SheetId sheet,
                                                                            std::span<const CellRect> ranges);

// Switches one flag ("bold", "italic", "strikethrough", "wrapText") or
// "underline" over the ranges like a set: on unless the active cell shows it
// (through every layer, a table style included), else off.
std::expected<FormattedCells, values::ComputeError> toggle_format_property(StorageEngine& engine, base::SheetId sheet,
                                                                           std::span<const CellRect> ranges,
                                                                           std::string_view property,
                                                                           std::uint32_t active_row,
                                                                           std::uint32_t active_col);

// Formats laid over the own formats of cells given by position, unchecked
// like stored formats; empty positions get an identity, positions past the
// sheet's orders grow them. One "user" transaction (one undo step); a
// position past the largest sheet refuses the whole batch.
struct PositionFormat {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  model::CellFormat format;
};
std::expected<MutationResult, values::ComputeError> set_cell_properties_batch(StorageEngine& engine,
                                                                              base::SheetId sheet,
                                                                              std::span<const PositionFormat> updates);

// A row's or column's index with the patch laid over its format.
using LineFormat = std::pair<std::uint32_t, model::CellFormat>;

// Merges the patch into a whole row's or column's format (borders and
// gradient fills do not apply to them). An index past the sheet's rows
// (columns) grows them; one past the largest sheet is refused. The list
// forms write one transaction: the pairs before a refused one stay written.
std::expected<MutationResult, values::ComputeError> set_row_format(StorageEngine& engine, base::SheetId sheet,
                                                                   std::uint32_t row, const model::CellFormat& patch);
std::expected<MutationResult, values::ComputeError> set_col_format(StorageEngine& engine, base::SheetId sheet,
                                                                   std::uint32_t col, const model::CellFormat& patch);
std::expected<MutationResult, values::ComputeError> set_row_formats(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const LineFormat> updates);
std::expected<MutationResult, values::ComputeError> set_col_formats(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const LineFormat> updates);
// The stored format of each index, in the given order; none for an unknown
// sheet, an index past the sheet or a line without a format.
std::vector<std::pair<std::uint32_t, std::optional<model::CellFormat>>> get_row_formats(
    const StorageEngine& engine, base::SheetId sheet, std::span<const std::uint32_t> rows);
std::vector<std::pair<std::uint32_t, std::optional<model::CellFormat>>> get_col_formats(
    const StorageEngine& engine, base::SheetId sheet, std::span<const std::uint32_t> cols);

// A cell's own format: the checked patch laid over the stored one (a palette
// style written out in full), or removed with the other properties kept. One
// "user" transaction each; the cell id need not be placed on the grid.
std::expected<MutationResult, values::ComputeError> set_cell_format(StorageEngine& engine, base::SheetId sheet,
                                                                    base::CellId cell, const model::CellFormat& patch);
std::expected<MutationResult, values::ComputeError> clear_cell_format(StorageEngine& engine, base::SheetId sheet,
                                                                      base::CellId cell);

// Default, column, row, table style and the cell's own format, each layer
// replacing the fields it sets; the position gives the first four, the cell
// id the last.
model::CellFormat get_effective_cell_format(const StorageEngine& engine, base::SheetId sheet, base::CellId cell,
                                            std::uint32_t row, std::uint32_t col);

// The bound cells of a rectangle (both ends inclusive), in the map's order.
std::vector<TouchedCell> collect_positions_in_rect(const base::GridIndex& grid, std::uint32_t start_row,
                                                   std::uint32_t end_row, std::uint32_t start_col,
                                                   std::uint32_t end_col);

}  // namespace storage
