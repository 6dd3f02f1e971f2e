// A table as the table queries answer it, the part of a table a cell is,
// and one entry of the workbook-wide table listing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "model/position_records.h"
#include "model/table_column_records.h"

namespace model {

struct TableInfo {
  std::string id;
  std::string name;
  std::string display_name;
  std::string sheet_id;
  SheetRangeRaw range;
  std::vector<TableColumn> columns;
  bool has_header_row = true;
  bool has_totals_row = false;
  std::string style;
  bool banded_rows = true;
  bool banded_columns = false;
  bool emphasize_first_column = false;
  bool emphasize_last_column = false;
  bool show_filter_buttons = true;
};

// "header", "data" or "totals"; the column name is empty past the table's
// column list.
struct HitRegion {
  std::string table_name;
  std::string region;
  std::uint32_t column_index = 0;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  bool has_headers = false;
  bool has_totals = false;
  std::string column_name;
};

struct SheetTableInfo {
  std::string sheet_id;
  TableInfo table;
};

const json::RecordSpec<TableInfo>& json_spec(json::Tag<TableInfo>);
const json::RecordSpec<HitRegion>& json_spec(json::Tag<HitRegion>);
const json::RecordSpec<SheetTableInfo>& json_spec(json::Tag<SheetTableInfo>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::TableInfo);
ZUV_JSON_EXTERN_CODEC(std::vector<model::TableInfo>);
ZUV_JSON_EXTERN_CODEC(model::HitRegion);
ZUV_JSON_EXTERN_CODEC(std::vector<model::SheetTableInfo>);
