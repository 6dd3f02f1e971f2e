#include "model/pivot_records.h"

#include "json/spec.h"
#include "values/cell_value_json.h"

namespace model {

using json::field;

const json::RecordSpec<OutputLocation>& json_spec(json::Tag<OutputLocation>) {
  static const json::RecordSpec<OutputLocation> spec("OutputLocation", {
                                                                           field("row", &OutputLocation::row),
                                                                           field("col", &OutputLocation::col),
                                                                       });
  return spec;
}

const json::RecordSpec<PivotField>& json_spec(json::Tag<PivotField>) {
  static const json::RecordSpec<PivotField> spec("PivotField", {
                                                                   field("id", &PivotField::id),
                                                                   field("name", &PivotField::name),
                                                                   field("sourceColumn", &PivotField::source_column),
                                                                   field("dataType", &PivotField::data_type),
                                                               });
  return spec;
}

const json::RecordSpec<CalculatedField>& json_spec(json::Tag<CalculatedField>) {
  static const json::RecordSpec<CalculatedField> spec("CalculatedField", {
                                                                             field("fieldId", &CalculatedField::field_id),
                                                                             field("name", &CalculatedField::name),
                                                                             field("formula", &CalculatedField::formula),
                                                                         });
  return spec;
}

const json::RecordSpec<SortByValueConfig>& json_spec(json::Tag<SortByValueConfig>) {
  using S = SortByValueConfig;
  static const json::RecordSpec<S> spec("SortByValueConfig", {
                                                                 field("valueFieldId", &S::value_field_id),
                                                                 field("order", &S::order),
                                                                 field("columnKey", &S::column_key),
                                                             });
  return spec;
}

const json::RecordSpec<NumberGrouping>& json_spec(json::Tag<NumberGrouping>) {
  static const json::RecordSpec<NumberGrouping> spec("NumberGrouping", {
                                                                           field("start", &NumberGrouping::start),
                                                                           field("end", &NumberGrouping::end),
                                                                           field("interval", &NumberGrouping::interval),
                                                                       });
  return spec;
}

const json::RecordSpec<RelativeBaseItem>& json_spec(json::Tag<RelativeBaseItem>) {
  static const json::RecordSpec<RelativeBaseItem> spec(json::struct_variant("ShowValuesAsBaseItem", "Relative"),
                                                       {field("position", &RelativeBaseItem::position)});
  return spec;
}

const json::RecordSpec<SpecificBaseItem>& json_spec(json::Tag<SpecificBaseItem>) {
  static const json::RecordSpec<SpecificBaseItem> spec(json::struct_variant("ShowValuesAsBaseItem", "Specific"),
                                                       {field("value", &SpecificBaseItem::value).codec(values::cell_value_codec())});
  return spec;
}

const json::UnionSpec<ShowValuesAsBaseItem>& json_spec(json::Tag<ShowValuesAsBaseItem>) {
  static const json::UnionSpec<ShowValuesAsBaseItem> spec("ShowValuesAsBaseItem", json::internal_tag_or_index("type"),
                                                          {
                                                              json::variant<RelativeBaseItem>("relative"),
                                                              json::variant<SpecificBaseItem>("specific"),
                                                          });
  return spec;
}

const json::RecordSpec<ShowValuesAsConfig>& json_spec(json::Tag<ShowValuesAsConfig>) {
  using S = ShowValuesAsConfig;
  static const json::RecordSpec<S> spec("ShowValuesAsConfig", {
                                                                  field("type", &S::type),
                                                                  field("baseField", &S::base_field),
                                                                  field("baseItem", &S::base_item),
                                                              });
  return spec;
}

const json::RecordSpec<PlacementBase>& json_spec(json::Tag<PlacementBase>) {
  using B = PlacementBase;
  static const json::RecordSpec<B> spec("PlacementBase", {
                                                             field("fieldId", &B::field_id),
                                                             field("position", &B::position),
                                                             field("displayName", &B::display_name),
                                                         });
  return spec;
}

// Row and column placements: one table of lines under two types.
#define ZUV_AXIS_PLACEMENT_LINES                                         \
  field("base", &AxisPlacement::base).flatten(),                         \
      field("sortOrder", &AxisPlacement::sort_order),                    \
      field("customSortList", &AxisPlacement::custom_sort_list),         \
      field("sortByValue", &AxisPlacement::sort_by_value),               \
      field("dateGrouping", &AxisPlacement::date_grouping),              \
      field("numberGrouping", &AxisPlacement::number_grouping),          \
      field("showSubtotals", &AxisPlacement::show_subtotals)

const json::RecordSpec<RowPlacement>& json_spec(json::Tag<RowPlacement>) {
  static const json::RecordSpec<RowPlacement> spec("AxisPlacement", {ZUV_AXIS_PLACEMENT_LINES});
  return spec;
}

const json::RecordSpec<ColumnPlacement>& json_spec(json::Tag<ColumnPlacement>) {
  static const json::RecordSpec<ColumnPlacement> spec("AxisPlacement", {ZUV_AXIS_PLACEMENT_LINES});
  return spec;
}

#undef ZUV_AXIS_PLACEMENT_LINES

const json::RecordSpec<ValuePlacement>& json_spec(json::Tag<ValuePlacement>) {
  using V = ValuePlacement;
  static const json::RecordSpec<V> spec("ValuePlacement", {
                                                              field("base", &V::base).flatten(),
                                                              field("aggregateFunction", &V::aggregate_function),
                                                              field("numberFormat", &V::number_format),
                                                              field("showValuesAs", &V::show_values_as),
                                                          });
  return spec;
}

const json::RecordSpec<FilterPlacement>& json_spec(json::Tag<FilterPlacement>) {
  static const json::RecordSpec<FilterPlacement> spec("FilterPlacement",
                                                      {field("base", &FilterPlacement::base).flatten()});
  return spec;
}

const json::UnionSpec<PivotFieldPlacement>& json_spec(json::Tag<PivotFieldPlacement>) {
  static const json::UnionSpec<PivotFieldPlacement> spec("PivotFieldPlacement", json::internal_tag("area"),
                                                         {
                                                             json::variant<RowPlacement>("row"),
                                                             json::variant<ColumnPlacement>("column"),
                                                             json::variant<ValuePlacement>("value"),
                                                             json::variant<FilterPlacement>("filter"),
                                                         });
  return spec;
}

const PlacementBase& placement_base(const PivotFieldPlacement& placement) {
  return std::visit([](const auto& p) -> const PlacementBase& { return p.base; },
                    static_cast<const PivotFieldPlacement::variant&>(placement));
}

const json::RecordSpec<PivotFilterConditionFlat>& json_spec(json::Tag<PivotFilterConditionFlat>) {
  using C = PivotFilterConditionFlat;
  static const json::RecordSpec<C> spec("PivotFilterConditionFlat", {
                                                                        field("operator", &C::op),
                                                                        field("value", &C::value),
                                                                        field("value2", &C::value2),
                                                                    });
  return spec;
}

const json::RecordSpec<PivotTopBottomFilter>& json_spec(json::Tag<PivotTopBottomFilter>) {
  using T = PivotTopBottomFilter;
  static const json::RecordSpec<T> spec("PivotTopBottomFilter", {
                                                                    field("type", &T::type),
                                                                    field("n", &T::n).alias("count"),
                                                                    field("by", &T::by),
                                                                    field("valueFieldId", &T::value_field_id),
                                                                });
  return spec;
}

const json::RecordSpec<PivotFilter>& json_spec(json::Tag<PivotFilter>) {
  using F = PivotFilter;
  static const json::RecordSpec<F> spec("PivotFilter", {
                                                           field("fieldId", &F::field_id),
                                                           field("includeValues", &F::include_values),
                                                           field("excludeValues", &F::exclude_values),
                                                           field("condition", &F::condition),
                                                           field("topBottom", &F::top_bottom),
                                                           field("showItemsWithNoData", &F::show_items_with_no_data),
                                                       });
  return spec;
}

const json::RecordSpec<PivotTableLayout>& json_spec(json::Tag<PivotTableLayout>) {
  using L = PivotTableLayout;
  static const json::RecordSpec<L> spec("PivotTableLayout", {
                                                                field("showRowGrandTotals", &L::show_row_grand_totals),
                                                                field("showColumnGrandTotals", &L::show_column_grand_totals),
                                                                field("layoutForm", &L::layout_form),
                                                                field("subtotalLocation", &L::subtotal_location),
                                                                field("repeatRowLabels", &L::repeat_row_labels),
                                                                field("insertBlankRowAfterItem", &L::insert_blank_row_after_item),
                                                                field("showRowHeaders", &L::show_row_headers),
                                                                field("showColumnHeaders", &L::show_column_headers),
                                                                field("classicLayout", &L::classic_layout),
                                                                field("grandTotalCaption", &L::grand_total_caption),
                                                                field("rowHeaderCaption", &L::row_header_caption),
                                                                field("colHeaderCaption", &L::col_header_caption),
                                                                field("dataCaption", &L::data_caption),
                                                                field("gridDropZones", &L::grid_drop_zones),
                                                                field("errorCaption", &L::error_caption),
                                                                field("showError", &L::show_error),
                                                                field("missingCaption", &L::missing_caption),
                                                                field("showMissing", &L::show_missing),
                                                            });
  return spec;
}

const json::RecordSpec<PivotTableStyle>& json_spec(json::Tag<PivotTableStyle>) {
  using S = PivotTableStyle;
  static const json::RecordSpec<S> spec("PivotTableStyle", {
                                                               field("styleName", &S::style_name),
                                                               field("showRowStripes", &S::show_row_stripes),
                                                               field("showColumnStripes", &S::show_column_stripes),
                                                           });
  return spec;
}

const json::RecordSpec<PivotTableDataOptions>& json_spec(json::Tag<PivotTableDataOptions>) {
  using D = PivotTableDataOptions;
  static const json::RecordSpec<D> spec("PivotTableDataOptions", {
                                                                     field("emptyValue", &D::empty_value),
                                                                     field("errorValue", &D::error_value),
                                                                     field("refreshOnOpen", &D::refresh_on_open),
                                                                 });
  return spec;
}

const json::RecordSpec<PivotTableConfig>& json_spec(json::Tag<PivotTableConfig>) {
  using P = PivotTableConfig;
  static const json::RecordSpec<P> spec("PivotTableConfig", {
                                                                field("id", &P::id),
                                                                field("name", &P::name),
                                                                field("sourceSheetName", &P::source_sheet_name),
                                                                field("sourceRange", &P::source_range),
                                                                field("outputSheetName", &P::output_sheet_name),
                                                                field("outputLocation", &P::output_location),
                                                                field("fields", &P::fields),
                                                                field("placements", &P::placements),
                                                                field("filters", &P::filters),
                                                                field("layout", &P::layout),
                                                                field("style", &P::style),
                                                                field("dataOptions", &P::data_options),
                                                                field("createdAt", &P::created_at),
                                                                field("updatedAt", &P::updated_at),
                                                                field("calculatedFields", &P::calculated_fields),
                                                            });
  return spec;
}

std::expected<PivotTableConfig, json::Error> PivotTableConfig::deserialize_value(const json::Value& tree) {
  return json::read_tree<PivotTableConfig>(tree);
}

json::Value PivotTableConfig::serialize_value() const { return json::to_tree(*this); }

json::Value serialize_cell_value(const values::CellValue& value) {
  json::TreeWriter w;
  values::write_cell_value(w, value);
  return w.take();
}

json::Value serialize_cell_value_list(const std::vector<values::CellValue>& values) {
  json::TreeWriter w;
  w.begin_array();
  for (const auto& v : values) values::write_cell_value(w, v);
  w.end_array();
  return w.take();
}

}  // namespace model

ZUV_JSON_CODEC(model::PivotTableConfig);
ZUV_JSON_CODEC(model::SheetRangeRaw);
ZUV_JSON_CODEC(model::OutputLocation);
ZUV_JSON_CODEC(std::vector<model::PivotField>);
ZUV_JSON_CODEC(std::vector<model::CalculatedField>);
ZUV_JSON_CODEC(std::vector<model::PivotFieldPlacement>);
ZUV_JSON_CODEC(std::vector<model::PivotFilter>);
ZUV_JSON_CODEC(model::PivotTableLayout);
ZUV_JSON_CODEC(model::PivotTableStyle);
ZUV_JSON_CODEC(model::PivotTableDataOptions);
