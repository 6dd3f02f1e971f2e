#include "storage/cell_identity_queries.h"

#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>

#include "document/reads.h"
#include "graph/extraction.h"
#include "storage/merges.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

bool holds(std::uint32_t lo, std::uint32_t hi, std::uint32_t v) { return lo <= v && v <= hi; }

// Both rectangles include their ends; the viewport's end may be any u32.
bool meets(const model::SheetRangeRaw& a, std::uint64_t r0, std::uint64_t c0, std::uint64_t r1, std::uint64_t c1) {
  return r0 <= a.end_row && c0 <= a.end_col && r1 >= a.start_row && c1 >= a.start_col;
}

model::MergeRegion region_of(const MergedRange& m) {
  return model::MergeRegion::at({m.merge.top_left_id, m.merge.bottom_right_id},
                                {m.start_row, m.start_col, m.end_row, m.end_col});
}

std::vector<model::CellLocation> locate_all(const StorageEngine& engine, std::span<const base::CellId> cells) {
  std::vector<model::CellLocation> out;
  out.reserve(cells.size());
  for (base::CellId c : cells)
    if (auto at = locate_cell(engine, c)) out.push_back(std::move(*at));
  return out;
}

std::optional<base::CellId> mirror_cell_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                           std::uint32_t col) {
  return engine.mirror->cell_id_at(sheet, row, col);
}

}  // namespace

std::optional<std::string> grid_cell_id_text(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                             std::uint32_t col) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr) return std::nullopt;
  auto id = grid->cell_at(row, col);
  if (!id) return std::nullopt;
  return base::id_hex(*id);
}

std::optional<std::string> document_cell_id_text(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                                 std::uint32_t col) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr || row >= grid->row_ids().size() || col >= grid->col_ids().size()) return std::nullopt;
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  auto cell_grid = sheet_map ? document::get_sheet_cell_grid(*sheet_map) : std::nullopt;
  if (!cell_grid) return std::nullopt;
  auto stored = document::grid_cell_id_text(*cell_grid, base::id_hex(grid->row_ids()[row]),
                                            base::id_hex(grid->col_ids()[col]));
  auto id = stored ? base::parse_id_hex(*stored) : std::nullopt;
  if (!id) return std::nullopt;
  return base::id_hex(*id);
}

std::optional<model::CellLocation> locate_cell(const StorageEngine& engine, base::CellId cell) {
  auto sheet = engine.mirror->sheet_of(cell);
  auto pos = sheet ? engine.mirror->position_of(cell) : std::nullopt;
  if (!pos) return std::nullopt;
  return model::CellLocation{base::id_hex(*sheet), read_sheet_name(engine.storage, *sheet).value_or(""), pos->row,
                             pos->col};
}

std::optional<model::CellLocation> cell_position_by_hex(const StorageEngine& engine, std::string_view hex) {
  auto id = base::parse_id_hex(hex);
  if (!id) return std::nullopt;
  return locate_cell(engine, base::CellId(*id));
}

std::vector<model::CellLocation> dependent_refs(const StorageEngine& engine, std::span<const base::CellId> cells) {
  return locate_all(engine, cells);
}
std::vector<model::CellLocation> precedent_refs(const StorageEngine& engine, std::span<const base::CellId> cells) {
  return locate_all(engine, cells);
}

namespace {

// The single cells a formula names. The graph also keeps the two corners of
// a range too large to list cell by cell, right after the range's entry;
// those are reached through the range and left out.
std::vector<base::CellId> single_cell_precedents(const StorageEngine& engine, graph::PrecedentList list) {
  std::vector<base::CellId> out;
  std::optional<mirror::RangeKey> wide;
  int corners_left = 0;
  for (const graph::PrecedentEntry& e : list) {
    if (e.is_range()) {
      const mirror::RangeKey k = e.range_key();
      const std::uint64_t cells = (std::uint64_t{k.last_row} - k.first_row + 1) * (std::uint64_t{k.last_col} - k.first_col + 1);
      wide = !e.selective() && cells > graph::kMaxExpandedCells ? std::optional(k) : std::nullopt;
      corners_left = wide ? 2 : 0;
      continue;
    }
    if (corners_left > 0) {
      --corners_left;
      auto sheet = engine.mirror->sheet_of(e.cell_id());
      auto pos = sheet ? engine.mirror->position_of(e.cell_id()) : std::nullopt;
      if (pos && *sheet == wide->sheet && (pos->row == wide->first_row || pos->row == wide->last_row) &&
          (pos->col == wide->first_col || pos->col == wide->last_col))
        continue;
      corners_left = 0;
    }
    out.push_back(e.cell_id());
  }
  return out;
}

std::vector<base::CellId> single_cell_precedents_of(const StorageEngine& engine, base::CellId formula) {
  auto list = engine.scheduler->graph.precedents(formula);
  return list ? single_cell_precedents(engine, *list) : std::vector<base::CellId>{};
}

}  // namespace

std::vector<model::CellLocation> dependents_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col) {
  auto cell = mirror_cell_at(engine, sheet, row, col);
  const graph::CellIdSet* set = cell ? engine.scheduler->graph.dependents(*cell) : nullptr;
  if (set == nullptr) return {};
  std::vector<base::CellId> ids;
  set->for_each([&](base::CellId id) {
    const auto named = single_cell_precedents_of(engine, id);
    if (std::find(named.begin(), named.end(), *cell) != named.end()) ids.push_back(id);
  });
  return dependent_refs(engine, ids);
}

