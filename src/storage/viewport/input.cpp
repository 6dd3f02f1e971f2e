#include "storage/viewport/input.h"

#include <bit>
#include <boost/unordered/unordered_flat_map.hpp>

#include "base/hash.h"
#include "document/format_layers.h"
#include "formats/value_display.h"
#include "storage/cell_display.h"
#include "storage/merges.h"
#include "storage/mirror_formula_cells.h"
#include "storage/sheet_meta.h"
#include "storage/table_format.h"
#include "storage/viewport/cf_cache.h"
#include "storage/viewport/decorations.h"
#include "storage/viewport/display_text.h"
#include "storage/viewport/palette.h"

namespace storage {
namespace {

using base::GridPos;
using values::CellValue;

constexpr float kNoLayoutRowPx = 20.0f;
constexpr float kNoLayoutColPx = 72.0f;

// The value a cell shows: its mirror value (an array by its first element);
// none for a cell the mirror does not know. The grid index placed the cell at
// `at`, where the mirror keeps it too.
CellValue shown_value(const mirror::CellMirror& mirror, base::SheetId sheet, base::CellId cell, GridPos at) {
  const CellValue* v = mirror.value_at(sheet, at.row, at.col);
  if (!v) v = mirror.value_in_sheet(sheet, cell);
  if (!v) return {};
  if (v->is_array()) {
    const auto& a = v->as_array();
    return a.size() == 0 ? CellValue{} : a.data()[0];
  }
  return *v;
}

struct PositionKeyHash {
  std::size_t operator()(const GridPos& p) const noexcept { return base::hash_pair(p.row, p.col); }
};

// Every covered position of a merged area inside the rectangle, to the area's
// top-left position.
boost::unordered_flat_map<GridPos, GridPos, PositionKeyHash> covered_positions(const std::vector<MergedRange>& merges,
                                                                               const ViewportRect& rect) {
  boost::unordered_flat_map<GridPos, GridPos, PositionKeyHash> out;
  for (const MergedRange& m : merges) {
    const std::uint32_t r0 = std::max(m.start_row, rect.start_row);
    const std::uint32_t c0 = std::max(m.start_col, rect.start_col);
    for (std::uint64_t r = r0; r <= m.end_row && r < rect.end_row; ++r)
      for (std::uint64_t c = c0; c <= m.end_col && c < rect.end_col; ++c) {
        const GridPos at{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
        const GridPos anchor{m.start_row, m.start_col};
        if (at != anchor) out.insert_or_assign(at, anchor);
      }
  }
  return out;
}

std::vector<ViewportAxisEntry> axis_entries(const StorageEngine& engine, base::SheetId sheet, std::uint32_t start,
                                            std::uint32_t count, const LayoutIndex* layout, bool rows) {
  std::vector<ViewportAxisEntry> out;
  out.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t i = start + k;
    const bool hidden = rows ? is_row_hidden(engine.storage, sheet, i) : is_col_hidden(engine.storage, sheet, i);
    float size = 0;
    if (!hidden) size = layout ? static_cast<float>(layout->size_of(i)) : (rows ? kNoLayoutRowPx : kNoLayoutColPx);
    out.push_back({i, size, hidden});
  }
  return out;
}

// A data bar or an icon of the position's conditional-format result.
void set_cf_overlay(ViewportInputCell& e, const CfCellResult& r) {
  if (r.data_bar) {
    const CfDataBar& b = *r.data_bar;
    e.data_bar = ViewportDataBar{static_cast<float>(b.fill_percent), b.color.packed(), static_cast<float>(b.axis_position),
                                 b.negative_color ? b.negative_color->packed() : 0u, b.is_negative, b.gradient,
                                 b.show_value, b.show_axis};
  }
  if (r.icon) e.icon = ViewportIcon{!r.icon->show_value, r.icon->set_name, r.icon->icon_index};
}

}  // namespace

double viewport_nan() { return std::bit_cast<double>(std::uint64_t{0x7FF8000000000000}); }

WireValueType wire_value_type(const CellValue& v) {
  switch (v.tag()) {
    case values::ValueTag::Number:
    case values::ValueTag::Array:
      return WireValueType::Number;
    case values::ValueTag::Text:
      return WireValueType::Text;
    case values::ValueTag::Boolean:
      return WireValueType::Boolean;
    case values::ValueTag::Error:
      return WireValueType::Error;
    default:
      return WireValueType::Empty;
  }
}

double wire_number(const CellValue& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_boolean()) return v.as_boolean() ? 1.0 : 0.0;
  return viewport_nan();
}

