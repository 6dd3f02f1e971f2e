// Sheet views beyond the primary view's own settings: views, panes,
// selections and pivot selections, in their JSON form (snake-case keys,
// Pascal-case enumeration names).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "model/sheet_keywords.h"

namespace model {

using ActivePane = PanePosition;
enum class PivotAxis : std::uint8_t { AxisRow, AxisCol, AxisPage, AxisValues };

struct Selection {
  std::optional<ActivePane> pane;
  std::optional<std::string> active_cell;
  std::optional<std::uint32_t> active_cell_id;
  std::optional<std::string> sqref;
};

struct PivotSelection {
  std::optional<ActivePane> pane;
  bool show_header = false;
  bool label = false;
  bool data = false;
  bool extendable = false;
  std::uint32_t count = 0;
  std::optional<PivotAxis> axis;
  std::uint32_t dimension = 0;
  std::uint32_t start = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t active_row = 0;
  std::uint32_t active_col = 0;
  std::uint32_t previous_row = 0;
  std::uint32_t previous_col = 0;
  std::uint32_t click = 0;
  std::optional<std::string> id;
  std::optional<std::string> pivot_area;
};

struct SheetPane {
  double x_split = 0;
  double y_split = 0;
  std::optional<std::string> top_left_cell;
  std::optional<ActivePane> active_pane;
  std::optional<PaneState> state;
};

struct SheetView {
  bool window_protection = false;
  bool show_formulas = false;
  bool show_grid_lines = true;
  bool show_row_col_headers = true;
  bool show_zeros = true;
  bool tab_selected = false;
  bool show_ruler = true;
  bool show_outline_symbols = true;
  bool default_grid_color = true;
  SheetViewType view = SheetViewType::Normal;
  std::optional<std::string> top_left_cell;
  bool show_white_space = true;
  std::uint32_t color_id = 64;
  std::uint32_t zoom_scale = 100;
  std::uint32_t zoom_scale_normal = 0;
  std::optional<std::uint32_t> zoom_scale_sheet_layout_view;
  std::optional<std::uint32_t> zoom_scale_page_layout_view;
  std::uint32_t workbook_view_id = 0;
  bool right_to_left = false;
  std::optional<SheetPane> pane;
  std::vector<PivotSelection> pivot_selection;
  std::vector<Selection> selections;
};

const json::EnumSpec<PanePosition>& json_spec(json::Tag<PanePosition>);
const json::EnumSpec<PaneState>& json_spec(json::Tag<PaneState>);
const json::EnumSpec<SheetViewType>& json_spec(json::Tag<SheetViewType>);
const json::EnumSpec<PivotAxis>& json_spec(json::Tag<PivotAxis>);
const json::RecordSpec<Selection>& json_spec(json::Tag<Selection>);
const json::RecordSpec<PivotSelection>& json_spec(json::Tag<PivotSelection>);
const json::RecordSpec<SheetPane>& json_spec(json::Tag<SheetPane>);
const json::RecordSpec<SheetView>& json_spec(json::Tag<SheetView>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(std::vector<model::Selection>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::SheetView>);
