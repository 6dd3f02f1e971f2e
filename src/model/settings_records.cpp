#include "model/settings_records.h"

#include "json/spec.h"

namespace model {

using json::field;

std::string write_calculation_settings(const CalculationSettings& settings) { return json::to_json(settings); }

const json::EnumSpec<CalcMode>& json_spec(json::Tag<CalcMode>) {
  static const json::EnumSpec<CalcMode> spec("CalcMode", {"auto", "autoNoTable", "manual"});
  return spec;
}

const json::RecordSpec<CalculationSettings>& json_spec(json::Tag<CalculationSettings>) {
  using C = CalculationSettings;
  static const json::RecordSpec<C> spec("CalculationSettings", {
                                                                   field("enableIterativeCalculation", &C::enable_iterative_calculation).defaults(false),
                                                                   field("maxIterations", &C::max_iterations).defaults(100u),
                                                                   field("maxChange", &C::max_change).defaults(0.001),
                                                                   field("calcMode", &C::calc_mode).defaults(CalcMode::Auto),
                                                                   field("fullPrecision", &C::full_precision).defaults(true),
                                                                   field("r1c1Mode", &C::r1c1_mode).defaults(false),
                                                                   field("fullCalcOnLoad", &C::full_calc_on_load).defaults(false),
                                                               });
  return spec;
}

const json::EnumSpec<EnterKeyDirection>& json_spec(json::Tag<EnterKeyDirection>) {
  static const json::EnumSpec<EnterKeyDirection> spec("EnterKeyDirection", {"down", "right", "up", "left", "none"});
  return spec;
}

const json::RecordSpec<WorkbookSettings>& json_spec(json::Tag<WorkbookSettings>) {
  using W = WorkbookSettings;
  static const json::RecordSpec<W> spec("WorkbookSettings", {
      field("showHorizontalScrollbar", &W::show_horizontal_scrollbar).defaults(true),
      field("showVerticalScrollbar", &W::show_vertical_scrollbar).defaults(true),
      field("autoHideScrollBars", &W::auto_hide_scroll_bars).defaults(false),
      field("showTabStrip", &W::show_tab_strip).defaults(true),
      field("showFormulaBar", &W::show_formula_bar).defaults(true),
      field("allowSheetReorder", &W::allow_sheet_reorder).defaults(true),
      field("autoFitOnDoubleClick", &W::auto_fit_on_double_click).defaults(true),
      field("showCutCopyIndicator", &W::show_cut_copy_indicator).defaults(true),
      field("allowDragFill", &W::allow_drag_fill).defaults(true),
      field("enterKeyDirection", &W::enter_key_direction).defaults(EnterKeyDirection::Down),
      field("allowCellDragDrop", &W::allow_cell_drag_drop).defaults(false),
      field("themeId", &W::theme_id).defaults(std::string("office")),
      field("themeFontsId", &W::theme_fonts_id).defaults(),
      field("culture", &W::culture).defaults(std::string("en-US")),
      field("selectedSheetIds", &W::selected_sheet_ids).defaults(),
      field("isWorkbookProtected", &W::is_workbook_protected).defaults(false),
      field("workbookProtectionPasswordHash", &W::workbook_protection_password_hash).defaults(),
      field("workbookProtectionOptions", &W::workbook_protection_options).defaults(),
      field("calculationSettings", &W::calculation_settings).defaults(),
      field("date1904", &W::date1904).defaults(false),
      field("defaultTableStyleId", &W::default_table_style_id).defaults(),
      field("customSettings", &W::custom_settings).defaults(),
  });
  return spec;
}

const json::RecordSpec<ThemeSysClr>& json_spec(json::Tag<ThemeSysClr>) {
  static const json::RecordSpec<ThemeSysClr> spec(json::struct_variant("ThemeColorSource", "SysClr"),
                                                  {
                                                      field("val", &ThemeSysClr::val),
                                                      field("last_clr", &ThemeSysClr::last_clr),
                                                  });
  return spec;
}

const json::UnionSpec<ThemeColorSource>& json_spec(json::Tag<ThemeColorSource>) {
  static const json::UnionSpec<ThemeColorSource> spec("ThemeColorSource", json::internal_tag("type"),
                                                      {
                                                          json::unit<ThemeSrgb>("srgb"),
                                                          json::variant<ThemeSysClr>("sysClr"),
                                                      });
  return spec;
}

const json::RecordSpec<ThemeColor>& json_spec(json::Tag<ThemeColor>) {
  static const json::RecordSpec<ThemeColor> spec("ThemeColor", {
                                                                   field("name", &ThemeColor::name),
                                                                   field("color", &ThemeColor::color),
                                                                   // A two-element array form leaves it out.
                                                                   field("source", &ThemeColor::source).defaults().write(json::WriteRule::OmitIfAbsent),
                                                               });
  return spec;
}

const json::RecordSpec<ThemeData>& json_spec(json::Tag<ThemeData>) {
  static const json::RecordSpec<ThemeData> spec("ThemeData", {
      field("colors", &ThemeData::colors),
      field("majorFont", &ThemeData::major_font).write(json::WriteRule::NullIfAbsent),
      field("minorFont", &ThemeData::minor_font).write(json::WriteRule::NullIfAbsent),
      // The array form may end before it.
      field("name", &ThemeData::name).defaults().write(json::WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<InternalTheme>& json_spec(json::Tag<InternalTheme>) {
  static const json::RecordSpec<InternalTheme> spec("InternalTheme", {
      field("color_palette", &InternalTheme::color_palette).defaults(),
      field("major_font", &InternalTheme::major_font),
      field("minor_font", &InternalTheme::minor_font),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::CalculationSettings);
ZUV_JSON_CODEC(model::EnterKeyDirection);
ZUV_JSON_CODEC(model::InternalTheme);
ZUV_JSON_CODEC(model::ThemeData);
ZUV_JSON_CODEC(model::WorkbookSettings);
