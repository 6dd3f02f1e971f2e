#include "document/table_specs.h"

#include "document/internal/read_out.h"
#include "document/keys.h"
#include "json/record_io.h"

namespace document {

namespace {
using internal::bool_of;
using internal::text_of;
using internal::u32_of;
}  // namespace

model::TableSpec read_table_spec(const crdt::MapRef& map) {
  model::TableSpec t;
  auto text = [&](std::string_view k) { return text_of(map.get(k)); };
  auto flag = [&](std::string_view k, bool fallback) { return bool_of(map.get(k)).value_or(fallback); };
  auto u32 = [&](std::string_view k) { return u32_of(map.get(k)); };
  if (auto columns = text(key::kTableColumns)) t.columns = model::read_table_column_list(*columns);
  if (auto id = u32(key::kId)) t.id = *id;
  else if (auto id_text = text(key::kId)) t.id = model::parse_decimal_u32(*id_text).value_or(0);
  t.name = text(key::kName).value_or(std::string());
  t.display_name = text(key::kTableDisplayName).value_or(std::string());
  t.range_ref = text(key::kTableRangeRef).value_or(std::string());
  t.has_header_row = flag(key::kTableHasHeaderRow, true);
  t.has_totals_row = flag(key::kTableHasTotalsRow, false);
  t.style_name = text(key::kTableStyleName);
  t.show_row_stripes = flag(key::kTableShowRowStripes, true);
  t.show_column_stripes = flag(key::kTableShowColumnStripes, false);
  t.show_first_column = flag(key::kTableShowFirstColumn, false);
  t.show_last_column = flag(key::kTableShowLastColumn, false);
  t.auto_filter_ref = text(key::kTableAutoFilterRef);
  t.auto_filter_xr_uid = text(key::kTableAutoFilterXrUid);
  t.header_row_dxf_id = u32(key::kTableHeaderRowDxfId);
  t.data_dxf_id = u32(key::kTableDataDxfId);
  t.totals_row_dxf_id = u32(key::kTableTotalsRowDxfId);
  t.header_row_border_dxf_id = u32(key::kTableHeaderRowBorderDxfId);
  t.table_border_dxf_id = u32(key::kTableTableBorderDxfId);
  t.totals_row_border_dxf_id = u32(key::kTableTotalsRowBorderDxfId);
  t.header_row_cell_style = text(key::kTableHeaderRowCellStyle);
  t.data_cell_style = text(key::kTableDataCellStyle);
  t.totals_row_cell_style = text(key::kTableTotalsRowCellStyle);
  t.table_type = text(key::kTableTableType);
  t.totals_row_shown = bool_of(map.get(key::kTableTotalsRowShown));
  t.connection_id = u32(key::kTableConnectionId);
  t.insert_row = flag(key::kTableInsertRow, false);
  t.insert_row_shift = flag(key::kTableInsertRowShift, false);
  t.published = flag(key::kTablePublished, false);
  t.xr_uid = text(key::kTableXrUid);
  if (auto sort = text(key::kTableSortState))
    if (auto state = model::parse_table_sort_state(*sort)) t.sort_state = std::move(*state);
  if (auto filters = text(key::kTableFilterColumns))
    if (auto columns = model::parse_filter_columns(*filters)) t.filter_columns = std::move(*columns);
  return t;
}

std::vector<model::TableSpec> read_sheet_table_specs(const crdt::MapRef& sheet_map, const std::vector<std::string>& keys) {
  std::vector<model::TableSpec> out;
  auto tables = crdt::as_map(sheet_map.get(key::kTables));
  if (!tables) return out;
  for (const auto& k : keys)
    if (auto entry = crdt::as_map(tables->get(k))) out.push_back(read_table_spec(*entry));
  return out;
}

}  // namespace document
