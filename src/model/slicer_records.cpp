#include "model/slicer_records.h"

#include "json/record_io.h"
#include "json/spec.h"
#include "values/cell_value_json.h"

namespace model {

using json::field;
using json::WriteRule;

const json::RecordSpec<SlicerCustomStyle>& json_spec(json::Tag<SlicerCustomStyle>) {
  using C = SlicerCustomStyle;
  static const json::RecordSpec<C> spec("SlicerCustomStyle",
                                        {
                                            field("headerBackgroundColor", &C::header_background_color),
                                            field("headerTextColor", &C::header_text_color),
                                            field("headerFontSize", &C::header_font_size),
                                            field("selectedBackgroundColor", &C::selected_background_color),
                                            field("selectedTextColor", &C::selected_text_color),
                                            field("availableBackgroundColor", &C::available_background_color),
                                            field("availableTextColor", &C::available_text_color),
                                            field("unavailableBackgroundColor", &C::unavailable_background_color),
                                            field("unavailableTextColor", &C::unavailable_text_color),
                                            field("borderColor", &C::border_color),
                                            field("borderWidth", &C::border_width),
                                            field("itemBorderRadius", &C::item_border_radius),
                                        });
  return spec;
}

const json::RecordSpec<NamedSlicerStyle>& json_spec(json::Tag<NamedSlicerStyle>) {
  static const json::RecordSpec<NamedSlicerStyle> spec("NamedSlicerStyle", {
      field("name", &NamedSlicerStyle::name),
      field("readOnly", &NamedSlicerStyle::read_only),
      field("style", &NamedSlicerStyle::style),
  });
  return spec;
}

const json::RecordSpec<SlicerStyle>& json_spec(json::Tag<SlicerStyle>) {
  using S = SlicerStyle;
  static const json::RecordSpec<S> spec("SlicerStyle", {
                                                           field("preset", &S::preset),
                                                           field("custom", &S::custom),
                                                           field("columnCount", &S::column_count),
                                                           field("buttonHeight", &S::button_height),
                                                           field("showSelectionIndicator", &S::show_selection_indicator),
                                                           field("crossFilter", &S::cross_filter),
                                                           field("customListSort", &S::custom_list_sort),
                                                           field("showItemsWithNoData", &S::show_items_with_no_data),
                                                           field("sortOrder", &S::sort_order),
                                                       });
  return spec;
}

const json::RecordSpec<SlicerTableSource>& json_spec(json::Tag<SlicerTableSource>) {
  static const json::RecordSpec<SlicerTableSource> spec(json::struct_variant("SlicerSource", "Table"),
                                                        {
                                                            field("tableId", &SlicerTableSource::table_id),
                                                            field("columnCellId", &SlicerTableSource::column_cell_id),
                                                        });
  return spec;
}

const json::RecordSpec<SlicerPivotSource>& json_spec(json::Tag<SlicerPivotSource>) {
  static const json::RecordSpec<SlicerPivotSource> spec(json::struct_variant("SlicerSource", "Pivot"),
                                                        {
                                                            field("pivotId", &SlicerPivotSource::pivot_id),
                                                            field("fieldName", &SlicerPivotSource::field_name),
                                                            field("fieldArea", &SlicerPivotSource::field_area),
                                                        });
  return spec;
}

const json::UnionSpec<SlicerSource>& json_spec(json::Tag<SlicerSource>) {
  static const json::UnionSpec<SlicerSource> spec("SlicerSource", json::internal_tag("type"),
                                                  {
                                                      json::variant<SlicerTableSource>("table"),
                                                      json::variant<SlicerPivotSource>("pivot"),
                                                  });
  return spec;
}

const json::RecordSpec<StoredSlicer>& json_spec(json::Tag<StoredSlicer>) {
  using S = StoredSlicer;
  // Fields 7 on may be left off the end of the array form; the absent
  // optional ones are left out when written.
  static const json::RecordSpec<S> spec("StoredSlicer",
                                        {
                                            field("id", &S::id),
                                            field("sheetId", &S::sheet_id),
                                            field("source", &S::source),
                                            field("caption", &S::caption),
                                            field("name", &S::name).write(WriteRule::OmitIfAbsent),
                                            field("style", &S::style),
                                            field("position", &S::position).defaults().write(WriteRule::OmitIfAbsent),
                                            field("zIndex", &S::z_index).defaults(),
                                            field("locked", &S::locked).defaults(),
                                            field("showHeader", &S::show_header).defaults(true),
                                            field("startItem", &S::start_item).defaults().write(WriteRule::OmitIfAbsent),
                                            field("multiSelect", &S::multi_select).defaults(true),
                                            field("selectedValues", &S::selected_values).defaults(),
                                            field("createdAt", &S::created_at).defaults().write(WriteRule::OmitIfAbsent),
                                            field("updatedAt", &S::updated_at).defaults().write(WriteRule::OmitIfAbsent),
                                        });
  return spec;
}

const json::RecordSpec<Slicer>& json_spec(json::Tag<Slicer>) {
  using S = Slicer;
  static const json::RecordSpec<S> spec("Slicer", {
                                                      field("id", &S::id),
                                                      field("name", &S::name),
                                                      field("sourceType", &S::source_type),
                                                      field("sourceId", &S::source_id),
                                                      field("sourceColumnId", &S::source_column_id),
                                                      field("selectedValues", &S::selected_values),
                                                      field("multiSelect", &S::multi_select),
                                                      field("showItemsWithNoData", &S::show_items_with_no_data),
                                                      field("sortOrder", &S::sort_order),
                                                  });
  return spec;
}

const json::RecordSpec<SlicerPivotTableRef>& json_spec(json::Tag<SlicerPivotTableRef>) {
  static const json::RecordSpec<SlicerPivotTableRef> spec("SlicerPivotTableRef",
                                                          {
                                                              field("tabId", &SlicerPivotTableRef::tab_id),
                                                              field("name", &SlicerPivotTableRef::name),
                                                          });
  return spec;
}

const json::RecordSpec<SlicerTabularItem>& json_spec(json::Tag<SlicerTabularItem>) {
  static const json::RecordSpec<SlicerTabularItem> spec("SlicerTabularItem", {
                                                                                 field("x", &SlicerTabularItem::x),
                                                                                 field("s", &SlicerTabularItem::s),
                                                                                 field("nd", &SlicerTabularItem::nd),
                                                                             });
  return spec;
}

const json::RecordSpec<SlicerTabularData>& json_spec(json::Tag<SlicerTabularData>) {
  using T = SlicerTabularData;
  static const json::RecordSpec<T> spec("SlicerTabularData", {
                                                                 field("pivotCacheId", &T::pivot_cache_id),
                                                                 field("sortOrder", &T::sort_order),
                                                                 field("customListSort", &T::custom_list_sort),
                                                                 field("showMissing", &T::show_missing),
                                                                 field("crossFilter", &T::cross_filter),
                                                                 field("items", &T::items),
                                                                 field("extLst", &T::ext_lst),
                                                             });
  return spec;
}

const json::RecordSpec<TableSlicerCache>& json_spec(json::Tag<TableSlicerCache>) {
  using T = TableSlicerCache;
  static const json::RecordSpec<T> spec("TableSlicerCache", {
                                                                field("tableId", &T::table_id),
                                                                field("column", &T::column),
                                                                field("sortOrder", &T::sort_order),
                                                                field("customListSort", &T::custom_list_sort),
                                                                field("crossFilter", &T::cross_filter),
                                                                field("extLst", &T::ext_lst),
                                                            });
  return spec;
}

const json::RecordSpec<SlicerCacheDef>& json_spec(json::Tag<SlicerCacheDef>) {
  using C = SlicerCacheDef;
  static const json::RecordSpec<C> spec("SlicerCacheDef", {
                                                              field("name", &C::name),
                                                              field("uid", &C::uid),
                                                              field("sourceName", &C::source_name),
                                                              field("pivotTables", &C::pivot_tables),
                                                              field("tabularData", &C::tabular_data),
                                                              field("tableSlicerCache", &C::table_slicer_cache),
                                                              field("extLst", &C::ext_lst),
                                                          });
  return spec;
}

const json::RecordSpec<StoredSlicerUpdate>& json_spec(json::Tag<StoredSlicerUpdate>) {
  using U = StoredSlicerUpdate;
  static const json::RecordSpec<U> spec("StoredSlicerUpdate", {
                                                                  field("caption", &U::caption),
                                                                  field("name", &U::name),
                                                                  field("style", &U::style),
                                                                  field("position", &U::position),
                                                                  field("zIndex", &U::z_index),
                                                                  field("locked", &U::locked),
                                                                  field("showHeader", &U::show_header),
                                                                  field("startItem", &U::start_item),
                                                                  field("multiSelect", &U::multi_select),
                                                                  field("selectedValues", &U::selected_values),
                                                              });
  return spec;
}

const json::RecordSpec<SlicerCacheItem>& json_spec(json::Tag<SlicerCacheItem>) {
  using I = SlicerCacheItem;
  static const json::RecordSpec<I> spec("SlicerCacheItem", {
                                                               field("value", &I::value).codec(values::cell_value_codec()),
                                                               field("displayText", &I::display_text),
                                                               field("count", &I::count),
                                                               field("selected", &I::selected),
                                                               field("hasData", &I::has_data),
                                                           });
  return spec;
}

const json::RecordSpec<SlicerCache>& json_spec(json::Tag<SlicerCache>) {
  using C = SlicerCache;
  static const json::RecordSpec<C> spec("SlicerCache", {
                                                           field("items", &C::items),
                                                           field("totalCount", &C::total_count),
                                                           field("selectedCount", &C::selected_count),
                                                       });
  return spec;
}

const json::EnumSpec<SlicerItemState>& json_spec(json::Tag<SlicerItemState>) {
  static const json::EnumSpec<SlicerItemState> spec("SlicerItemState", {"selected", "available", "unavailable"});
  return spec;
}

const json::RecordSpec<SlicerDisplayItem>& json_spec(json::Tag<SlicerDisplayItem>) {
  using D = SlicerDisplayItem;
  static const json::RecordSpec<D> spec("SlicerDisplayItem", {
                                                                 field("value", &D::value).codec(values::cell_value_codec()),
                                                                 field("displayText", &D::display_text),
                                                                 field("state", &D::state),
                                                                 field("count", &D::count),
                                                             });
  return spec;
}

void apply_slicer_update(StoredSlicer& s, const StoredSlicerUpdate& u) {
  if (u.caption) s.caption = *u.caption;
  if (u.name) s.name = *u.name;
  if (u.style) s.style = *u.style;
  if (u.position) s.position = *u.position;
  if (u.z_index) s.z_index = *u.z_index;
  if (u.locked) s.locked = *u.locked;
  if (u.show_header) s.show_header = *u.show_header;
  if (u.start_item) s.start_item = *u.start_item;
  if (u.multi_select) s.multi_select = *u.multi_select;
  if (u.selected_values) s.selected_values = *u.selected_values;
}

SlicerDisplayItem display_item(const SlicerCacheItem& item) {
  const SlicerItemState state = item.selected   ? SlicerItemState::Selected
                                : item.has_data ? SlicerItemState::Available
                                                : SlicerItemState::Unavailable;
  return {item.value, item.display_text, state, item.count};
}

std::expected<StoredSlicer, json::Error> read_argument_record(std::type_identity<StoredSlicer>, json::Cursor& c) {
  return json::read<StoredSlicer>(c);
}
std::expected<StoredSlicerUpdate, json::Error> read_argument_record(std::type_identity<StoredSlicerUpdate>,
                                                                    json::Cursor& c) {
  return json::read<StoredSlicerUpdate>(c);
}
std::expected<SlicerCache, json::Error> read_argument_record(std::type_identity<SlicerCache>, json::Cursor& c) {
  return json::read<SlicerCache>(c);
}
std::expected<SlicerList, json::Error> read_argument_record(std::type_identity<SlicerList>, json::Cursor& c) {
  auto items = json::read<std::vector<Slicer>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return SlicerList{std::move(*items)};
}
std::expected<TableColumnList, json::Error> read_argument_record(std::type_identity<TableColumnList>, json::Cursor& c) {
  auto items = json::read<std::vector<TableColumn>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return TableColumnList{std::move(*items)};
}

SlicerStyle default_slicer_style() { return SlicerStyle{}; }

std::expected<SlicerStyle, json::Error> parse_slicer_style_text(std::string_view text) {
  return json::read_text<SlicerStyle>(text);
}

void write_slicer_custom_style(const SlicerCustomStyle& style, std::string& out) { out += json::to_json(style); }

}  // namespace model

ZUV_JSON_CODEC(model::StoredSlicer);
ZUV_JSON_CODEC(model::SlicerSource);
ZUV_JSON_CODEC(model::SlicerStyle);
ZUV_JSON_CODEC(model::SlicerCustomStyle);
ZUV_JSON_CODEC(model::NamedSlicerStyle);
ZUV_JSON_CODEC(std::vector<model::NamedSlicerStyle>);
ZUV_JSON_CODEC(model::SlicerCacheDef);
ZUV_JSON_CODEC(std::vector<model::Slicer>);
ZUV_JSON_CODEC(std::vector<model::StoredSlicer>);
ZUV_JSON_CODEC(std::vector<model::SlicerDisplayItem>);
