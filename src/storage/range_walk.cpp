#include "storage/range_walk.h"

#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/hash.h"
#include "crdt/doc.h"
#include "document/cell_format_doc.h"
#include "document/format_layers.h"
#include "document/keys.h"
#include "document/reads.h"
#include "mirror/projections.h"
#include "storage/cell_display.h"
#include "storage/cell_queries.h"
#include "storage/formula_conversion.h"

namespace storage {
namespace {

using base::GridPos;
using values::CellValue;

bool inside(const WalkRect& r, std::uint32_t row, std::uint32_t col) {
  return row >= r.start_row && row <= r.end_row && col >= r.start_col && col <= r.end_col;
}

std::uint64_t area_of(const WalkRect& r) {
  return r.empty() ? 0 : (std::uint64_t{r.end_row} - r.start_row + 1) * (std::uint64_t{r.end_col} - r.start_col + 1);
}

// The rectangle's part inside the index's rows and columns; none when empty.
std::optional<WalkRect> clip(const base::GridIndex& grid, const WalkRect& rect) {
  const std::size_t nr = grid.row_ids().size(), nc = grid.col_ids().size();
  if (rect.empty() || rect.start_row >= nr || rect.start_col >= nc) return std::nullopt;
  return WalkRect{rect.start_row, rect.start_col, static_cast<std::uint32_t>(std::min<std::size_t>(rect.end_row, nr - 1)),
                  static_cast<std::uint32_t>(std::min<std::size_t>(rect.end_col, nc - 1))};
}

// Indexes of the rows (or columns) whose id keys the sheet's format map.
std::vector<std::uint32_t> formatted_lines(const StorageEngine& engine, base::SheetId sheet, const base::GridIndex& grid,
                                           bool rows, std::uint32_t lo, std::uint32_t hi) {
  std::vector<std::uint32_t> out;
  auto map = document::get_sheet_format_map(engine.storage.sheets, sheet,
                                            rows ? document::key::kRowFormats : document::key::kColFormats);
  if (!map) return out;
  for (const std::string& k : map->keys()) {
    auto id = base::parse_id_hex(k);
    if (!id) continue;
    auto at = rows ? grid.row_of(base::RowId(*id)) : grid.col_of(base::ColId(*id));
    if (at && *at >= lo && *at <= hi) out.push_back(*at);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// A line format read once per walk.
class LineFormats {
 public:
  LineFormats(const StorageEngine& engine, base::SheetId sheet, const base::GridIndex& grid, bool rows)
      : engine_(engine), sheet_(sheet), grid_(grid), rows_(rows) {}
  const model::CellFormat* at(std::uint32_t i) {
    auto it = cache_.find(i);
    if (it == cache_.end()) {
      auto f = rows_ ? document::read_row_format(engine_.storage, sheet_, i, &grid_)
                     : document::read_col_format(engine_.storage, sheet_, i, &grid_);
      it = cache_.emplace(i, std::move(f)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  const StorageEngine& engine_;
  base::SheetId sheet_;
  const base::GridIndex& grid_;
  bool rows_;
  boost::unordered_flat_map<std::uint32_t, std::optional<model::CellFormat>> cache_;
};

}  // namespace

std::vector<GridPos> bound_positions(const base::GridIndex& grid, const WalkRect& rect) {
  std::vector<GridPos> out;
  auto clipped = clip(grid, rect);
  if (!clipped) return out;
  if (area_of(*clipped) <= grid.bound_cells()) {
    for (std::uint32_t r = clipped->start_row;; ++r) {
      for (std::uint32_t c = clipped->start_col;; ++c) {
        if (grid.cell_at(r, c)) out.push_back({r, c});
        if (c == clipped->end_col) break;
      }
      if (r == clipped->end_row) break;
    }
    return out;
  }
  for (const auto& [pos, id] : grid.pos_to_id())
    if (inside(*clipped, pos.row, pos.col)) out.push_back(pos);
  std::sort(out.begin(), out.end(), [](const GridPos& a, const GridPos& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return out;
}

std::optional<std::string> shown_formula(const StorageEngine& engine, base::SheetId sheet, base::CellId cell) {
  if (engine.scheduler)
    if (auto it = engine.scheduler->formula_texts.find(cell); it != engine.scheduler->formula_texts.end())
      return it->second.starts_with('=') ? it->second : "=" + it->second;
  if (const formula::IdentityFormula* f = engine.mirror->formula_of(cell)) return to_a1_display(engine, sheet, *f);
  return std::nullopt;
}

std::expected<void, values::ComputeError> walk_range(StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                                                     const WalkOptions& options,
                                                     const std::function<void(const WalkedCell&)>& visit) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return {};
  auto clipped = clip(*grid, rect);
  if (!clipped) return {};
  const WalkRect& w = *clipped;

  // Covered positions of the merges meeting the rectangle, to their anchors.
  boost::unordered_flat_map<GridPos, GridPos, base::PositionHash> covered;
  std::uint64_t covered_count = 0;
  const auto merges = merges_in_range(engine, sheet, {w.start_row, w.start_col, w.end_row, w.end_col});
  for (const MergedRange& m : merges) {
    const WalkRect part{std::max(m.start_row, w.start_row), std::max(m.start_col, w.start_col),
                        std::min(m.end_row, w.end_row), std::min(m.end_col, w.end_col)};
    covered_count += area_of(part);
  }
  if (auto ok = check_listed_positions(covered_count); !ok) return ok;
  for (const MergedRange& m : merges) {
    const GridPos anchor{m.start_row, m.start_col};
    for (std::uint32_t r = std::max(m.start_row, w.start_row); r <= std::min(m.end_row, w.end_row); ++r)
      for (std::uint32_t c = std::max(m.start_col, w.start_col); c <= std::min(m.end_col, w.end_col); ++c)
        if (GridPos{r, c} != anchor) covered.insert_or_assign(GridPos{r, c}, anchor);
  }

  const std::vector<std::uint32_t> rows_fmt = formatted_lines(engine, sheet, *grid, true, w.start_row, w.end_row);
  const std::vector<std::uint32_t> cols_fmt = formatted_lines(engine, sheet, *grid, false, w.start_col, w.end_col);
  const std::uint64_t rows_n = std::uint64_t{w.end_row} - w.start_row + 1, cols_n = std::uint64_t{w.end_col} - w.start_col + 1;
  const mirror::ProjectionStore::SheetList* spills = engine.mirror->projections().sheet_list(sheet);

  // Visit every position when that costs no more than gathering the
  // positions that hold something.
  std::uint64_t spill_count = 0;
  if (spills)
    for (const auto& p : *spills) {
      if (p.rows == 0 || p.cols == 0) continue;
      const WalkRect part{std::max(p.start_row, w.start_row), std::max(p.start_col, w.start_col),
                          std::min<std::uint32_t>(p.start_row + p.rows - 1, w.end_row),
                          std::min<std::uint32_t>(p.start_col + p.cols - 1, w.end_col)};
      spill_count += area_of(part);
    }
  const std::uint64_t gathered = grid->bound_cells() + spill_count + covered.size() + rows_fmt.size() * cols_n +
                                 cols_fmt.size() * rows_n;
  std::vector<GridPos> positions;
  if (area_of(w) <= gathered) {
    if (auto ok = check_listed_positions(area_of(w)); !ok) return ok;
    positions.reserve(area_of(w));
    for (std::uint64_t r = w.start_row; r <= w.end_row; ++r)
      for (std::uint64_t c = w.start_col; c <= w.end_col; ++c)
        positions.push_back({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
  } else {
    if (auto ok = check_listed_positions(gathered); !ok) return ok;
    positions = bound_positions(*grid, w);
    for (const auto& [pos, anchor] : covered) positions.push_back(pos);
    if (spills)
      for (const auto& p : *spills)
        for (std::uint64_t r = std::max(p.start_row, w.start_row);
             r < std::uint64_t{p.start_row} + p.rows && r <= w.end_row; ++r)
          for (std::uint64_t c = std::max(p.start_col, w.start_col);
               c < std::uint64_t{p.start_col} + p.cols && c <= w.end_col; ++c)
            positions.push_back({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
    for (std::uint32_t r : rows_fmt)
      for (std::uint64_t c = w.start_col; c <= w.end_col; ++c) positions.push_back({r, static_cast<std::uint32_t>(c)});
    for (std::uint32_t c : cols_fmt)
      for (std::uint64_t r = w.start_row; r <= w.end_row; ++r) positions.push_back({static_cast<std::uint32_t>(r), c});
    std::sort(positions.begin(), positions.end(), [](const GridPos& a, const GridPos& b) {
      return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  }

  LineFormats row_formats(engine, sheet, *grid, true), col_formats(engine, sheet, *grid, false);
  const values::ThemeColors theme(engine.theme_colors.begin(), engine.theme_colors.end());
  for (const GridPos& at : positions) {
    std::optional<base::CellId> id = grid->cell_at(at.row, at.col);
    if (!covered.empty())
      if (auto it = covered.find(at); it != covered.end())
        if (auto anchor = grid->cell_at(it->second.row, it->second.col)) id = anchor;
    const model::CellFormat* row_format = row_formats.at(at.row);
    const model::CellFormat* col_format = col_formats.at(at.col);
    WalkedCell cell;
    cell.row = at.row;
    cell.col = at.col;
    if (id) {
      cell.id = id;
      cell.value = cell_value_by_id(engine, sheet, *id);
      cell.formula = shown_formula(engine, sheet, *id);
      const base::IdHexBuf id_text = base::encode_id_hex(id->v);
      auto props = document::read_cell_properties(engine.storage, sheet, std::string_view(id_text.data(), id_text.size()));
      const model::CellFormat* own = props && props->format ? &*props->format : nullptr;
      if (cell.value.is_null() && !cell.formula && !row_format && !own && !col_format) continue;
      const model::CellFormat none;
      cell.format = document::layer_formats(col_format, row_format, nullptr, own ? own : &none);
    } else {
      cell.by_position = true;
      const CellValue* v = engine.mirror->value_at(sheet, at.row, at.col);
      if (v && !v->is_null()) {
        const CellValue* shown = mirror::top_left_or_self(*v);
        if (shown) cell.value = *shown;
        if (auto hit = mirror::find_projection_at(engine.mirror->projections(), sheet, at.row, at.col))
          cell.id = hit->source;
      } else if (!options.formatted_empty || (!row_format && !col_format)) {
        continue;
      }
      cell.format = document::layer_formats(col_format, row_format, nullptr, nullptr);
    }
    model::resolve_theme_colors(cell.format, theme);
    if (!cell.value.is_null()) cell.display = format_display_text(engine, cell.value, cell.format.number_format);
    visit(cell);
  }
  return {};
}

}  // namespace storage
