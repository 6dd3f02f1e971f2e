// The engine's one binder of identities for empty positions: a formula that
// names an empty position gets an identity that the mirror, the sheet's grid
// index and (through the hook) the document all record at once, so a later
// edit of that position finds and reuses it.
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "base/grid_index.h"
#include "base/id.h"
#include "base/id_allocator.h"
#include "formula/identity.h"
#include "mirror/cell_mirror.h"
#include "values/compute_error.h"

namespace mirror {

// Where identities live besides the mirror.
class IdentityRecord {
 public:
  virtual ~IdentityRecord() = default;
  // The identity the grid already holds for a position where the mirror has
  // no cell; none when the grid has none either.
  virtual std::optional<CellId> known_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) = 0;
  // Records an identity just minted for (row, col).
  virtual std::expected<void, values::ComputeError> record_minted(SheetId sheet, std::uint32_t row,
                                                                  std::uint32_t col, CellId cell) = 0;
};

// The sheets' grid indexes, and a hook for the document's cell grid (set by
// the storage engine once it records identities in the document).
class GridIndexRecord final : public IdentityRecord {
 public:
  using GridLookup = std::function<base::GridIndex*(SheetId)>;
  using DocumentHook = std::function<void(SheetId, std::uint32_t, std::uint32_t, CellId)>;
  explicit GridIndexRecord(GridLookup grids, DocumentHook document = {})
      : grids_(std::move(grids)), document_(std::move(document)) {}
  std::optional<CellId> known_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) override;
  std::expected<void, values::ComputeError> record_minted(SheetId sheet, std::uint32_t row, std::uint32_t col,
                                                          CellId cell) override;

 private:
  GridLookup grids_;
  DocumentHook document_;
};

// The identity of the cell at (sheet, row, col), made when the position has
// none: reused from `record` when it knows one, else minted from the
// allocator and recorded there. The mirror gets an empty record for it; a
// position inside a spill keeps the value the spill shows. Positions outside
// the grid and an exhausted allocator are InvalidInput.
std::expected<CellId, values::ComputeError> cell_id_at_or_create(CellMirror& mirror, SheetId sheet, std::uint32_t row,
                                                                 std::uint32_t col, base::IdAllocator& allocator,
                                                                 IdentityRecord* record);

// An empty record for a known identity at a position that has none (a
// peer bound it); inside a spill the slot keeps the value the spill shows.
void place_empty_cell(CellMirror& mirror, SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col);

// Binding while a formula is registered on the worker: references to empty
// positions mint identities at once through cell_id_at_or_create.
class MirrorCellBinder final : public formula::IdentityBinder {
 public:
  MirrorCellBinder(CellMirror& mirror, SheetId current, base::IdAllocator& allocator, IdentityRecord* record)
      : mirror_(mirror), current_(current), allocator_(allocator), record_(record) {}
  // The interface carries no error: a failure gives the nil identity (shown
  // as #REF!) and is kept in `error()`.
  CellId bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) override;
  std::optional<formula::RowId> row_id_at(SheetId sheet, std::uint32_t row) override {
    return mirror_.row_id_at(sheet, row);
  }
  std::optional<formula::ColId> col_id_at(SheetId sheet, std::uint32_t col) override {
    return mirror_.col_id_at(sheet, col);
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override;
  SheetId current_sheet() override { return current_; }
  const std::optional<values::ComputeError>& error() const { return error_; }

 private:
  CellMirror& mirror_;
  SheetId current_;
  base::IdAllocator& allocator_;
  IdentityRecord* record_;
  std::optional<values::ComputeError> error_;
};

}  // namespace mirror
