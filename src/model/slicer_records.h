// Slicers: the stored record with its source and look, and the slicer caches
// imported from spreadsheet files (read only). JSON forms are compact, keys in
// declaration order, absent optional members left out.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/name_tables.h"
#include "model/table_column_records.h"
#include "values/cell_value.h"

namespace model {

struct SlicerCustomStyle {
  std::optional<std::string> header_background_color;
  std::optional<std::string> header_text_color;
  std::optional<double> header_font_size;
  std::optional<std::string> selected_background_color;
  std::optional<std::string> selected_text_color;
  std::optional<std::string> available_background_color;
  std::optional<std::string> available_text_color;
  std::optional<std::string> unavailable_background_color;
  std::optional<std::string> unavailable_text_color;
  std::optional<std::string> border_color;
  std::optional<double> border_width;
  std::optional<double> item_border_radius;
};

// A custom slicer look the workbook keeps under its name.
struct NamedSlicerStyle {
  std::string name;
  bool read_only = false;
  SlicerCustomStyle style;
};

// Every field but the two optional ones is required: there is no default order.
struct SlicerStyle {
  std::optional<SlicerStylePreset> preset;
  std::optional<SlicerCustomStyle> custom;
  std::int32_t column_count = 1;
  std::int32_t button_height = 20;
  bool show_selection_indicator = true;
  SlicerCrossFilter cross_filter = SlicerCrossFilter::ShowItemsWithDataAtTop;
  bool custom_list_sort = false;
  bool show_items_with_no_data = false;
  SlicerSortOrder sort_order = SlicerSortOrder::Ascending;
};

struct SlicerTableSource {
  std::string table_id;
  std::string column_cell_id;  // the cell that names the filtered column
};
struct SlicerPivotSource {
  std::string pivot_id;
  std::string field_name;
  SlicerPivotFieldArea field_area = SlicerPivotFieldArea::Row;
};
// Tagged by "type": "table" or "pivot".
struct SlicerSource : std::variant<SlicerTableSource, SlicerPivotSource> {
  using variant::variant;
};

struct StoredSlicer {
  std::string id;
  std::string sheet_id;
  SlicerSource source;
  std::string caption;
  std::optional<std::string> name;
  SlicerStyle style;
  std::optional<json::Value> position;  // kept as given
  std::int32_t z_index = 0;
  bool locked = false;
  bool show_header = true;
  std::optional<std::int32_t> start_item;
  bool multi_select = true;
  std::vector<values::CellValue> selected_values;
  std::optional<double> created_at;
  std::optional<double> updated_at;
};

// The host's short description of a slicer, as its slicer lists hold them.
struct Slicer {
  std::string id;
  std::string name;
  SlicerSourceType source_type = SlicerSourceType::Table;
  std::string source_id;
  std::string source_column_id;
  std::vector<values::CellValue> selected_values;
  bool multi_select = true;
  bool show_items_with_no_data = false;
  SlicerSortOrder sort_order = SlicerSortOrder::Ascending;
};

struct SlicerPivotTableRef {
  std::uint32_t tab_id = 0;
  std::string name;
};
struct SlicerTabularItem {
  std::uint32_t x = 0;  // index among the cache field's items
  bool s = false;       // selected
  bool nd = false;      // has no data
};
struct SlicerTabularData {
  std::uint32_t pivot_cache_id = 0;
  SlicerCacheSortOrder sort_order = SlicerCacheSortOrder::Ascending;
  bool custom_list_sort = false;
  bool show_missing = false;
  SlicerCacheCrossFilter cross_filter = SlicerCacheCrossFilter::None;
  std::vector<SlicerTabularItem> items;
  std::optional<std::string> ext_lst;
};
struct TableSlicerCache {
  std::uint32_t table_id = 0;
  std::uint32_t column = 0;
  SlicerCacheSortOrder sort_order = SlicerCacheSortOrder::Ascending;
  bool custom_list_sort = false;
  SlicerCacheCrossFilter cross_filter = SlicerCacheCrossFilter::None;
  std::optional<std::string> ext_lst;
};
struct SlicerCacheDef {
  std::string name;
  std::optional<std::string> uid;
  std::string source_name;
  std::vector<SlicerPivotTableRef> pivot_tables;
  std::optional<SlicerTabularData> tabular_data;
  std::optional<TableSlicerCache> table_slicer_cache;
  std::optional<std::string> ext_lst;
};

// A partial change of a stored slicer: each present member replaces the
// stored one (null is absent, so nothing can be removed). The array form
// holds all ten places.
struct StoredSlicerUpdate {
  std::optional<std::string> caption;
  std::optional<std::string> name;
  std::optional<SlicerStyle> style;
  std::optional<json::Value> position;
  std::optional<std::int32_t> z_index;
  std::optional<bool> locked;
  std::optional<bool> show_header;
  std::optional<std::int32_t> start_item;
  std::optional<bool> multi_select;
  std::optional<std::vector<values::CellValue>> selected_values;
};
void apply_slicer_update(StoredSlicer& slicer, const StoredSlicerUpdate& update);

// One item of a slicer cache as the host passes it.
struct SlicerCacheItem {
  values::CellValue value;
  std::string display_text;
  std::uint32_t count = 0;
  bool selected = false;
  bool has_data = false;
};
// A missing member is named in the order items, totalCount, selectedCount.
struct SlicerCache {
  std::vector<SlicerCacheItem> items;
  std::uint32_t total_count = 0;
  std::uint32_t selected_count = 0;
};
enum class SlicerItemState : std::uint8_t { Selected, Available, Unavailable };
struct SlicerDisplayItem {
  values::CellValue value;
  std::string display_text;
  SlicerItemState state = SlicerItemState::Available;
  std::uint32_t count = 0;
};
// Selected first, then available when it has data, else unavailable.
SlicerDisplayItem display_item(const SlicerCacheItem& item);

// The look a slicer takes when its stored style is missing or unreadable.
SlicerStyle default_slicer_style();
// One style text; only whitespace may follow the value.
std::expected<SlicerStyle, json::Error> parse_slicer_style_text(std::string_view text);
// Appends the set members as one compact object ({} when none is set).
void write_slicer_custom_style(const SlicerCustomStyle& style, std::string& out);

const json::RecordSpec<SlicerCustomStyle>& json_spec(json::Tag<SlicerCustomStyle>);
const json::RecordSpec<SlicerStyle>& json_spec(json::Tag<SlicerStyle>);
const json::RecordSpec<NamedSlicerStyle>& json_spec(json::Tag<NamedSlicerStyle>);
const json::RecordSpec<SlicerTableSource>& json_spec(json::Tag<SlicerTableSource>);
const json::RecordSpec<SlicerPivotSource>& json_spec(json::Tag<SlicerPivotSource>);
const json::UnionSpec<SlicerSource>& json_spec(json::Tag<SlicerSource>);
const json::RecordSpec<StoredSlicer>& json_spec(json::Tag<StoredSlicer>);
const json::RecordSpec<Slicer>& json_spec(json::Tag<Slicer>);
const json::RecordSpec<SlicerPivotTableRef>& json_spec(json::Tag<SlicerPivotTableRef>);
const json::RecordSpec<SlicerTabularItem>& json_spec(json::Tag<SlicerTabularItem>);
const json::RecordSpec<SlicerTabularData>& json_spec(json::Tag<SlicerTabularData>);
const json::RecordSpec<TableSlicerCache>& json_spec(json::Tag<TableSlicerCache>);
const json::RecordSpec<SlicerCacheDef>& json_spec(json::Tag<SlicerCacheDef>);
const json::RecordSpec<StoredSlicerUpdate>& json_spec(json::Tag<StoredSlicerUpdate>);
const json::RecordSpec<SlicerCacheItem>& json_spec(json::Tag<SlicerCacheItem>);
const json::RecordSpec<SlicerCache>& json_spec(json::Tag<SlicerCache>);
const json::EnumSpec<SlicerItemState>& json_spec(json::Tag<SlicerItemState>);
const json::RecordSpec<SlicerDisplayItem>& json_spec(json::Tag<SlicerDisplayItem>);

// The host's arguments (runtime/arguments.h); a list of slicers and one of
// table columns travel wrapped.
struct SlicerList {
  std::vector<Slicer> items;
};
struct TableColumnList {
  std::vector<TableColumn> items;
};
std::expected<StoredSlicer, json::Error> read_argument_record(std::type_identity<StoredSlicer>, json::Cursor& c);
std::expected<StoredSlicerUpdate, json::Error> read_argument_record(std::type_identity<StoredSlicerUpdate>,
                                                                    json::Cursor& c);
std::expected<SlicerCache, json::Error> read_argument_record(std::type_identity<SlicerCache>, json::Cursor& c);
std::expected<SlicerList, json::Error> read_argument_record(std::type_identity<SlicerList>, json::Cursor& c);
std::expected<TableColumnList, json::Error> read_argument_record(std::type_identity<TableColumnList>, json::Cursor& c);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::StoredSlicer);
ZUV_JSON_EXTERN_CODEC(model::SlicerSource);
ZUV_JSON_EXTERN_CODEC(model::SlicerStyle);
ZUV_JSON_EXTERN_CODEC(model::SlicerCustomStyle);
ZUV_JSON_EXTERN_CODEC(model::NamedSlicerStyle);
ZUV_JSON_EXTERN_CODEC(std::vector<model::NamedSlicerStyle>);
ZUV_JSON_EXTERN_CODEC(model::SlicerCacheDef);
ZUV_JSON_EXTERN_CODEC(std::vector<model::Slicer>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::StoredSlicer>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::SlicerDisplayItem>);
