// The cell placed at each position of a sheet, held by column so a read is
// two index steps and no hash. Each column's vector reaches its lowest placed
// cell only; a nil slot is an empty position. Positions past the grid's edge
// (cells a structural change pushed there) and a nil identity's position are
// kept aside in a small map, so they size nothing.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/grid_index.h"
#include "base/id.h"

namespace mirror {

class PositionTable {
 public:
  std::optional<base::CellId> find(base::GridPos pos) const noexcept {
    if (pos.col < columns_.size()) {
      const std::vector<base::CellId>& c = columns_[pos.col];
      if (pos.row < c.size() && !c[pos.row].is_nil()) return c[pos.row];
    }
    if (aside_.empty()) return std::nullopt;
    auto it = aside_.find(pos);
    if (it == aside_.end()) return std::nullopt;
    return it->second;
  }
  bool contains(base::GridPos pos) const noexcept { return find(pos).has_value(); }

  void assign(base::GridPos pos, base::CellId cell);
  // Empties the position; when `only` is given, only if that cell is there.
  void erase(base::GridPos pos, std::optional<base::CellId> only = std::nullopt);
  // Moves every position whose row (rows) or column (columns) is at least
  // `from` by `delta` lines: runs of a column, or whole columns, move at once.
  // With a negative delta the lines [from + delta, from) must be empty.
  void shift(bool rows, std::uint32_t from, std::int64_t delta);
  void clear() noexcept {
    columns_.clear();
    aside_.clear();
    count_ = 0;
  }
  std::size_t size() const noexcept { return count_; }

  // The cells placed in one column above row `rows`, rows ascending.
  template <typename F>
  void for_each_in_column(std::uint32_t col, std::uint32_t rows, F&& f) const {
    if (col >= columns_.size()) return;
    const std::vector<base::CellId>& c = columns_[col];
    const std::size_t end = std::min<std::size_t>(c.size(), rows);
    for (std::uint32_t row = 0; row < end; ++row)
      if (!c[row].is_nil()) f(row, c[row]);
  }

  // Every placed cell, column by column, rows ascending.
  template <typename F>
  void for_each(F&& f) const {
    for (std::uint32_t col = 0; col < columns_.size(); ++col) {
      const std::vector<base::CellId>& c = columns_[col];
      for (std::uint32_t row = 0; row < c.size(); ++row)
        if (!c[row].is_nil()) f(base::GridPos{row, col}, c[row]);
    }
    for (const auto& [pos, cell] : aside_) f(pos, cell);
  }

 private:
  std::vector<std::vector<base::CellId>> columns_;
  boost::unordered_flat_map<base::GridPos, base::CellId, base::PositionHash> aside_;
  std::size_t count_ = 0;
};

}  // namespace mirror