std::vector<model::CellLocation> precedents_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col) {
  auto cell = mirror_cell_at(engine, sheet, row, col);
  return cell ? precedent_refs(engine, single_cell_precedents_of(engine, *cell)) : std::vector<model::CellLocation>{};
}

namespace {

const mirror::ProjectionRect* source_rect_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                             std::uint32_t col) {
  const auto* list = engine.mirror->projections().sheet_list(sheet);
  if (list == nullptr) return nullptr;
  auto it = std::lower_bound(list->begin(), list->end(), std::pair{row, col}, [](const auto& r, const auto& key) {
    return std::pair{r.start_row, r.start_col} < key;
  });
  return it != list->end() && it->start_row == row && it->start_col == col ? &*it : nullptr;
}

}  // namespace

bool is_projection_source(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return source_rect_at(engine, sheet, row, col) != nullptr;
}

bool is_projected_position(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto hit = mirror::find_projection_at(engine.mirror->projections(), sheet, row, col);
  return hit && (hit->row_offset != 0 || hit->col_offset != 0);
}

std::optional<model::SheetRangeRaw> projection_range(const StorageEngine& engine, base::SheetId sheet,
                                                     std::uint32_t row, std::uint32_t col) {
  const auto* rect = source_rect_at(engine, sheet, row, col);
  const mirror::Projection* p = rect ? engine.mirror->projections().projection_of(rect->source) : nullptr;
  if (p == nullptr || p->rows == 0 || p->cols == 0) return std::nullopt;
  return model::SheetRangeRaw{p->start_row, p->start_col, p->start_row + p->rows - 1, p->start_col + p->cols - 1};
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> projection_source(const StorageEngine& engine,
                                                                         base::SheetId sheet, std::uint32_t row,
                                                                         std::uint32_t col) {
  auto hit = mirror::find_projection_at(engine.mirror->projections(), sheet, row, col);
  if (!hit || (hit->row_offset == 0 && hit->col_offset == 0)) return std::nullopt;
  const mirror::Projection* p = engine.mirror->projections().projection_of(hit->source);
  if (p == nullptr) return std::nullopt;
  return std::pair{p->start_row, p->start_col};
}

std::vector<ProjectionExtent> projections_in_viewport(const StorageEngine& engine, base::SheetId sheet,
                                                      const model::SheetRangeRaw& rect) {
  std::vector<ProjectionExtent> out;
  const auto* list = engine.mirror->projections().sheet_list(sheet);
  if (list == nullptr) return out;
  for (const mirror::ProjectionRect& r : *list) {
    if (r.rows == 0 || r.cols == 0) continue;
    const std::uint64_t last_row = std::uint64_t{r.start_row} + r.rows - 1, last_col = std::uint64_t{r.start_col} + r.cols - 1;
    if (meets(rect, r.start_row, r.start_col, last_row, last_col)) out.push_back({r.start_row, r.start_col, r.rows, r.cols});
  }
  return out;
}

std::vector<model::MergeRegion> all_merges_in_sheet(const StorageEngine& engine, base::SheetId sheet) {
  std::vector<model::MergeRegion> out;
  for (const MergedRange& m : read_sheet_merges(engine.storage, sheet)) out.push_back(region_of(m));
  return out;
}

std::optional<model::MergeAtCell> merge_at_cell_query(const StorageEngine& engine, base::SheetId sheet,
                                                      std::uint32_t row, std::uint32_t col) {
  for (const MergedRange& m : merges_in_range(engine, sheet, CellRect{row, col, row, col}))
    if (holds(m.start_row, m.end_row, row) && holds(m.start_col, m.end_col, col))
      return model::MergeAtCell::of(region_of(m), row, col);
  return std::nullopt;
}

std::optional<model::MergeAtCell> merge_at_cell_spatial(const StorageEngine& engine, base::SheetId sheet,
                                                        std::uint32_t row, std::uint32_t col) {
  auto cached = engine.merge_cache.find(sheet);
  if (cached == engine.merge_cache.end()) return merge_at_cell_query(engine, sheet, row, col);
  for (const MergedRect& r : cached->second)
    if (holds(r.start_row, r.end_row, row) && holds(r.start_col, r.end_col, col))
      return model::MergeAtCell::of(model::MergeRegion::at({}, {r.start_row, r.start_col, r.end_row, r.end_col}), row,
                                    col);
  return std::nullopt;
}

std::vector<model::SheetRangeRaw> merges_in_viewport_spatial(const StorageEngine& engine, base::SheetId sheet,
                                                             const model::SheetRangeRaw& rect) {
  std::vector<model::SheetRangeRaw> out;
  auto cached = engine.merge_cache.find(sheet);
  if (cached == engine.merge_cache.end()) {
    for (const MergedRange& m : merges_in_range(engine, sheet, {rect.start_row, rect.start_col, rect.end_row, rect.end_col}))
      out.push_back({m.start_row, m.start_col, m.end_row, m.end_col});
    return out;
  }
  // One area per top-left id, a later record replacing an earlier one.
  boost::unordered_flat_map<std::string, std::size_t> by_id;
  for (const MergedRect& r : cached->second) {
    if (!meets(rect, r.start_row, r.start_col, r.end_row, r.end_col)) continue;
    model::SheetRangeRaw area{r.start_row, r.start_col, r.end_row, r.end_col};
    if (auto [it, fresh] = by_id.try_emplace(r.id, out.size()); fresh) out.push_back(area);
    else out[it->second] = area;
  }
  return out;
}

}  // namespace storage
