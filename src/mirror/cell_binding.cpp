#include "mirror/cell_binding.h"

#include <fmt/format.h>

#include "base/col_letters.h"
#include "mirror/sheet_names.h"

namespace mirror {

using values::ComputeError;

std::optional<CellId> GridIndexRecord::known_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) {
  base::GridIndex* grid = grids_ ? grids_(sheet) : nullptr;
  return grid ? grid->cell_at(row, col) : std::nullopt;
}

std::expected<void, ComputeError> GridIndexRecord::record_minted(SheetId sheet, std::uint32_t row, std::uint32_t col,
                                                                 CellId cell) {
  if (base::GridIndex* grid = grids_ ? grids_(sheet) : nullptr) {
    if (!grid->bind_cell_id(cell, row, col))
      return std::unexpected(ComputeError::invalid_input("identity allocator exhausted"));
  }
  if (document_) document_(sheet, row, col, cell);
  return {};
}

void place_empty_cell(CellMirror& mirror, SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col) {
  if (find_projection_at(mirror.projections(), sheet, row, col)) {
    // The spill's element stays in the slot: only the record and its index
    // entries are made.
    mirror.place_empty_record(sheet, cell, row, col);
  } else {
    mirror.insert_cell_record(sheet, cell, row, col, CellRecord{});
  }
}

std::expected<CellId, ComputeError> cell_id_at_or_create(CellMirror& mirror, SheetId sheet, std::uint32_t row,
                                                         std::uint32_t col, base::IdAllocator& allocator,
                                                         IdentityRecord* record) {
  if (auto c = mirror.cell_id_at(sheet, row, col)) return *c;
  if (row >= base::kMaxRows || col >= base::kMaxCols)
    return std::unexpected(ComputeError::invalid_input(
        fmt::format("row {}, column {} lies outside the grid of {} rows and {} columns", row, col, base::kMaxRows,
                    base::kMaxCols)));
  std::optional<CellId> id = record ? record->known_cell(sheet, row, col) : std::nullopt;
  const bool minted = !id;
  if (minted) {
    auto raw = allocator.allocate();
    if (!raw) return std::unexpected(ComputeError::invalid_input("identity allocator exhausted"));
    id = CellId(*raw);
  }
  place_empty_cell(mirror, sheet, *id, row, col);
  if (minted && record)
    if (auto r = record->record_minted(sheet, row, col, *id); !r) return std::unexpected(std::move(r.error()));
  return *id;
}

CellId MirrorCellBinder::bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto id = cell_id_at_or_create(mirror_, sheet, row, col, allocator_, record_);
  if (id) return *id;
  if (!error_) error_ = std::move(id.error());
  return CellId{};
}

std::optional<SheetId> MirrorCellBinder::sheet_id_by_name(std::string_view name) {
  return resolve_sheet_id_by_name(mirror_, name);
}

}  // namespace mirror
