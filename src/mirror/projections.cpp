#include "mirror/projections.h"

#include <algorithm>

#include "base/col_letters.h"
#include "mirror/cell_mirror.h"
#include "mirror/internal/spill_blocker.h"

namespace mirror {

namespace {
bool anchor_less(const ProjectionRect& r, std::uint32_t row, std::uint32_t col) {
  return r.start_row < row || (r.start_row == row && r.start_col < col);
}

// Containment in 64 bits: a rectangle reaching past the 32-bit range must not wrap.
bool contains(const ProjectionRect& r, std::uint32_t row, std::uint32_t col) {
  return row >= r.start_row && std::uint64_t{row} < std::uint64_t{r.start_row} + r.rows && col >= r.start_col &&
         std::uint64_t{col} < std::uint64_t{r.start_col} + r.cols;
}
}  // namespace

std::optional<Projection> ProjectionStore::insert_projection(CellId source, SheetId sheet, std::uint32_t start_row,
                                                             std::uint32_t start_col, std::uint32_t rows,
                                                             std::uint32_t cols) {
  std::optional<Projection> previous = remove_projection(source);
  by_source_.insert_or_assign(source, Projection{source, sheet, start_row, start_col, rows, cols});
  SheetList& list = by_sheet_[sheet];
  auto at = std::partition_point(list.begin(), list.end(),
                                 [&](const ProjectionRect& r) { return anchor_less(r, start_row, start_col); });
  list.insert(at, ProjectionRect{source, start_row, start_col, rows, cols});
  return previous;
}

std::optional<Projection> ProjectionStore::remove_projection(CellId source) {
  auto it = by_source_.find(source);
  if (it == by_source_.end()) return std::nullopt;
  Projection removed = it->second;
  by_source_.erase(it);
  if (auto s = by_sheet_.find(removed.sheet); s != by_sheet_.end()) {
    std::erase_if(s->second, [&](const ProjectionRect& r) { return r.source == source; });
    if (s->second.empty()) by_sheet_.erase(s);
  }
  return removed;
}

void ProjectionStore::clear_projections() {
  by_source_.clear();
  by_sheet_.clear();
}

const Projection* ProjectionStore::projection_of(CellId source) const {
  auto it = by_source_.find(source);
  return it == by_source_.end() ? nullptr : &it->second;
}

const ProjectionStore::SheetList* ProjectionStore::sheet_list(SheetId sheet) const {
  auto it = by_sheet_.find(sheet);
  return it == by_sheet_.end() ? nullptr : &it->second;
}

std::optional<ProjectionHit> find_projection_at(const ProjectionStore& store, SheetId sheet, std::uint32_t row,
                                                std::uint32_t col) {
  const ProjectionStore::SheetList* list = store.sheet_list(sheet);
  if (!list) return std::nullopt;
  auto end =
      std::partition_point(list->begin(), list->end(), [&](const ProjectionRect& r) { return r.start_row <= row; });
  for (auto it = end; it != list->begin();) {
    --it;
    if (contains(*it, row, col)) return ProjectionHit{it->source, row - it->start_row, col - it->start_col};
  }
  return std::nullopt;
}

namespace {

// The blocker a spill by `source` meets at (row, col), if any.
std::optional<CellId> blocker_at(const ProjectionStore& store, const SheetMirror* sm, SheetId sheet, std::uint32_t row,
                                 std::uint32_t col, CellId source) {
  if (auto hit = find_projection_at(store, sheet, row, col)) {
    if (hit->source != source) return hit->source;
    return std::nullopt;
  }
  if (!sm) return std::nullopt;
  auto p = sm->positions.find(GridPos{row, col});
  if (!p) return std::nullopt;
  RecordRef rec = sm->owner ? sm->owner->record_on(*sm, *p) : nullptr;
  if (rec && (!rec->value.is_null() || rec->has_formula())) return *p;
  return std::nullopt;
}

}  // namespace

namespace internal {

std::optional<CellId> find_spill_blocker(const ProjectionStore& store, const CellMirror& mirror, SheetId sheet,
                                         std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols,
                                         CellId source, std::uint64_t walk_limit) {
  // Nothing can be placed past the grid, so the area stops at its edge.
  const std::uint64_t row_end = std::min<std::uint64_t>(std::uint64_t{row} + rows, base::kMaxRows);
  const std::uint64_t col_end = std::min<std::uint64_t>(std::uint64_t{col} + cols, base::kMaxCols);
  if (row >= row_end || col >= col_end) return std::nullopt;
  const SheetMirror* sm = mirror.sheet(sheet);

  if ((row_end - row) * (col_end - col) <= walk_limit) {
    for (std::uint64_t r = row; r < row_end; ++r)
      for (std::uint64_t c = col; c < col_end; ++c) {
        if (r == row && c == col) continue;
        if (auto b = blocker_at(store, sm, sheet, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), source))
          return b;
      }
    return std::nullopt;
  }

  // A large area: only placed cells and cells under other spills can block,
  // so visit those and keep the first in row-major order.
  std::optional<std::pair<std::uint64_t, CellId>> best;  // (row-major index, blocker)
  const std::uint64_t width = col_end - col;
  auto order = [&](std::uint64_t r, std::uint64_t c) { return (r - row) * width + (c - col); };
  auto consider = [&](std::uint64_t r, std::uint64_t c) {
    if ((r == row && c == col) || (best && order(r, c) >= best->first)) return false;
    auto b = blocker_at(store, sm, sheet, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), source);
    if (b) best = {order(r, c), *b};
    return b.has_value();
  };
  if (sm)
    sm->positions.for_each([&](GridPos pos, CellId) {
      if (pos.row >= row && pos.row < row_end && pos.col >= col && pos.col < col_end) consider(pos.row, pos.col);
    });
  if (const ProjectionStore::SheetList* list = store.sheet_list(sheet)) {
    for (const ProjectionRect& p : *list) {
      if (p.source == source) continue;
      const std::uint64_t r0 = std::max<std::uint64_t>(row, p.start_row);
      const std::uint64_t r1 = std::min<std::uint64_t>(row_end, std::uint64_t{p.start_row} + p.rows);
      const std::uint64_t c0 = std::max<std::uint64_t>(col, p.start_col);
      const std::uint64_t c1 = std::min<std::uint64_t>(col_end, std::uint64_t{p.start_col} + p.cols);
      bool found = false;
      for (std::uint64_t r = r0; r < r1 && !found; ++r)
        for (std::uint64_t c = c0; c < c1 && !found; ++c) found = consider(r, c);
    }
  }
  if (!best) return std::nullopt;
  return best->second;
}

}  // namespace internal

std::optional<CellId> find_spill_blocker(const ProjectionStore& store, const CellMirror& mirror, SheetId sheet,
                                         std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols,
                                         CellId source) {
  // Past this many cells, visiting only what can block is cheaper than the walk.
  constexpr std::uint64_t kWalkLimit = 1 << 16;
  return internal::find_spill_blocker(store, mirror, sheet, row, col, rows, cols, source, kWalkLimit);
}

}  // namespace mirror
