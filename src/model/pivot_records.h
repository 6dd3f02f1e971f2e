// A pivot table's configuration with its fields, placements, filters and
// presentation options, and their JSON forms: compact, members in
// declaration order, absent optional members omitted. Each member of a
// stored pivot is read and written on its own (json::read_text<T>,
// json::to_json) with the codecs compiled here.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/name_tables.h"
#include "model/position_records.h"  // SheetRangeRaw, the source range as given
#include "values/cell_value.h"

namespace model {

struct OutputLocation {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

struct PivotField {
  std::string id;
  std::string name;
  std::uint32_t source_column = 0;  // within the source range
  PivotDataType data_type = PivotDataType::String;
};

struct CalculatedField {
  std::string field_id;
  std::string name;
  std::string formula;
};

struct SortByValueConfig {
  std::string value_field_id;
  PivotSortOrder order = PivotSortOrder::Asc;
  std::optional<std::string> column_key;
};

struct NumberGrouping {
  double start = 0;
  double end = 0;
  double interval = 0;
};

struct RelativeBaseItem {
  RelativePosition position = RelativePosition::Previous;
};
struct SpecificBaseItem {
  values::CellValue value;
};
// Tagged by "type": "relative" or "specific".
struct ShowValuesAsBaseItem : std::variant<RelativeBaseItem, SpecificBaseItem> {
  using variant::variant;
};

struct ShowValuesAsConfig {
  ShowValuesAsType type = ShowValuesAsType::NoCalculation;
  std::optional<std::string> base_field;
  std::optional<ShowValuesAsBaseItem> base_item;
};

// The members every placement shares, inline in the placement's object.
struct PlacementBase {
  std::string field_id;
  std::uint64_t position = 0;  // order within the area
  std::optional<std::string> display_name;
};

struct AxisPlacement {
  PlacementBase base;
  std::optional<PivotSortOrder> sort_order;
  std::optional<std::vector<values::CellValue>> custom_sort_list;
  std::optional<SortByValueConfig> sort_by_value;
  std::optional<DateGroupingUnit> date_grouping;
  std::optional<NumberGrouping> number_grouping;
  std::optional<bool> show_subtotals;
};
// Row and column fields carry the same record under two tags.
struct RowPlacement : AxisPlacement {};
struct ColumnPlacement : AxisPlacement {};

struct ValuePlacement {
  PlacementBase base;
  AggregateFunction aggregate_function = AggregateFunction::Sum;
  std::optional<std::string> number_format;
  std::optional<ShowValuesAsConfig> show_values_as;
};

struct FilterPlacement {
  PlacementBase base;
};

// Tagged by "area": "row", "column", "value" or "filter".
struct PivotFieldPlacement : std::variant<RowPlacement, ColumnPlacement, ValuePlacement, FilterPlacement> {
  using variant::variant;
};
// The shared members of any placement.
const PlacementBase& placement_base(const PivotFieldPlacement& placement);

struct PivotFilterConditionFlat {
  PivotFilterOperator op = PivotFilterOperator::Equals;
  std::optional<values::CellValue> value;
  std::optional<values::CellValue> value2;  // second bound of between and notBetween
};

struct PivotTopBottomFilter {
  PivotTopBottomType type = PivotTopBottomType::Top;
  double n = 0;  // "count" reads as "n"
  TopBottomBy by = TopBottomBy::Items;
  std::optional<std::string> value_field_id;
};

struct PivotFilter {
  std::string field_id;
  std::optional<std::vector<values::CellValue>> include_values;
  std::optional<std::vector<values::CellValue>> exclude_values;
  std::optional<PivotFilterConditionFlat> condition;
  std::optional<PivotTopBottomFilter> top_bottom;
  std::optional<bool> show_items_with_no_data;
};

// No defaults of their own: an absent option stays absent, and the pivot
// engine decides what it means.
struct PivotTableLayout {
  std::optional<bool> show_row_grand_totals;
  std::optional<bool> show_column_grand_totals;
  std::optional<PivotLayoutForm> layout_form;
  std::optional<PivotSubtotalLocation> subtotal_location;
  std::optional<bool> repeat_row_labels;
  std::optional<bool> insert_blank_row_after_item;
  std::optional<bool> show_row_headers;
  std::optional<bool> show_column_headers;
  std::optional<bool> classic_layout;
  std::optional<std::string> grand_total_caption;
  std::optional<std::string> row_header_caption;
  std::optional<std::string> col_header_caption;
  std::optional<std::string> data_caption;
  std::optional<bool> grid_drop_zones;
  std::optional<std::string> error_caption;
  std::optional<bool> show_error;
  std::optional<std::string> missing_caption;
  std::optional<bool> show_missing;
};

struct PivotTableStyle {
  std::optional<std::string> style_name;
  std::optional<bool> show_row_stripes;
  std::optional<bool> show_column_stripes;
};

struct PivotTableDataOptions {
  std::optional<std::string> empty_value;
  std::optional<std::string> error_value;
  std::optional<bool> refresh_on_open;
};

struct PivotTableConfig {
  std::string id;
  std::string name;
  std::string source_sheet_name;
  SheetRangeRaw source_range;
  std::string output_sheet_name;
  OutputLocation output_location;
  std::vector<PivotField> fields;
  std::vector<PivotFieldPlacement> placements;
  std::vector<PivotFilter> filters;
  std::optional<PivotTableLayout> layout;
  std::optional<PivotTableStyle> style;
  std::optional<PivotTableDataOptions> data_options;
  std::optional<double> created_at;  // milliseconds since the Unix epoch
  std::optional<double> updated_at;
  std::optional<std::vector<CalculatedField>> calculated_fields;

