#include "storage/sign_check.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/hash.h"
#include "mirror/cell_mirror.h"
#include "mirror/projections.h"
#include "model/position_records.h"
#include "storage/cell_display.h"
#include "storage/cell_search.h"
#include "storage/merges.h"

namespace storage {
namespace {

using base::GridPos;
using values::CellValue;

struct PosLess {
  bool operator()(const GridPos& a, const GridPos& b) const {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  }
};

using Checked = std::map<GridPos, double, PosLess>;

// The value a position shows: its own cell's, its merge anchor's, or a
// spilled element's.
CellValue value_at_position(StorageEngine& engine, base::SheetId sheet, const base::GridIndex& grid,
                            const boost::unordered_flat_map<GridPos, GridPos, base::PositionHash>& covered, GridPos at) {
  std::optional<base::CellId> id = grid.cell_at(at.row, at.col);
  if (auto it = covered.find(at); it != covered.end())
    if (auto anchor = grid.cell_at(it->second.row, it->second.col)) id = anchor;
  if (id) return cell_value_by_id(engine, sheet, *id);
  const CellValue* v = engine.mirror->value_at(sheet, at.row, at.col);
  const CellValue* shown = v ? mirror::top_left_or_self(*v) : nullptr;
  return shown ? *shown : CellValue{};
}

Checked collect(StorageEngine& engine, base::SheetId sheet, const WalkRect& given) {
  Checked out;
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid || given.empty()) return out;
  // Nothing outside the used range holds a value, so the walk stays inside it.
  auto used = read_sheet_cell_positions(engine, sheet);
  if (!used) return out;
  const WalkRect r{std::max(given.start_row, used->start_row), std::max(given.start_col, used->start_col),
                   std::min(given.end_row, used->end_row), std::min(given.end_col, used->end_col)};
  if (r.empty()) return out;

  // Later merges win where merges overlap.
  boost::unordered_flat_map<GridPos, GridPos, base::PositionHash> covered;
  std::vector<GridPos> positions = bound_positions(*grid, r);
  for (const MergedRange& m : merges_in_range(engine, sheet, {r.start_row, r.start_col, r.end_row, r.end_col})) {
    const GridPos anchor{m.start_row, m.start_col};
    for (std::uint32_t row = std::max(m.start_row, r.start_row); row <= std::min(m.end_row, r.end_row); ++row)
      for (std::uint32_t col = std::max(m.start_col, r.start_col); col <= std::min(m.end_col, r.end_col); ++col)
        if (GridPos{row, col} != anchor) {
          covered.insert_or_assign(GridPos{row, col}, anchor);
          positions.push_back({row, col});
        }
  }
  if (const auto* spills = engine.mirror->projections().sheet_list(sheet))
    for (const mirror::ProjectionRect& p : *spills)
      for (std::uint64_t row = std::max(p.start_row, r.start_row);
           row < std::uint64_t{p.start_row} + p.rows && row <= r.end_row; ++row)
        for (std::uint64_t col = std::max(p.start_col, r.start_col);
             col < std::uint64_t{p.start_col} + p.cols && col <= r.end_col; ++col)
          positions.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)});

  for (const GridPos& at : positions) {
    if (out.contains(at)) continue;
    const CellValue v = value_at_position(engine, sheet, *grid, covered, at);
    if (v.is_number() && v.as_number() != 0) out.emplace(at, v.as_number());
  }
  return out;
}

// One line of numbers (a column or a row), ascending along the line.
using Line = std::vector<std::pair<std::uint32_t, double>>;

// The nearest `window` entries on each side of `index`, nearest first, the
// one before the cell first at equal distance.
void take_neighbours(const Line& line, std::size_t index, std::uint32_t window, bool column, std::uint32_t fixed,
                     std::vector<model::SignCheckNeighbor>& out) {
  const std::uint32_t at = line[index].first;
  std::size_t before = index, after = index + 1;  // before: one past the next candidate above
  std::uint32_t taken_before = 0, taken_after = 0;
  auto add = [&](const std::pair<std::uint32_t, double>& e) {
    out.push_back({column ? address_of(e.first, fixed) : address_of(fixed, e.first), e.second});
  };
  while (true) {
    const bool can_before = before > 0 && taken_before < window;
    const bool can_after = after < line.size() && taken_after < window;
    if (!can_before && !can_after) break;
    if (can_before && (!can_after || at - line[before - 1].first <= line[after].first - at)) {
      add(line[--before]);
      ++taken_before;
    } else {
      add(line[after++]);
      ++taken_after;
    }
  }
}

}  // namespace

model::SignCheckResult sign_check(StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                                  const model::SignCheckOptions& options) {
  model::SignCheckResult result;
  const Checked checked = collect(engine, sheet, rect);
  result.cells_checked = static_cast<std::uint32_t>(checked.size());
  const std::string axis = options.axis.value_or("column");
  const bool by_column = axis == "column" || axis == "both";
  const bool by_row = axis == "row" || axis == "both";
  const std::uint32_t window = options.window.value_or(3);

  std::map<std::uint32_t, Line> columns, rows;
  for (const auto& [at, v] : checked) {
    columns[at.col].emplace_back(at.row, v);
    rows[at.row].emplace_back(at.col, v);
  }
  auto index_in = [](const Line& line, std::uint32_t key) {
    return static_cast<std::size_t>(
        std::lower_bound(line.begin(), line.end(), key, [](const auto& e, std::uint32_t k) { return e.first < k; }) -
        line.begin());
  };
  for (const auto& [at, v] : checked) {
    std::vector<model::SignCheckNeighbor> neighbours;
    if (by_column) {
      const Line& line = columns[at.col];
      take_neighbours(line, index_in(line, at.row), window, true, at.col, neighbours);
    }
    if (by_row) {
      const Line& line = rows[at.row];
      take_neighbours(line, index_in(line, at.col), window, false, at.row, neighbours);
    }
    if (neighbours.empty()) continue;
    const bool positive = v > 0;
    const auto differing = std::count_if(neighbours.begin(), neighbours.end(),
                                         [&](const model::SignCheckNeighbor& n) { return (n.value > 0) != positive; });
    const double disagreement = static_cast<double>(differing) / static_cast<double>(neighbours.size());
    if (disagreement > 0.5)
      result.anomalies.push_back({at.row, at.col, address_of(at.row, at.col), v, disagreement, std::move(neighbours)});
  }
  std::stable_sort(result.anomalies.begin(), result.anomalies.end(),
                   [](const model::SignCheckAnomaly& a, const model::SignCheckAnomaly& b) {
                     return a.disagreement > b.disagreement;
                   });
  return result;
}

model::SignCheckResult sign_check_a1(StorageEngine& engine, base::SheetId sheet,
                                     const std::optional<std::string>& range_a1,
                                     const model::SignCheckOptions& options) {
  std::optional<WalkRect> rect;
  if (range_a1) {
    if (auto parsed = model::parse_range_a1(*range_a1))
      rect = WalkRect{parsed->start.row, parsed->start.col, parsed->end.row, parsed->end.col};
  } else {
    rect = read_sheet_cell_positions(engine, sheet);
  }
  if (!rect) return {};
  return sign_check(engine, sheet, *rect, options);
}

}  // namespace storage
