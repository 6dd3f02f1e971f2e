#include "storage/active_cell.h"

#include <optional>

#include "document/cell_format_doc.h"
#include "document/format_layers.h"
#include "formats/detection.h"
#include "formats/value_display.h"
#include "json/value.h"
#include "json/writer.h"
#include "mirror/cell_mirror.h"
#include "storage/cell_display.h"
#include "storage/merges.h"
#include "storage/range_walk.h"
#include "storage/sheet_meta.h"
#include "storage/viewport/decorations.h"
#include "values/cell_value_json.h"

namespace storage {
namespace {

using values::CellValue;

// A covered cell of a merge reads the merge's top-left cell.
base::CellId source_cell(StorageEngine& engine, base::SheetId sheet, base::CellId cell, const base::GridPos& at) {
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return cell;
  for (const MergedRange& m : merges_in_range(engine, sheet, {at.row, at.col, at.row, at.col})) {
    if (m.start_row == at.row && m.start_col == at.col) return cell;
    if (auto top_left = grid->cell_at(m.start_row, m.start_col)) return *top_left;
    return cell;
  }
  return cell;
}

// The edit box shows a date or time in one fixed English pattern.
std::optional<std::string> edit_text(const CellValue& value, const std::string& code) {
  if (!value.is_number() || !formats::is_date_time_format(code)) return std::nullopt;
  const std::string bare = formats::strip_format_literals(code);
  const bool date = formats::has_date_tokens(bare), time = formats::has_time_tokens(bare);
  const char* pattern = time && !date ? "h:mm:ss AM/PM" : time ? "M/d/yyyy h:mm:ss AM/PM" : "M/d/yyyy";
  return formats::format_cell_value(value, pattern, formats::en_us_locale()).text;
}

void write_metadata(json::TextWriter& w, const document::CellProperties& p) {
  if (!p.provenance && !p.validation && !p.connection_id && p.extra.empty()) return;
  w.key("metadata");
  w.begin_object();
  for (const auto& [key, text] : {std::pair{"provenance", &p.provenance}, std::pair{"validation", &p.validation},
                                  std::pair{"connection_id", &p.connection_id}})
    if (*text) {
      w.key(key);
      w.string(**text);
    }
  for (const auto& [key, value] : p.extra) {
    w.key(key);
    w.value(value);
  }
  w.end_object();
}

}  // namespace

std::string get_active_cell(StorageEngine& engine, base::SheetId sheet, base::CellId cell) {
  const bool is_protected = read_sheet_is_protected(engine.storage, sheet);
  const std::optional<base::GridPos> at = engine.mirror->position_in_sheet(sheet, cell);
  const base::CellId source = at ? source_cell(engine, sheet, cell, *at) : cell;

  const CellValue value = cell_value_by_id(engine, sheet, source);
  const std::optional<std::string> formula = shown_formula(engine, sheet, source);
  const std::string id_text = base::id_hex(cell);
  const auto properties = document::read_cell_properties(engine.storage, sheet, id_text);

  std::optional<model::CellFormat> format;
  if (at)
    format = document::get_resolved_format(engine.storage, sheet, id_text, at->row, at->col, nullptr,
                                           engine.grid(sheet));

  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("cellId");
  w.string(id_text);
  w.key("value");
  values::write_cell_value(w, value);
  if (formula) {
    w.key("formula");
    w.string(*formula);
  }
  if (format) {
    model::CellFormat shown = *format;
    const values::ThemeColors theme(engine.theme_colors.begin(), engine.theme_colors.end());
    model::resolve_theme_colors(shown, theme);
    w.key("format");
    w.value(model::cell_format_to_json(shown));
  }
  if (properties) write_metadata(w, *properties);
  if (format)
    if (auto text = edit_text(value, format->number_format.value_or("General"))) {
      w.key("editText");
      w.string(*text);
    }
  w.key("isFormulaHidden");
  w.boolean(is_protected && properties && properties->format && properties->format->hidden.value_or(false));
  if (at) {
    if (auto link = read_cell_hyperlink(engine.storage, sheet, at->row, at->col)) {
      w.key("hyperlinkUrl");
      w.string(*link);
    }
    if (format && format->number_format) {
      w.key("numberFormat");
      w.string(*format->number_format);
    }
  }
  w.end_object();
  return out;
}

}  // namespace storage
