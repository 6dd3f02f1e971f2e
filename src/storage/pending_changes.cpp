#include "storage/pending_changes.h"

#include <boost/unordered/unordered_flat_set.hpp>
#include <algorithm>
#include <string>

#include "document/format_layers.h"
#include "storage/table_format.h"
#include "storage/viewport/binary.h"
#include "storage/viewport/cf_cache.h"
#include "storage/viewport/decorations.h"
#include "storage/viewport/display_text.h"
#include "storage/viewport/palette.h"
#include "values/colors.h"

namespace storage {
namespace {

std::optional<base::SheetId> sheet_of_text(std::string_view text) {
  auto id = base::parse_uuid(text);
  if (!id) return std::nullopt;
  return base::SheetId{*id};
}

// Display texts and decoration bits, as the host draws the changed cells.
void complete_for_drawing(StorageEngine& engine, scheduler::RecalcResult& changes) {
  fill_display_texts(engine, changes.changed_cells);
  mark_changed_cell_flags(engine, changes.changed_cells);
}

// One patch per registered viewport of the sheet, in the registry's order.
void append_sheet_patches(const StorageEngine& engine, const scheduler::RecalcResult& changes, base::SheetId sheet,
                          const PaletteTrailer* trailer, KeyedPatches& out) {
  const std::string hex = base::id_hex(sheet);
  const std::optional<ColourOverrides> colours = cf_colour_overrides(engine, sheet);
  for (const auto& [id, v] : engine.viewports) {
    if (v.sheet_id != sheet) continue;
    const PatchWindow window{v.start_row, v.start_col, v.end_row, v.end_col};
    out.emplace_back(id, encode_viewport_patch(changes, hex, window, trailer, colours ? &*colours : nullptr));
  }
}

}  // namespace

std::vector<base::SheetId> sheets_of_changes(const scheduler::RecalcResult& changes) {
  std::vector<base::SheetId> out;
  boost::unordered_flat_set<base::SheetId, base::IdHash> seen;
  // Runs of one sheet are the common case: the text is parsed once per run.
  std::string_view last;
  auto note = [&](std::string_view text) {
    if (!last.empty() && text == last) return;
    last = text;
    if (auto sheet = sheet_of_text(text); sheet && seen.insert(*sheet).second) out.push_back(*sheet);
  };
  for (const auto& c : changes.changed_cells) note(c.sheet_id);
  for (const auto& p : changes.projection_changes) note(p.sheet_id);
  return out;
}

void refresh_cf_for_changed_sheets(StorageEngine& engine, const scheduler::RecalcResult& changes) {
  if (engine.cf_caches.empty()) return;
  for (base::SheetId sheet : sheets_of_changes(changes))
    if (engine.cf_caches.contains(sheet)) refresh_sheet_cf_cache(engine, sheet);
}

void set_pending_recalc(StorageEngine& engine, scheduler::RecalcResult& recalc) {
  refresh_cf_for_changed_sheets(engine, recalc);
  fill_display_texts(engine, recalc.changed_cells);
  // Without a column-schema store the annotations stay as the
  // recalculation left them; with one, they are replaced (even by none).
  if (engine.schema_map) {
    std::vector<base::CellId> cells;
    cells.reserve(recalc.changed_cells.size());
    for (const auto& c : recalc.changed_cells)
      if (auto id = base::parse_uuid(c.cell_id)) cells.push_back(base::CellId{*id});
    bind_map_columns(*engine.schema_map, engine);
    recalc.validation_annotations =
        build_validation_annotations(engine, cells, map_schemas_by_position(*engine.schema_map, engine));
  }
  if (!engine.pending_recalc) {
    engine.pending_recalc = recalc;
    return;
  }
  // A set never encoded (an edit whose reply carries no patches) is still
  // to be drawn: the newer set follows it and wins where both name a cell,
  // a position or a spill.
  scheduler::RecalcResult& pending = *engine.pending_recalc;
  auto place = [](const scheduler::ChangedCell& c) {
    return c.sheet_id + '/' + std::to_string(c.row) + '/' + std::to_string(c.col);
  };
  boost::unordered_flat_set<std::string> cells, places, sources;
  for (const auto& c : recalc.changed_cells) {
    cells.insert(c.cell_id);
    if (c.row != scheduler::kUnplaced && c.col != scheduler::kUnplaced) places.insert(place(c));
  }
  for (const auto& p : recalc.projection_changes) sources.insert(p.sheet_id + p.source_cell_id);
  std::erase_if(pending.changed_cells,
                [&](const scheduler::ChangedCell& c) { return cells.contains(c.cell_id) || places.contains(place(c)); });
  std::erase_if(pending.projection_changes,
                [&](const scheduler::ProjectionChange& p) { return sources.contains(p.sheet_id + p.source_cell_id); });
  pending.changed_cells.insert(pending.changed_cells.end(), recalc.changed_cells.begin(), recalc.changed_cells.end());
  pending.projection_changes.insert(pending.projection_changes.end(), recalc.projection_changes.begin(),
                                    recalc.projection_changes.end());
  pending.errors = recalc.errors;
  pending.validation_annotations = recalc.validation_annotations;
  pending.metrics = recalc.metrics;
  pending.old_values = recalc.old_values;
}

KeyedPatches take_viewport_patch_entries(StorageEngine& engine) {
  KeyedPatches out;
  if (!engine.pending_recalc) return out;
  scheduler::RecalcResult changes = std::move(*engine.pending_recalc);
  engine.pending_recalc.reset();
  refresh_cf_for_changed_sheets(engine, changes);
  // Without a viewport nothing is drawn: no texts to render a second time.
  if (engine.viewports.empty()) return out;
  complete_for_drawing(engine, changes);
  for (base::SheetId sheet : sheets_of_changes(changes)) append_sheet_patches(engine, changes, sheet, nullptr, out);
  return out;
}

std::vector<std::uint8_t> encode_viewport_patches(StorageEngine& engine) {
  return frame_viewport_patches(take_viewport_patch_entries(engine));
}

std::vector<std::uint8_t> encode_sheet_patches(StorageEngine& engine, scheduler::RecalcResult& changes,
                                               base::SheetId sheet) {
  if (engine.cf_caches.contains(sheet) && !changes.changed_cells.empty()) refresh_sheet_cf_cache(engine, sheet);
  complete_for_drawing(engine, changes);
  KeyedPatches out;
  append_sheet_patches(engine, changes, sheet, nullptr, out);
  return frame_viewport_patches(out);
}

KeyedPatches cells_patch_entries(StorageEngine& engine, base::SheetId sheet, std::span<const RenderedCell> cells) {
  const std::string sheet_hex = base::id_hex(sheet);
  const base::GridIndex* grid = engine.grid(sheet);
  const values::ThemeColors theme(engine.theme_colors.begin(), engine.theme_colors.end());
  SheetPalette& palette = engine.palettes.try_emplace(sheet).first->second;
  const std::size_t base_index = palette.formats.size();
  const document::TableFormatAt table_at = table_format_at(engine);

  scheduler::RecalcResult changes;
  changes.changed_cells.reserve(cells.size());
  for (const RenderedCell& in : cells) {
    const values::CellValue* value = engine.mirror->value_in_sheet(sheet, in.cell);
    if (!value) value = engine.mirror->value_at(sheet, in.row, in.col);
    const std::string cell_hex = base::id_hex(in.cell);
    const auto table = table_at(sheet, in.row, in.col);
    model::CellFormat format =
        document::get_resolved_format(engine.storage, sheet, cell_hex, in.row, in.col, table ? &*table : nullptr, grid);
    model::resolve_theme_colors(format, theme);
    scheduler::ChangedCell c;
    c.cell_id = cell_hex;
    c.sheet_id = sheet_hex;
    c.row = in.row, c.col = in.col;
    if (value) c.value = *value;
    c.format_idx = build_palette(palette, format).value_or(0);
    changes.changed_cells.push_back(std::move(c));
  }
  std::optional<PaletteTrailer> trailer;
  if (palette.formats.size() > base_index) {
    const auto first = static_cast<std::uint16_t>(base_index);
    trailer = PaletteTrailer{first, encode_palette_entries(std::span(palette.formats).subspan(base_index), first)};
  }
  complete_for_drawing(engine, changes);
  KeyedPatches out;
  append_sheet_patches(engine, changes, sheet, trailer ? &*trailer : nullptr, out);
  return out;
}

std::vector<std::uint8_t> encode_cells_patch(StorageEngine& engine, base::SheetId sheet,
                                             std::span<const RenderedCell> cells) {
  return frame_viewport_patches(cells_patch_entries(engine, sheet, cells));
}

void add_viewport_cells_as_changes(const StorageEngine& engine, base::SheetId sheet, scheduler::RecalcResult& changes) {
  if (!engine.mirror) return;
  const std::string sheet_hex = base::id_hex(sheet);
  boost::unordered_flat_set<base::GridPos, base::PositionHash> listed;
  for (const auto& c : changes.changed_cells)
    if (c.row != scheduler::kUnplaced && c.col != scheduler::kUnplaced && sheet_of_text(c.sheet_id) == sheet)
      listed.insert({c.row, c.col});
  // Positions past the sheet's extent hold nothing; a window is drawn at
  // most as large as a binary payload may be.
  const std::uint32_t rows = engine.mirror->row_count(sheet).value_or(0);
  const std::uint32_t cols = engine.mirror->col_count(sheet).value_or(0);
  static const std::string kNoCell(32, '0');
  for (const auto& [id, v] : engine.viewports) {
    if (v.sheet_id != sheet || v.start_row > v.end_row || v.start_col > v.end_col || rows == 0 || cols == 0) continue;
    const std::uint32_t end_row = std::min(v.end_row, rows - 1), end_col = std::min(v.end_col, cols - 1);
    if (v.start_row > end_row || v.start_col > end_col) continue;
    if (std::uint64_t{end_row - v.start_row + 1} * (end_col - v.start_col + 1) > kMaxViewportCells) continue;
    for (std::uint32_t r = v.start_row; r <= end_row; ++r)
      for (std::uint32_t c = v.start_col; c <= end_col; ++c) {
        if (!listed.insert({r, c}).second) continue;
        scheduler::ChangedCell out;
        auto cell = engine.mirror->cell_id_at(sheet, r, c);
        out.cell_id = cell ? base::id_hex(*cell) : kNoCell;
        out.sheet_id = sheet_hex;
        out.row = r, out.col = c;
        if (const values::CellValue* value = engine.mirror->value_at(sheet, r, c)) out.value = *value;
        changes.changed_cells.push_back(std::move(out));
      }
  }
}

}  // namespace storage