ViewportInput build_viewport_input(StorageEngine& engine, base::SheetId sheet, const ViewportRect& rect,
                                   std::uint16_t palette_base, bool show_formulas) {
  SheetPalette& palette = engine.palettes.try_emplace(sheet).first->second;
  const base::GridIndex* grid = engine.grid(sheet);
  const SheetDecorations marks(engine, sheet);
  const CfSheetResults* cf = nullptr;
  if (auto it = engine.cf_caches.find(sheet); it != engine.cf_caches.end()) cf = &it->second;
  auto cf_at = [cf](std::uint32_t r, std::uint32_t c) -> const CfCellResult* {
    if (!cf) return nullptr;
    auto it = cf->find(GridPos{r, c});
    return it == cf->end() ? nullptr : &it->second;
  };
  const values::ThemeColors theme(engine.theme_colors.begin(), engine.theme_colors.end());
  const MirrorFormulaCells formula_cells(*engine.mirror);
  const document::GridIndexOf grid_of = [&engine](base::SheetId s) -> const base::GridIndex* { return engine.grid(s); };
  const document::TableFormatAt table_format_at = storage::table_format_at(engine);

  ViewportInput in;
  in.start_row = rect.start_row;
  in.start_col = rect.start_col;
  in.row_count = rect.rows();
  in.col_count = rect.cols();
  const std::size_t n = std::size_t{in.row_count} * in.col_count;
  in.cells.reserve(n);
  std::vector<model::CellFormat> formats;
  formats.reserve(n);

  // Where an axis is empty the rectangle meets nothing.
  std::vector<MergedRange> merges;
  if (n != 0) merges = merges_in_range(engine, sheet, {rect.start_row, rect.start_col, rect.end_row, rect.end_col});
  const auto covered = covered_positions(merges, rect);

  // Column and row formats are read once per column and row of the rectangle.
  std::vector<std::optional<model::CellFormat>> col_formats, row_formats;
  if (grid && n != 0) {
    col_formats.reserve(in.col_count);
    row_formats.reserve(in.row_count);
    for (std::uint32_t c = rect.start_col; c < rect.end_col; ++c)
      col_formats.push_back(document::read_col_format(engine.storage, sheet, c, grid));
    for (std::uint32_t r = rect.start_row; r < rect.end_row; ++r)
      row_formats.push_back(document::read_row_format(engine.storage, sheet, r, grid));
  }
  auto layer_of = [](const std::optional<model::CellFormat>& f) { return f ? &*f : nullptr; };
  // The texts and number of a shown value; a known formula text replaces the
  // formatted value.
  auto show_value = [&engine](ViewportInputCell& e, const CellValue& value, const model::CellFormat& format,
                              const std::string* formula_text) {
    if (formula_text) e.display_text = *formula_text;
    else e.display_text = formats::format_cell_value(value, format.number_format.value_or("General"), engine.locale).text;
    if (value.is_error()) e.error_text = values::error_text(value.error_kind());
    e.number = wire_number(value);
  };

  for (std::uint32_t r = rect.start_row; r < rect.end_row; ++r) {
    for (std::uint32_t c = rect.start_col; c < rect.end_col; ++c) {
      ViewportInputCell e;
      e.row = r;
      e.col = c;
      e.number = viewport_nan();
      std::optional<base::CellId> cell = grid ? grid->cell_at(r, c) : std::nullopt;
      GridPos cell_at{r, c};
      if (!covered.empty()) {
        if (auto it = covered.find(GridPos{r, c}); it != covered.end())
          if (auto anchor = grid->cell_at(it->second.row, it->second.col)) cell = anchor, cell_at = it->second;
      }
      model::CellFormat format;
      const model::CellFormat* col_format = grid ? layer_of(col_formats[c - rect.start_col]) : nullptr;
      const model::CellFormat* row_format = grid ? layer_of(row_formats[r - rect.start_row]) : nullptr;
      if (!grid) {
        // A sheet without a grid: nothing set, nothing shown.
      } else if (!cell) {
        const auto table = table_format_at(sheet, r, c);
        format = document::layer_formats(col_format, row_format, table ? &*table : nullptr, nullptr);
        model::resolve_theme_colors(format, theme);
        // An element of a spilled array has no cell of its own but shows its value.
        if (const CellValue* spilled = engine.mirror->value_at(sheet, r, c); spilled && !spilled->is_null()) {
          const CellValue value = spilled->is_array() ? CellValue{} : *spilled;
          show_value(e, value, format, nullptr);
          e.flags = static_cast<std::uint16_t>(wire_value_type(value));
        }
      } else {
        const CellValue value = shown_value(*engine.mirror, sheet, *cell, cell_at);
        const std::string* formula_text = nullptr;
        if (engine.scheduler)
          if (auto it = engine.scheduler->formula_texts.find(*cell); it != engine.scheduler->formula_texts.end())
            formula_text = &it->second;
        const bool formula = formula_text || engine.mirror->formula_of(*cell) != nullptr;
        const base::IdHexBuf id_text = base::encode_id_hex(cell->v);
        const auto own = document::read_cell_format(engine.storage, sheet, std::string_view(id_text.data(), id_text.size()));
        const model::CellFormat no_own;
        const auto table = table_format_at(sheet, r, c);
        format = document::layer_formats(col_format, row_format, table ? &*table : nullptr, own ? &*own : &no_own);
        if (!format.number_format || *format.number_format == "General")
          if (auto inferred = document::infer_number_format(*cell, formula_cells, engine.storage, table_format_at, grid_of))
            format.number_format = std::move(inferred);
        model::resolve_theme_colors(format, theme);
        // A conditional style wins over every other layer.
        if (const CfCellResult* result = cf_at(r, c)) apply_cf_style_to_format(format, *result);
        if (!value.is_null() || formula) show_value(e, value, format, show_formulas ? formula_text : nullptr);
        e.flags = static_cast<std::uint16_t>(static_cast<std::uint16_t>(wire_value_type(value)) |
                                             marks.position_marks(*cell, r, c) | (formula ? kFlagFormula : 0));
      }
      formats.push_back(std::move(format));
      in.cells.push_back(std::move(e));
    }
  }

  for (std::size_t i = 0; i < in.cells.size(); ++i) {
    ViewportInputCell& e = in.cells[i];
    e.palette_index = build_palette(palette, formats[i]).value_or(0);
    if (const CfCellResult* result = cf_at(e.row, e.col)) set_cf_overlay(e, *result);
  }
  if (palette_base < palette.formats.size())
    in.palette_additions.assign(palette.formats.begin() + palette_base, palette.formats.end());

  in.merges.reserve(merges.size());
  for (const MergedRange& m : merges) in.merges.push_back({m.start_row, m.start_col, m.end_row, m.end_col});

  const SheetLayout* layout = nullptr;
  if (auto it = engine.layouts.find(sheet); it != engine.layouts.end()) layout = &it->second;
  in.rows = axis_entries(engine, sheet, rect.start_row, in.row_count, layout ? &layout->rows : nullptr, true);
  in.cols = axis_entries(engine, sheet, rect.start_col, in.col_count, layout ? &layout->cols : nullptr, false);
  if (layout) {
    in.row_offsets = layout->rows.offsets_in_range(rect.start_row, rect.end_row);
    in.col_offsets = layout->cols.offsets_in_range(rect.start_col, rect.end_col);
  }
  return in;
}

}  // namespace storage
