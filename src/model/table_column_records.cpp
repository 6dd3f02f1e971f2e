#include "model/table_column_records.h"

#include "json/spec.h"

namespace model {

using json::field;

const json::EnumSpec<TotalsFunction>& json_spec(json::Tag<TotalsFunction>) {
  static const json::EnumSpec<TotalsFunction> spec(
      "TotalsFunction", {"average", "count", "countNums", "max", "min", "stdDev", "sum", "var", "custom", "none"});
  return spec;
}

const json::RecordSpec<TableColumn>& json_spec(json::Tag<TableColumn>) {
  using C = TableColumn;
  static const json::RecordSpec<C> spec("TableColumn", {
      field("id", &C::id),
      field("name", &C::name),
      field("index", &C::index),
      // Written as null when absent; a formula only when there is one.
      field("totalsFunction", &C::totals_function).write(json::WriteRule::NullIfAbsent),
      field("totalsLabel", &C::totals_label).write(json::WriteRule::NullIfAbsent),
      field("calculatedFormula", &C::calculated_formula).write(json::WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<TableColumnSpec>& json_spec(json::Tag<TableColumnSpec>) {
  using C = TableColumnSpec;
  static const json::RecordSpec<C> spec("TableColumnSpec", {
      field("id", &C::id).defaults(0u),
      field("name", &C::name),
      field("totalsLabel", &C::totals_label).defaults(),
      field("totalsFunction", &C::totals_function).defaults(),
      field("calculatedFormula", &C::calculated_formula).defaults(),
      field("calculatedFormulaArray", &C::calculated_formula_array).defaults(false),
      field("totalsRowFormula", &C::totals_row_formula).defaults(),
      field("totalsRowFormulaArray", &C::totals_row_formula_array).defaults(false),
      field("headerRowDxfId", &C::header_row_dxf_id).defaults(),
      field("dataDxfId", &C::data_dxf_id).defaults(),
      field("totalsRowDxfId", &C::totals_row_dxf_id).defaults(),
      field("headerRowCellStyle", &C::header_row_cell_style).defaults(),
      field("dataCellStyle", &C::data_cell_style).defaults(),
      field("totalsRowCellStyle", &C::totals_row_cell_style).defaults(),
      field("uniqueName", &C::unique_name).defaults(),
      field("queryTableFieldId", &C::query_table_field_id).defaults(),
      field("xr3Uid", &C::xr3_uid).defaults(),
  });
  return spec;
}

std::expected<std::vector<TableColumn>, json::Error> parse_table_columns(std::string_view text) {
  return json::read_text<std::vector<TableColumn>>(text);
}

std::expected<std::vector<TableColumnSpec>, json::Error> parse_table_column_specs(std::string_view text) {
  return json::read_text<std::vector<TableColumnSpec>>(text);
}

}  // namespace model

ZUV_JSON_CODEC(std::vector<model::TableColumn>);
ZUV_JSON_CODEC(std::vector<model::TableColumnSpec>);
