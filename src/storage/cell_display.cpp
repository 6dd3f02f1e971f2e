#include "storage/cell_display.h"

#include <variant>

#include "formats/value_display.h"
#include "formula/identity.h"
#include "storage/viewport/display_text.h"

namespace storage {

using values::CellValue;

CellValue cell_value_by_id(const StorageEngine& engine, base::SheetId sheet, base::CellId cell) {
  const CellValue* v = nullptr;
  if (auto at = engine.mirror->position_in_sheet(sheet, cell)) v = engine.mirror->value_at(sheet, at->row, at->col);
  if (!v) v = engine.mirror->value_in_sheet(sheet, cell);
  if (!v) return {};
  const CellValue* shown = mirror::top_left_or_self(*v);
  return shown ? *shown : CellValue{};
}

std::string format_display_text(const StorageEngine& engine, const CellValue& value,
                                const std::optional<std::string>& number_format) {
  return formats::format_cell_value(value, number_format.value_or("General"), engine.locale).text;
}

std::string cell_display_text_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                 std::uint32_t col) {
  const CellValue* at = engine.mirror->value_at(sheet, row, col);
  if (!at || at->is_null()) return {};
  const CellValue* shown = mirror::top_left_or_self(*at);
  const CellValue value = shown ? *shown : CellValue{};
  const base::GridIndex* grid = engine.grid(sheet);
  std::optional<base::CellId> cell = engine.mirror->cell_id_at(sheet, row, col);
  if (!cell && grid) cell = grid->cell_at(row, col);
  return DisplayTexts(engine).render(value, sheet, cell, row, col);
}

}  // namespace storage
