#include "mirror/position_table.h"

#include "base/col_letters.h"

namespace mirror {

void PositionTable::assign(base::GridPos pos, base::CellId cell) {
  erase(pos);
  ++count_;
  if (cell.is_nil() || pos.row >= base::kMaxRows || pos.col >= base::kMaxCols) {
    aside_.insert_or_assign(pos, cell);
    return;
  }
  if (columns_.size() <= pos.col) columns_.resize(std::size_t{pos.col} + 1);
  std::vector<base::CellId>& c = columns_[pos.col];
  if (c.size() <= pos.row) c.resize(std::size_t{pos.row} + 1);
  c[pos.row] = cell;
}

void PositionTable::erase(base::GridPos pos, std::optional<base::CellId> only) {
  if (!aside_.empty()) {
    if (auto it = aside_.find(pos); it != aside_.end()) {
      if (only && it->second != *only) return;
      aside_.erase(it);
      --count_;
      return;
    }
  }
  if (pos.col >= columns_.size()) return;
  std::vector<base::CellId>& c = columns_[pos.col];
  if (pos.row >= c.size() || c[pos.row].is_nil() || (only && c[pos.row] != *only)) return;
  c[pos.row] = base::CellId{};
  --count_;
  // A column emptied at its foot gives the memory back.
  if (pos.row + 1 == c.size()) {
    while (!c.empty() && c.back().is_nil()) c.pop_back();
    if (c.empty()) c.shrink_to_fit();
  }
}

}  // namespace mirror
