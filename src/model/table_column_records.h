// A stored table's columns: the column record of tables the engine keeps,
// the fuller column record of tables read from a spreadsheet file, the
// totals-row functions both share, and the stored table as read back.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/spec_fwd.h"

namespace json {
struct Error;
}

namespace model {

enum class TotalsFunction : std::uint8_t { Average, Count, CountNums, Max, Min, StdDev, Sum, Var, Custom, None };

// Array form: exactly six values.
struct TableColumn {
  std::string id;
  std::string name;
  std::uint32_t index = 0;
  std::optional<TotalsFunction> totals_function;
  std::optional<std::string> totals_label;
  std::optional<std::string> calculated_formula;
};

// Array form: at least id and name; the rest may be left off at the end.
struct TableColumnSpec {
  std::uint32_t id = 0;
  std::string name;
  std::optional<std::string> totals_label;
  std::optional<TotalsFunction> totals_function;
  std::optional<std::string> calculated_formula;
  bool calculated_formula_array = false;
  std::optional<std::string> totals_row_formula;
  bool totals_row_formula_array = false;
  std::optional<std::uint32_t> header_row_dxf_id;
  std::optional<std::uint32_t> data_dxf_id;
  std::optional<std::uint32_t> totals_row_dxf_id;
  std::optional<std::string> header_row_cell_style;
  std::optional<std::string> data_cell_style;
  std::optional<std::string> totals_row_cell_style;
  std::optional<std::string> unique_name;
  std::optional<std::uint32_t> query_table_field_id;
  std::optional<std::string> xr3_uid;
};

// A table as its document map holds it; start <= end on both axes.
struct StoredTable {
  std::string id, name, display_name, sheet_id;
  std::vector<TableColumn> columns;
  std::string style_name;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  bool has_header_row = true;
  bool has_totals_row = false;
  bool show_row_stripes = true;
  bool show_column_stripes = false;
  bool show_first_column = false;
  bool show_last_column = false;
  bool show_filter_buttons = true;
};

// A JSON array of records (objects or arrays), white space around it.
std::expected<std::vector<TableColumn>, json::Error> parse_table_columns(std::string_view text);
std::expected<std::vector<TableColumnSpec>, json::Error> parse_table_column_specs(std::string_view text);

const json::EnumSpec<TotalsFunction>& json_spec(json::Tag<TotalsFunction>);
const json::RecordSpec<TableColumn>& json_spec(json::Tag<TableColumn>);
const json::RecordSpec<TableColumnSpec>& json_spec(json::Tag<TableColumnSpec>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(std::vector<model::TableColumn>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::TableColumnSpec>);
