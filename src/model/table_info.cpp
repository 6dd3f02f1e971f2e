#include "model/table_info.h"

#include "json/spec.h"

namespace model {

using json::field;

const json::RecordSpec<TableInfo>& json_spec(json::Tag<TableInfo>) {
  using T = TableInfo;
  static const json::RecordSpec<T> spec("TableInfo", {
      field("id", &T::id),
      field("name", &T::name),
      field("displayName", &T::display_name),
      field("sheetId", &T::sheet_id),
      field("range", &T::range),
      field("columns", &T::columns),
      field("hasHeaderRow", &T::has_header_row),
      field("hasTotalsRow", &T::has_totals_row),
      field("style", &T::style),
      field("bandedRows", &T::banded_rows),
      field("bandedColumns", &T::banded_columns),
      field("emphasizeFirstColumn", &T::emphasize_first_column),
      field("emphasizeLastColumn", &T::emphasize_last_column),
      field("showFilterButtons", &T::show_filter_buttons),
  });
  return spec;
}

const json::RecordSpec<HitRegion>& json_spec(json::Tag<HitRegion>) {
  using H = HitRegion;
  static const json::RecordSpec<H> spec("HitRegion", {
      field("tableName", &H::table_name),
      field("region", &H::region),
      field("columnIndex", &H::column_index),
      field("startRow", &H::start_row),
      field("startCol", &H::start_col),
      field("endRow", &H::end_row),
      field("endCol", &H::end_col),
      field("hasHeaders", &H::has_headers),
      field("hasTotals", &H::has_totals),
      field("columnName", &H::column_name),
  });
  return spec;
}

const json::RecordSpec<SheetTableInfo>& json_spec(json::Tag<SheetTableInfo>) {
  using S = SheetTableInfo;
  static const json::RecordSpec<S> spec("SheetTableInfo", {
      field("sheetId", &S::sheet_id),
      field("table", &S::table),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::TableInfo);
ZUV_JSON_CODEC(std::vector<model::TableInfo>);
ZUV_JSON_CODEC(model::HitRegion);
ZUV_JSON_CODEC(std::vector<model::SheetTableInfo>);
