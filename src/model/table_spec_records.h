// A table read from a spreadsheet file as the file writer wants it back: its
// definition, sort state and auto-filter criteria in the file's own terms.
// These are not the sheet's own filter records; nothing converts between them.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/spec_fwd.h"
#include "model/table_column_records.h"

namespace json {
struct Error;
}

namespace model {

struct TableSortCondition {
  std::string ref_range;
  bool descending = false;
};

struct TableSortState {
  std::string ref_range;
  bool case_sensitive = false;
  std::vector<TableSortCondition> conditions;
};

// One comparison of a custom filter; operator and value kept as given.
struct CustomFilterSpec {
  std::string op;
  std::string val;
};

struct ValuesFilter {
  bool blank = false;
  std::vector<std::string> values;
};
struct CustomFilter {
  bool and_ = false;  // false: any comparison may hold
  std::vector<CustomFilterSpec> filters;
};
struct Top10Filter {
  bool top = true;
  bool percent = false;
  double val = 0;
  std::optional<double> filter_val;
};
struct DynamicFilter {
  std::string kind;
  std::optional<double> val;
  std::optional<double> max_val;
  std::optional<std::string> val_iso;
  std::optional<std::string> max_val_iso;
};
struct ColorFilter {
  std::optional<std::uint32_t> dxf_id;
  bool cell_color = true;  // false: the font colour
};
struct IconFilter {
  std::string icon_set;
  std::optional<std::uint32_t> icon_id;
};

// Tagged by "type"; the array form leads with the tag.
struct FilterSpec : std::variant<ValuesFilter, CustomFilter, Top10Filter, DynamicFilter, ColorFilter, IconFilter> {
  using variant::variant;
};

struct FilterColumnSpec {
  std::uint32_t col_id = 0;
  bool hidden_button = false;
  bool show_button = false;
  FilterSpec filter;
};

// Every field has a value; see the document reader for the defaults.
struct TableSpec {
  std::uint32_t id = 0;
  std::string name;
  std::string display_name;
  std::string range_ref;
  bool has_header_row = true;
  bool has_totals_row = false;
  std::optional<std::string> style_name;
  bool show_row_stripes = true;
  bool show_column_stripes = false;
  bool show_first_column = false;
  bool show_last_column = false;
  std::optional<std::string> auto_filter_ref;
  std::optional<std::string> auto_filter_xr_uid;
  std::optional<std::uint32_t> header_row_dxf_id;
  std::optional<std::uint32_t> data_dxf_id;
  std::optional<std::uint32_t> totals_row_dxf_id;
  std::optional<std::uint32_t> header_row_border_dxf_id;
  std::optional<std::uint32_t> table_border_dxf_id;
  std::optional<std::uint32_t> totals_row_border_dxf_id;
  std::optional<std::string> header_row_cell_style;
  std::optional<std::string> data_cell_style;
  std::optional<std::string> totals_row_cell_style;
  std::optional<std::string> table_type;
  std::optional<bool> totals_row_shown;  // absent and false differ
  std::optional<std::uint32_t> connection_id;
  bool insert_row = false;
  bool insert_row_shift = false;
  bool published = false;
  std::optional<std::string> xr_uid;
  std::optional<TableSortState> sort_state;
  std::vector<TableColumnSpec> columns;
  std::vector<FilterColumnSpec> filter_columns;
};

// A decimal u32 with an optional single leading "+"; anything else is none.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

// The column list in either form: file columns, else stored-table columns
// converted (ids from their decimal text, 0 when not one). Empty when neither reads.
std::vector<TableColumnSpec> read_table_column_list(std::string_view text);

// Whole texts: one JSON value, white space around it.
std::expected<TableSortState, json::Error> parse_table_sort_state(std::string_view text);
// An array only; one bad element fails the list.
std::expected<std::vector<FilterColumnSpec>, json::Error> parse_filter_columns(std::string_view text);

const json::RecordSpec<TableSortCondition>& json_spec(json::Tag<TableSortCondition>);
const json::RecordSpec<TableSortState>& json_spec(json::Tag<TableSortState>);
const json::RecordSpec<CustomFilterSpec>& json_spec(json::Tag<CustomFilterSpec>);
const json::RecordSpec<ValuesFilter>& json_spec(json::Tag<ValuesFilter>);
const json::RecordSpec<CustomFilter>& json_spec(json::Tag<CustomFilter>);
const json::RecordSpec<Top10Filter>& json_spec(json::Tag<Top10Filter>);
const json::RecordSpec<DynamicFilter>& json_spec(json::Tag<DynamicFilter>);
const json::RecordSpec<ColorFilter>& json_spec(json::Tag<ColorFilter>);
const json::RecordSpec<IconFilter>& json_spec(json::Tag<IconFilter>);
const json::UnionSpec<FilterSpec>& json_spec(json::Tag<FilterSpec>);
const json::RecordSpec<FilterColumnSpec>& json_spec(json::Tag<FilterColumnSpec>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::TableSortState);
ZUV_JSON_EXTERN_CODEC(model::FilterSpec);
ZUV_JSON_EXTERN_CODEC(std::vector<model::FilterColumnSpec>);
