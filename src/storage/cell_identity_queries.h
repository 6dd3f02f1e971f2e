// Cells by identity and by position, their direct formula relations, spill
// rectangles and merged areas, as the host asks for them. Nothing here
// writes; an unknown sheet or identity answers none or an empty list.
//
//   auto id = storage::grid_cell_id_text(engine, sheet, 0, 0);   // 32 hex digits
//   auto where = storage::cell_position_by_hex(engine, "+AB...");  // CellLocation
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/position_records.h"
#include "model/query_results.h"
#include "storage/storage_engine.h"

namespace storage {

// The identity the sheet's grid binds at the position, as 32 hex digits.
std::optional<std::string> grid_cell_id_text(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                             std::uint32_t col);
// The identity the document's "cellGrid" stores for the grid's row and column
// ids at the position, rewritten as 32 lowercase hex digits.
std::optional<std::string> document_cell_id_text(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                                 std::uint32_t col);

// Where the mirror places the cell, with its sheet's name ("" when none).
std::optional<model::CellLocation> locate_cell(const StorageEngine& engine, base::CellId cell);
// The same for a hex identity text ("+" and either case allowed).
std::optional<model::CellLocation> cell_position_by_hex(const StorageEngine& engine, std::string_view hex);

// The cells the mirror can place, in list order.
std::vector<model::CellLocation> dependent_refs(const StorageEngine& engine, std::span<const base::CellId> cells);
std::vector<model::CellLocation> precedent_refs(const StorageEngine& engine, std::span<const base::CellId> cells);
// The formulas naming the cell at the position as a single cell, and the
// single cells its formula names (range entries left out), one level deep.
std::vector<model::CellLocation> dependents_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col);
std::vector<model::CellLocation> precedents_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col);

struct ProjectionExtent {
  std::uint32_t origin_row = 0, origin_col = 0, rows = 0, cols = 0;
};
bool is_projection_source(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// Inside a spill and not its origin.
bool is_projected_position(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// The spill whose source sits at the position.
std::optional<model::SheetRangeRaw> projection_range(const StorageEngine& engine, base::SheetId sheet,
                                                     std::uint32_t row, std::uint32_t col);
// The origin of the spill covering a projected position (none at the origin).
std::optional<std::pair<std::uint32_t, std::uint32_t>> projection_source(const StorageEngine& engine,
                                                                         base::SheetId sheet, std::uint32_t row,
                                                                         std::uint32_t col);
// Spills meeting the rectangle (both ends included), by origin.
std::vector<ProjectionExtent> projections_in_viewport(const StorageEngine& engine, base::SheetId sheet,
                                                      const model::SheetRangeRaw& rect);

// Every readable stored merge, by "ord", at its stored positions.
std::vector<model::MergeRegion> all_merges_in_sheet(const StorageEngine& engine, base::SheetId sheet);
// The first stored merge, in map order, whose current rectangle holds the cell.
std::optional<model::MergeAtCell> merge_at_cell_query(const StorageEngine& engine, base::SheetId sheet,
                                                      std::uint32_t row, std::uint32_t col);
// From the merge cache (corner ids empty); the document without a cached list.
std::optional<model::MergeAtCell> merge_at_cell_spatial(const StorageEngine& engine, base::SheetId sheet,
                                                        std::uint32_t row, std::uint32_t col);
// Cached merges meeting the rectangle, one per top-left id, whole; the
// document's without a cached list.
std::vector<model::SheetRangeRaw> merges_in_viewport_spatial(const StorageEngine& engine, base::SheetId sheet,
                                                             const model::SheetRangeRaw& rect);

}  // namespace storage