  // The value-tree forms the pivot API hands over and returns; errors carry
  // no place.
  static std::expected<PivotTableConfig, json::Error> deserialize_value(const json::Value& tree);
  json::Value serialize_value() const;
};

// Cell values inside pivot records as value trees (a slicer's selected values).
json::Value serialize_cell_value(const values::CellValue& value);
json::Value serialize_cell_value_list(const std::vector<values::CellValue>& values);

const json::RecordSpec<OutputLocation>& json_spec(json::Tag<OutputLocation>);
const json::RecordSpec<PivotField>& json_spec(json::Tag<PivotField>);
const json::RecordSpec<CalculatedField>& json_spec(json::Tag<CalculatedField>);
const json::RecordSpec<SortByValueConfig>& json_spec(json::Tag<SortByValueConfig>);
const json::RecordSpec<NumberGrouping>& json_spec(json::Tag<NumberGrouping>);
const json::RecordSpec<RelativeBaseItem>& json_spec(json::Tag<RelativeBaseItem>);
const json::RecordSpec<SpecificBaseItem>& json_spec(json::Tag<SpecificBaseItem>);
const json::UnionSpec<ShowValuesAsBaseItem>& json_spec(json::Tag<ShowValuesAsBaseItem>);
const json::RecordSpec<ShowValuesAsConfig>& json_spec(json::Tag<ShowValuesAsConfig>);
const json::RecordSpec<PlacementBase>& json_spec(json::Tag<PlacementBase>);
const json::RecordSpec<RowPlacement>& json_spec(json::Tag<RowPlacement>);
const json::RecordSpec<ColumnPlacement>& json_spec(json::Tag<ColumnPlacement>);
const json::RecordSpec<ValuePlacement>& json_spec(json::Tag<ValuePlacement>);
const json::RecordSpec<FilterPlacement>& json_spec(json::Tag<FilterPlacement>);
const json::UnionSpec<PivotFieldPlacement>& json_spec(json::Tag<PivotFieldPlacement>);
const json::RecordSpec<PivotFilterConditionFlat>& json_spec(json::Tag<PivotFilterConditionFlat>);
const json::RecordSpec<PivotTopBottomFilter>& json_spec(json::Tag<PivotTopBottomFilter>);
const json::RecordSpec<PivotFilter>& json_spec(json::Tag<PivotFilter>);
const json::RecordSpec<PivotTableLayout>& json_spec(json::Tag<PivotTableLayout>);
const json::RecordSpec<PivotTableStyle>& json_spec(json::Tag<PivotTableStyle>);
const json::RecordSpec<PivotTableDataOptions>& json_spec(json::Tag<PivotTableDataOptions>);
const json::RecordSpec<PivotTableConfig>& json_spec(json::Tag<PivotTableConfig>);

}  // namespace model

// The whole record and each member a stored pivot keeps as its own text.
ZUV_JSON_EXTERN_CODEC(model::PivotTableConfig);
ZUV_JSON_EXTERN_CODEC(model::SheetRangeRaw);
ZUV_JSON_EXTERN_CODEC(model::OutputLocation);
ZUV_JSON_EXTERN_CODEC(std::vector<model::PivotField>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::CalculatedField>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::PivotFieldPlacement>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::PivotFilter>);
ZUV_JSON_EXTERN_CODEC(model::PivotTableLayout);
ZUV_JSON_EXTERN_CODEC(model::PivotTableStyle);
ZUV_JSON_EXTERN_CODEC(model::PivotTableDataOptions);
