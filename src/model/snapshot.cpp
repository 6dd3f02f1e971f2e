#include "model/snapshot.h"

#include "json/spec.h"
#include "model/internal/boxed_codec.h"

namespace model {

using json::field;

const json::RecordSpec<CellData>& json_spec(json::Tag<CellData>) {
  // The last three may be left off the end of the array form.
  static const json::RecordSpec<CellData> spec("CellData", {
      field("cellId", &CellData::cell_id).codec(json::codec_for<IdText>()),
      field("row", &CellData::row),
      field("col", &CellData::col),
      field("value", &CellData::value).codec(json::codec_for<values::CellValue>()),
      field("formula", &CellData::formula).defaults(),
      field("identityFormula", &CellData::identity_formula).defaults().codec(internal::boxed_codec<formula::IdentityFormula>()),
      field("arrayRef", &CellData::array_ref).defaults(),
  });
  return spec;
}

const json::RecordSpec<SheetSnapshot>& json_spec(json::Tag<SheetSnapshot>) {
  static const json::RecordSpec<SheetSnapshot> spec("SheetSnapshot", {
      field("id", &SheetSnapshot::id).codec(json::codec_for<IdText>()),
      field("name", &SheetSnapshot::name),
      field("rows", &SheetSnapshot::rows),
      field("cols", &SheetSnapshot::cols),
      field("cells", &SheetSnapshot::cells),
  });
  return spec;
}

const json::RecordSpec<TableDef>& json_spec(json::Tag<TableDef>) {
  static const json::RecordSpec<TableDef> spec("TableDef", {
      field("name", &TableDef::name),
      field("sheet", &TableDef::sheet).codec(json::codec_for<base::SheetId>()),
      field("start_row", &TableDef::start_row),
      field("start_col", &TableDef::start_col),
      field("end_row", &TableDef::end_row),
      field("end_col", &TableDef::end_col),
      field("columns", &TableDef::columns),
      field("has_headers", &TableDef::has_headers),
      field("has_totals", &TableDef::has_totals),
  });
  return spec;
}

const json::RecordSpec<DataTableRegionDef>& json_spec(json::Tag<DataTableRegionDef>) {
  // The two references may be null but must hold their places in the array form.
  static const json::RecordSpec<DataTableRegionDef> spec("DataTableRegionDef", {
      field("sheet", &DataTableRegionDef::sheet),
      field("startRow", &DataTableRegionDef::start_row),
      field("startCol", &DataTableRegionDef::start_col),
      field("endRow", &DataTableRegionDef::end_row),
      field("endCol", &DataTableRegionDef::end_col),
      field("rowInputRef", &DataTableRegionDef::row_input_ref),
      field("colInputRef", &DataTableRegionDef::col_input_ref),
  });
  return spec;
}

const json::UnionSpec<NamedRangeScope>& json_spec(json::Tag<NamedRangeScope>) {
  static const json::UnionSpec<NamedRangeScope> spec("NamedRangeScope", json::external_tag, {
      json::variant<base::SheetId>("Sheet"),
      json::unit<WorkbookScope>("Workbook"),
  });
  return spec;
}

const json::RecordSpec<NamedRangeDef>& json_spec(json::Tag<NamedRangeDef>) {
  static const json::RecordSpec<NamedRangeDef> spec("NamedRangeDef", {
      field("name", &NamedRangeDef::name),
      field("scope", &NamedRangeDef::scope),
      field("refers_to", &NamedRangeDef::refers_to),
      field("raw_expression", &NamedRangeDef::raw_expression).defaults(),
  });
  return spec;
}

const json::RecordSpec<PivotTableDef>& json_spec(json::Tag<PivotTableDef>) {
  using P = PivotTableDef;
  static const json::RecordSpec<P> spec("PivotTableDef", {
      field("name", &P::name),
      field("sheet", &P::sheet),
      field("startRow", &P::start_row),
      field("startCol", &P::start_col),
      field("endRow", &P::end_row),
      field("endCol", &P::end_col),
      field("firstDataRow", &P::first_data_row),
      field("firstDataCol", &P::first_data_col),
      field("dataFieldNames", &P::data_field_names),
      field("cacheFieldNames", &P::cache_field_names),
      field("rowFieldIndices", &P::row_field_indices),
      field("colFieldIndices", &P::col_field_indices),
      field("dataOnRows", &P::data_on_rows).defaults(false),
  });
  return spec;
}

const json::RecordSpec<WorkbookSnapshot>& json_spec(json::Tag<WorkbookSnapshot>) {
  using W = WorkbookSnapshot;
  static const json::RecordSpec<W> spec("WorkbookSnapshot", {
      field("sheets", &W::sheets),
      field("namedRanges", &W::named_ranges).defaults(),
      field("tables", &W::tables).defaults(),
      field("pivotTables", &W::pivot_tables).defaults(),
      field("dataTableRegions", &W::data_table_regions).defaults(),
      field("iterativeCalc", &W::iterative_calc).defaults(false),
      field("maxIterations", &W::max_iterations).defaults(100u),
      field("maxChange", &W::max_change).defaults(0.001),
      field("calculationSettings", &W::calculation_settings).defaults(),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::TableDef);
ZUV_JSON_CODEC(std::vector<model::DataTableRegionDef>);
ZUV_JSON_CODEC(model::WorkbookSnapshot);
ZUV_JSON_CODEC(model::SheetSnapshot);
