#include "storage/table_format.h"

#include "table/table_styles.h"

namespace storage {

std::optional<model::CellFormat> resolve_table_format_at_cell(const StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t row, std::uint32_t col) {
  if (!engine.mirror) return std::nullopt;
  for (const mirror::TableRecord& t : engine.mirror->table_records()) {
    const mirror::TableArea& a = t.range;
    if (row < a.first_row || row > a.last_row || col < a.first_col || col > a.last_col) continue;
    // Tables name their sheet in more than one UUID form.
    auto id = base::parse_uuid(t.sheet_id);
    if (!id || base::SheetId{*id} != sheet) continue;
    return table::table_cell_format(table::styled_table(t), row, col);
  }
  return std::nullopt;
}

document::TableFormatAt table_format_at(const StorageEngine& engine) {
  return [&engine](base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
    return resolve_table_format_at_cell(engine, sheet, row, col);
  };
}

}  // namespace storage
