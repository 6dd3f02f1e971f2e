#include "mirror/position_table.h"

#include <algorithm>
#include <limits>

#include "base/col_letters.h"

namespace mirror {

namespace {
using Placed = std::vector<std::pair<base::GridPos, base::CellId>>;

std::uint32_t moved_line(std::uint32_t line, std::int64_t delta) {
  if (delta < 0) return line - static_cast<std::uint32_t>(-delta);
  const std::uint64_t to = std::uint64_t{line} + static_cast<std::uint64_t>(delta);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(to, std::numeric_limits<std::uint32_t>::max()));
}

// Takes the cells of `v` from index `from` on out (into `out`, with their
// line moved by `delta`) and cuts `v` there.
template <typename T, typename Each>
void cut_from(std::vector<T>& v, std::size_t from, Each each) {
  for (std::size_t i = from; i < v.size(); ++i) each(i, v[i]);
  if (v.size() > from) v.resize(from);
}
}  // namespace

void PositionTable::shift(bool rows, std::uint32_t from, std::int64_t delta) {
  if (delta == 0) return;
  const std::uint32_t limit = rows ? base::kMaxRows : base::kMaxCols;
  auto line = [&](base::GridPos& p) -> std::uint32_t& { return rows ? p.row : p.col; };
  // Positions kept aside move one by one (there are few); so do cells that
  // the move takes past the grid's edge.
  Placed moved;
  for (const auto& [pos, cell] : aside_) {
    base::GridPos p = pos;
    if (line(p) >= from) moved.emplace_back(p, cell);
  }
  for (const auto& [pos, cell] : moved) aside_.erase(pos);
  for (auto& [pos, cell] : moved) line(pos) = moved_line(line(pos), delta);
  std::size_t dropped = moved.size();
  auto leave = [&](std::uint32_t row, std::uint32_t col, base::CellId cell) {
    if (cell.is_nil()) return;
    moved.emplace_back(base::GridPos{row, col}, cell);
    ++dropped;
  };
  const bool past_edge = delta > 0 && std::uint64_t{from} + static_cast<std::uint64_t>(delta) >= limit;
  if (rows) {
    for (std::uint32_t col = 0; col < columns_.size(); ++col) {
      std::vector<base::CellId>& c = columns_[col];
      if (c.size() <= from) continue;
      if (past_edge) {
        cut_from(c, from, [&](std::size_t r, base::CellId id) {
          leave(moved_line(static_cast<std::uint32_t>(r), delta), col, id);
        });
      } else if (delta > 0) {
        c.insert(c.begin() + from, static_cast<std::size_t>(delta), base::CellId{});
        cut_from(c, limit, [&](std::size_t r, base::CellId id) { leave(static_cast<std::uint32_t>(r), col, id); });
      } else {
        const std::size_t lo = from - static_cast<std::uint32_t>(-delta);
        for (std::size_t r = lo; r < from; ++r) dropped += c[r].is_nil() ? 0 : 1;  // the band should hold none
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(lo), c.begin() + from);
      }
      while (!c.empty() && c.back().is_nil()) c.pop_back();
    }
  } else if (columns_.size() > from) {
    auto leave_column = [&](std::uint32_t col, const std::vector<base::CellId>& c) {
      for (std::uint32_t r = 0; r < c.size(); ++r) leave(r, col, c[r]);
    };
    if (past_edge) {
      cut_from(columns_, from, [&](std::size_t col, const std::vector<base::CellId>& c) {
        leave_column(moved_line(static_cast<std::uint32_t>(col), delta), c);
      });
    } else if (delta > 0) {
      columns_.insert(columns_.begin() + from, static_cast<std::size_t>(delta), std::vector<base::CellId>{});
      cut_from(columns_, limit, [&](std::size_t col, const std::vector<base::CellId>& c) {
        leave_column(static_cast<std::uint32_t>(col), c);
      });
    } else {
      const std::size_t lo = from - static_cast<std::uint32_t>(-delta);
      const std::size_t hi = std::min<std::size_t>(from, columns_.size());
      for (std::size_t col = lo; col < hi; ++col)
        for (base::CellId id : columns_[col]) dropped += id.is_nil() ? 0 : 1;
      columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(lo), columns_.begin() + static_cast<std::ptrdiff_t>(hi));
    }
  }
  count_ -= dropped;
  for (const auto& [pos, cell] : moved) assign(pos, cell);
}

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
