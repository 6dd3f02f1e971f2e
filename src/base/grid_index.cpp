#include "base/grid_index.h"

namespace base {

std::optional<GridIndex> GridIndex::create(SheetId sheet, std::uint32_t rows, std::uint32_t cols,
                                           SharedIdAllocator allocator) {
  GridIndex g(sheet, std::move(allocator));
  for (std::uint32_t r = 0; r < rows; ++r)
    if (!g.push_row()) return std::nullopt;
  for (std::uint32_t c = 0; c < cols; ++c)
    if (!g.push_col()) return std::nullopt;
  return g;
}

bool GridIndex::push_row() {
  auto id = allocator_->allocate();
  if (!id) return false;
  row_ids_.push_back(RowId(*id));
  return true;
}

bool GridIndex::push_col() {
  auto id = allocator_->allocate();
  if (!id) return false;
  col_ids_.push_back(ColId(*id));
  return true;
}

bool GridIndex::push_row_text(std::string_view text) {
  if (auto id = parse_id_hex(text)) {
    row_ids_.push_back(RowId(*id));
    return true;
  }
  return allocator_ && push_row();
}

bool GridIndex::push_col_text(std::string_view text) {
  if (auto id = parse_id_hex(text)) {
    col_ids_.push_back(ColId(*id));
    return true;
  }
  return allocator_ && push_col();
}

std::optional<GridIndex> GridIndex::from_id_texts(SheetId sheet, std::span<const std::string> row_texts,
                                                  std::span<const std::string> col_texts,
                                                  SharedIdAllocator allocator) {
  GridIndex g(sheet, std::move(allocator));
  for (const std::string& text : row_texts)
    if (!g.push_row_text(text)) return std::nullopt;
  for (const std::string& text : col_texts)
    if (!g.push_col_text(text)) return std::nullopt;
  return g;
}

std::optional<GridIndex> GridIndex::from_order_pieces(SheetId sheet, std::span<const OrderPiece> rows,
                                                      std::span<const OrderPiece> cols, SharedIdAllocator allocator) {
  GridIndex g(sheet, std::move(allocator));
  for (const OrderPiece& p : rows) {
    if (p.count == 0 && !g.push_row_text(p.text)) return std::nullopt;
    g.row_ids_.push_run(p.first, p.count);
  }
  for (const OrderPiece& p : cols) {
    if (p.count == 0 && !g.push_col_text(p.text)) return std::nullopt;
    g.col_ids_.push_run(p.first, p.count);
  }
  return g;
}

bool GridIndex::extend(std::uint32_t row, std::uint32_t col) {
  while (row_ids_.size() <= row)
    if (!push_row()) return false;
  while (col_ids_.size() <= col)
    if (!push_col()) return false;
  return true;
}

std::optional<CellId> GridIndex::get_or_create_cell_id(std::uint32_t row, std::uint32_t col) {
  if (!extend(row, col)) return std::nullopt;
  if (auto it = pos_to_id_.find(GridPos{row, col}); it != pos_to_id_.end()) return it->second;
  auto id = allocator_->allocate();
  if (!id) return std::nullopt;
  CellId cell(*id);
  pos_to_id_.emplace(GridPos{row, col}, cell);
  id_to_pos_.insert_or_assign(cell, GridPos{row, col});
  return cell;
}

bool GridIndex::bind_cell_id(CellId cell, std::uint32_t row, std::uint32_t col) {
  if (!extend(row, col)) return false;
  const GridPos pos{row, col};
  if (auto it = pos_to_id_.find(pos); it != pos_to_id_.end()) {
    if (it->second == cell) return true;
    id_to_pos_.erase(it->second);
  }
  if (auto it = id_to_pos_.find(cell); it != id_to_pos_.end()) {
    pos_to_id_.erase(it->second);
  }
  pos_to_id_.insert_or_assign(pos, cell);
  id_to_pos_.insert_or_assign(cell, pos);
  return true;
}

void GridIndex::unbind_cell_id(CellId cell) {
  auto it = id_to_pos_.find(cell);
  if (it == id_to_pos_.end()) return;
  pos_to_id_.erase(it->second);
  id_to_pos_.erase(it);
}

std::optional<std::uint32_t> GridIndex::row_of(RowId id) const { return row_ids_.index_of(id); }

std::optional<std::uint32_t> GridIndex::col_of(ColId id) const { return col_ids_.index_of(id); }

std::optional<CellId> GridIndex::cell_at(std::uint32_t row, std::uint32_t col) const {
  auto it = pos_to_id_.find(GridPos{row, col});
  if (it == pos_to_id_.end()) return std::nullopt;
  return it->second;
}

std::optional<GridPos> GridIndex::pos_of(CellId id) const {
  auto it = id_to_pos_.find(id);
  if (it == id_to_pos_.end()) return std::nullopt;
  return it->second;
}

}  // namespace base
