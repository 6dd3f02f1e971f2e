#include "model/sheet_view_records.h"

#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

const json::EnumSpec<PanePosition>& json_spec(json::Tag<PanePosition>) {
  static const json::EnumSpec<PanePosition> spec("ActivePane", {"BottomLeft", "BottomRight", "TopLeft", "TopRight"});
  return spec;
}
const json::EnumSpec<PaneState>& json_spec(json::Tag<PaneState>) {
  static const json::EnumSpec<PaneState> spec("PaneState", {"Frozen", "FrozenSplit", "Split"});
  return spec;
}
const json::EnumSpec<SheetViewType>& json_spec(json::Tag<SheetViewType>) {
  static const json::EnumSpec<SheetViewType> spec("SheetViewType", {"Normal", "PageBreakPreview", "PageLayout"});
  return spec;
}
const json::EnumSpec<PivotAxis>& json_spec(json::Tag<PivotAxis>) {
  static const json::EnumSpec<PivotAxis> spec("PivotAxis", {"AxisRow", "AxisCol", "AxisPage", "AxisValues"});
  return spec;
}

// Absent members are left out when written.
const json::RecordSpec<Selection>& json_spec(json::Tag<Selection>) {
  using S = Selection;
  static const json::RecordSpec<S> spec("Selection", {
      field("pane", &S::pane).write(WriteRule::OmitIfAbsent),
      field("active_cell", &S::active_cell).write(WriteRule::OmitIfAbsent),
      field("active_cell_id", &S::active_cell_id).write(WriteRule::OmitIfAbsent),
      field("sqref", &S::sqref).write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<PivotSelection>& json_spec(json::Tag<PivotSelection>) {
  using P = PivotSelection;
  static const json::RecordSpec<P> spec("PivotSelection", {
      field("pane", &P::pane),
      field("show_header", &P::show_header).defaults(false),
      field("label", &P::label).defaults(false),
      field("data", &P::data).defaults(false),
      field("extendable", &P::extendable).defaults(false),
      field("count", &P::count).defaults(0u),
      field("axis", &P::axis),
      field("dimension", &P::dimension).defaults(0u),
      field("start", &P::start).defaults(0u),
      field("min", &P::min).defaults(0u),
      field("max", &P::max).defaults(0u),
      field("active_row", &P::active_row).defaults(0u),
      field("active_col", &P::active_col).defaults(0u),
      field("previous_row", &P::previous_row).defaults(0u),
      field("previous_col", &P::previous_col).defaults(0u),
      field("click", &P::click).defaults(0u),
      field("id", &P::id),
      field("pivot_area", &P::pivot_area),
  });
  return spec;
}

const json::RecordSpec<SheetPane>& json_spec(json::Tag<SheetPane>) {
  using P = SheetPane;
  static const json::RecordSpec<P> spec("SheetPane", {
      field("x_split", &P::x_split),
      field("y_split", &P::y_split),
      field("top_left_cell", &P::top_left_cell),
      field("active_pane", &P::active_pane).defaults(),
      field("state", &P::state).defaults(),
  });
  return spec;
}

const json::RecordSpec<SheetView>& json_spec(json::Tag<SheetView>) {
  using V = SheetView;
  static const json::RecordSpec<V> spec("SheetView", {
      field("window_protection", &V::window_protection).defaults(false),
      field("show_formulas", &V::show_formulas).defaults(false),
      field("show_grid_lines", &V::show_grid_lines).defaults(true),
      field("show_row_col_headers", &V::show_row_col_headers).defaults(true),
      field("show_zeros", &V::show_zeros).defaults(true),
      field("tab_selected", &V::tab_selected).defaults(false),
      field("show_ruler", &V::show_ruler).defaults(true),
      field("show_outline_symbols", &V::show_outline_symbols).defaults(true),
      field("default_grid_color", &V::default_grid_color).defaults(true),
      field("view", &V::view).defaults(SheetViewType::Normal),
      field("top_left_cell", &V::top_left_cell),
      field("show_white_space", &V::show_white_space).defaults(true),
      field("color_id", &V::color_id).defaults(64u),
      field("zoom_scale", &V::zoom_scale).defaults(100u),
      field("zoom_scale_normal", &V::zoom_scale_normal).defaults(0u),
      field("zoom_scale_sheet_layout_view", &V::zoom_scale_sheet_layout_view),
      field("zoom_scale_page_layout_view", &V::zoom_scale_page_layout_view),
      field("workbook_view_id", &V::workbook_view_id).defaults(0u),
      field("right_to_left", &V::right_to_left).defaults(false),
      field("pane", &V::pane),
      field("pivot_selection", &V::pivot_selection).defaults(),
      field("selections", &V::selections).defaults(),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(std::vector<model::Selection>);
ZUV_JSON_CODEC(std::vector<model::SheetView>);
