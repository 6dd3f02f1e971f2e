// Per-sheet translation between identities and 0-based (row, col) positions.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/id.h"
#include "base/id_allocator.h"
#include "base/id_order.h"

namespace base {

struct GridPos {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend constexpr bool operator==(const GridPos&, const GridPos&) = default;
};

class GridIndex {
 public:
  // Allocates `rows` row ids then `cols` column ids. None if the allocator runs out.
  static std::optional<GridIndex> create(SheetId sheet, std::uint32_t rows, std::uint32_t cols,
                                         SharedIdAllocator allocator);
  // From the document's row and column orders, one row or column per entry. An
  // entry that does not read as an id keeps its place under a fresh identity
  // from the allocator (kept in memory only), so later entries never shift.
  // None when such an identity cannot be allocated.
  static std::optional<GridIndex> from_id_texts(SheetId sheet, std::span<const std::string> row_texts,
                                 std::span<const std::string> col_texts, SharedIdAllocator allocator);
  // The same from the orders' pieces: a run costs no text per entry.
  static std::optional<GridIndex> from_order_pieces(SheetId sheet, std::span<const OrderPiece> rows,
                                                    std::span<const OrderPiece> cols, SharedIdAllocator allocator);

  // Grows so that row `row` and column `col` exist; false if the allocator ran out
  // (whatever was allocated before that stays).
  bool extend(std::uint32_t row, std::uint32_t col);
  std::optional<CellId> get_or_create_cell_id(std::uint32_t row, std::uint32_t col);
  // False only when growing to the position exhausted the allocator.
  bool bind_cell_id(CellId cell, std::uint32_t row, std::uint32_t col);
  void unbind_cell_id(CellId cell);

  // Replaces `remove` rows (columns) at `at` by `add` in the order; bound
  // cells are the caller's to move.
  void splice_rows(std::uint32_t at, std::uint32_t remove, std::span<const RowId> add) {
    row_ids_.splice(at, remove, add);
  }
  void splice_cols(std::uint32_t at, std::uint32_t remove, std::span<const ColId> add) {
    col_ids_.splice(at, remove, add);
  }

  std::optional<std::uint32_t> row_of(RowId id) const;
  std::optional<std::uint32_t> col_of(ColId id) const;
  std::optional<CellId> cell_at(std::uint32_t row, std::uint32_t col) const;
  std::optional<GridPos> pos_of(CellId id) const;

  SheetId sheet_id() const { return sheet_id_; }
  const IdOrder<RowId>& row_ids() const { return row_ids_; }
  const IdOrder<ColId>& col_ids() const { return col_ids_; }
  const SharedIdAllocator& allocator() const { return allocator_; }
  std::size_t bound_cells() const { return id_to_pos_.size(); }

  const boost::unordered_flat_map<GridPos, CellId, PositionHash>& pos_to_id() const { return pos_to_id_; }
  const boost::unordered_flat_map<CellId, GridPos, IdHash>& id_to_pos() const { return id_to_pos_; }

 private:
  GridIndex(SheetId sheet, SharedIdAllocator allocator) : sheet_id_(sheet), allocator_(std::move(allocator)) {}
  bool push_row();
  bool push_col();
  // An order entry's text: its identity, or a fresh one when it does not read as one.
  bool push_row_text(std::string_view text);
  bool push_col_text(std::string_view text);

  SheetId sheet_id_;
  SharedIdAllocator allocator_;
  boost::unordered_flat_map<GridPos, CellId, PositionHash> pos_to_id_;
  boost::unordered_flat_map<CellId, GridPos, IdHash> id_to_pos_;
  IdOrder<RowId> row_ids_;
  IdOrder<ColId> col_ids_;
};

}  // namespace base
