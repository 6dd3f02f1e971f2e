// A pivot configuration checked against itself and prepared for computation:
// field references resolved to source columns, placements split by area and
// ordered by position, defaults filled in, calculated fields parsed. Every
// problem is collected into one error, in the order found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/pivot_config_check.h"
#include "model/pivot_records.h"
#include "pivot/calc_field.h"
#include "pivot/item_condition.h"

namespace pivot {

using model::PivotConfigError;

struct PreparedSortByValue {
  std::size_t value_field = 0;  // index into PreparedPivot::value_fields
  std::optional<std::string> column_key;
  bool descending = false;
};

struct PreparedAxisField {
  std::string field_id;
  std::optional<std::string> display_name;
  std::uint32_t source_column = 0;
  std::uint64_t position = 0;
  bool descending = false;
  bool show_subtotals = false;  // only when given as true
  std::optional<std::vector<CellValue>> custom_sort_list;
  std::optional<PreparedSortByValue> sort_by_value;
  std::optional<model::NumberGrouping> number_grouping;
  std::optional<model::DateGroupingUnit> date_grouping;
};

struct PreparedValueField {
  std::string field_id;
  std::optional<std::string> display_name;
  std::optional<std::string> number_format;
  std::optional<model::ShowValuesAsConfig> show_values_as;
  std::uint32_t source_column = 0;
  std::uint64_t position = 0;
  model::AggregateFunction aggregate_function = model::AggregateFunction::Sum;
};

struct PreparedFilterField {
  std::string field_id;
  std::optional<std::string> display_name;
  std::uint32_t source_column = 0;
  std::uint64_t position = 0;
};

struct PreparedTopBottom {
  double n = 0;
  model::PivotTopBottomType type = model::PivotTopBottomType::Top;
  model::TopBottomBy by = model::TopBottomBy::Items;
  std::optional<std::size_t> value_field;  // index into PreparedPivot::value_fields
};

struct PreparedFilter {
  std::string field_id;
  std::uint32_t source_column = 0;
  std::optional<std::vector<CellValue>> include_values;
  std::optional<std::vector<CellValue>> exclude_values;
  std::optional<ItemCondition> condition;  // absent operands as Null
  std::optional<PreparedTopBottom> top_bottom;
  bool show_items_with_no_data = true;
};

struct CompiledCalcField {
  std::string field_id;
  std::string name;
  std::string formula;
  CalcExpr expr;
};

struct PreparedPivot {
  std::string id;
  std::string source_sheet_name;
  std::string output_sheet_name;
  std::vector<model::PivotField> fields;
  std::vector<PreparedAxisField> row_fields;
  std::vector<PreparedAxisField> column_fields;
  std::vector<PreparedValueField> value_fields;
  std::vector<PreparedFilterField> filter_fields;
  std::vector<PreparedFilter> filters;
  std::vector<CompiledCalcField> calculated_fields;
  std::optional<std::string> grand_total_caption;
  bool show_row_grand_totals = true;
  bool show_column_grand_totals = true;
  bool repeat_row_labels = false;
  bool subtotals_at_top = false;
  model::PivotLayoutForm layout_form = model::PivotLayoutForm::Compact;
  model::SheetRangeRaw source_range;
  model::OutputLocation output_location;
};

// Reads nothing but the configuration. One error alone, or Multiple.
std::expected<PreparedPivot, PivotConfigError> build_pivot(const model::PivotTableConfig& config);

// Area codes of placements_in_area; any code above Value means Filter.
enum class PivotArea : std::uint8_t { Row = 0, Column = 1, Value = 2, Filter = 3 };

// The placements of one area, ordered by position; equal positions keep
// their list order.
std::vector<const model::PivotFieldPlacement*> placements_in_area(
    std::span<const model::PivotFieldPlacement> placements, std::uint8_t area);

}  // namespace pivot
