// The workbook settings with their calculation settings, enter-key
// direction and custom settings, and the theme colours, with their JSON forms.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/query_results.h"  // WorkbookProtectionOptions

namespace model {

enum class CalcMode : std::uint8_t { Auto, AutoNoTable, Manual };

// Every member has a default: `{}` reads as the defaults, and the writer
// always writes all seven.
struct CalculationSettings {
  bool enable_iterative_calculation = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  CalcMode calc_mode = CalcMode::Auto;
  bool full_precision = true;
  bool r1c1_mode = false;
  bool full_calc_on_load = false;
};

std::string write_calculation_settings(const CalculationSettings& settings);

enum class EnterKeyDirection : std::uint8_t { Down, Right, Up, Left, None };

// The custom settings of the workbook: any JSON value under each text key; a
// repeated key keeps the later value. Read as std::optional<CustomSettings>,
// null is none and anything but an object fails.
using CustomSettings = std::map<std::string, json::Value>;

// The workbook's view and behaviour settings; every field has its default.
struct WorkbookSettings {
  bool show_horizontal_scrollbar = true;
  bool show_vertical_scrollbar = true;
  bool auto_hide_scroll_bars = false;
  bool show_tab_strip = true;
  bool show_formula_bar = true;
  bool allow_sheet_reorder = true;
  bool auto_fit_on_double_click = true;
  bool show_cut_copy_indicator = true;
  bool allow_drag_fill = true;
  EnterKeyDirection enter_key_direction = EnterKeyDirection::Down;
  bool allow_cell_drag_drop = false;
  std::string theme_id = "office";
  std::optional<std::string> theme_fonts_id;
  std::string culture = "en-US";
  std::optional<std::vector<std::string>> selected_sheet_ids;
  bool is_workbook_protected = false;
  std::optional<std::string> workbook_protection_password_hash;
  std::optional<WorkbookProtectionOptions> workbook_protection_options;
  std::optional<CalculationSettings> calculation_settings;
  bool date1904 = false;
  std::optional<std::string> default_table_style_id;
  std::optional<CustomSettings> custom_settings;
};

struct ThemeSrgb {};
struct ThemeSysClr {
  std::string val;
  std::string last_clr;
};
struct ThemeColorSource : std::variant<ThemeSrgb, ThemeSysClr> {
  using variant::variant;
};

struct ThemeColor {
  std::string name;
  std::string color;
  std::optional<ThemeColorSource> source;
};

struct ThemeData {
  std::vector<ThemeColor> colors;
  std::optional<std::string> major_font;
  std::optional<std::string> minor_font;
  std::optional<std::string> name;
};

// The second stored form of a theme, read only by the export: no name,
// snake-case keys.
struct InternalTheme {
  std::vector<ThemeColor> color_palette;
  std::optional<std::string> major_font;
  std::optional<std::string> minor_font;
};

const json::EnumSpec<CalcMode>& json_spec(json::Tag<CalcMode>);
const json::RecordSpec<CalculationSettings>& json_spec(json::Tag<CalculationSettings>);
const json::EnumSpec<EnterKeyDirection>& json_spec(json::Tag<EnterKeyDirection>);
const json::RecordSpec<WorkbookSettings>& json_spec(json::Tag<WorkbookSettings>);
const json::RecordSpec<ThemeSysClr>& json_spec(json::Tag<ThemeSysClr>);
const json::UnionSpec<ThemeColorSource>& json_spec(json::Tag<ThemeColorSource>);
const json::RecordSpec<ThemeColor>& json_spec(json::Tag<ThemeColor>);
const json::RecordSpec<ThemeData>& json_spec(json::Tag<ThemeData>);
const json::RecordSpec<InternalTheme>& json_spec(json::Tag<InternalTheme>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::CalculationSettings);
ZUV_JSON_EXTERN_CODEC(model::EnterKeyDirection);
ZUV_JSON_EXTERN_CODEC(model::InternalTheme);
ZUV_JSON_EXTERN_CODEC(model::ThemeData);
ZUV_JSON_EXTERN_CODEC(model::WorkbookSettings);
