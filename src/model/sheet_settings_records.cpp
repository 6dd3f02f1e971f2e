#include "model/sheet_settings_records.h"

#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

SheetProtectionOptions SheetProtectionOptions::of(const SheetProtection& p) {
  return SheetProtectionOptions{
      .select_locked_cells = p.select_locked_cells,
      .select_unlocked_cells = p.select_unlocked_cells,
      .insert_rows = p.insert_rows,
      .insert_columns = p.insert_columns,
      .insert_hyperlinks = p.insert_hyperlinks,
      .delete_rows = p.delete_rows,
      .delete_columns = p.delete_columns,
      .format_cells = p.format_cells,
      .format_columns = p.format_columns,
      .format_rows = p.format_rows,
      .sort = p.sort,
      .use_auto_filter = p.use_auto_filter,
      .use_pivot_table_reports = p.use_pivot_table_reports,
      .edit_objects = p.edit_objects,
      .edit_scenarios = p.edit_scenarios,
  };
}

// The view options as the query reports them: no zoom leaves the key out.
const json::RecordSpec<SheetViewOptions>& json_spec(json::Tag<SheetViewOptions>) {
  using V = SheetViewOptions;
  static const json::RecordSpec<V> spec("SheetViewOptions", {
      field("showGridlines", &V::show_gridlines),
      field("showRowHeaders", &V::show_row_headers),
      field("showColumnHeaders", &V::show_column_headers),
      field("rightToLeft", &V::right_to_left),
      field("showFormulas", &V::show_formulas),
      field("showZeros", &V::show_zero_values),
      field("zoomScale", &V::zoom_scale).write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<SheetMeta>& json_spec(json::Tag<SheetMeta>) {
  using M = SheetMeta;
  static const json::RecordSpec<M> spec("SheetMeta", {
      field("id", &M::id),
      field("name", &M::name),
      field("defaultRowHeight", &M::default_row_height),
      field("defaultColWidth", &M::default_col_width),
      field("frozenRows", &M::frozen_rows),
      field("frozenCols", &M::frozen_cols),
      field("tabColor", &M::tab_color).write(WriteRule::OmitIfAbsent),
      field("hidden", &M::hidden),
  });
  return spec;
}

const json::RecordSpec<FrozenPanes>& json_spec(json::Tag<FrozenPanes>) {
  static const json::RecordSpec<FrozenPanes> spec("FrozenPanes", {
      field("rows", &FrozenPanes::rows),
      field("cols", &FrozenPanes::cols),
  });
  return spec;
}

const json::RecordSpec<ScrollPosition>& json_spec(json::Tag<ScrollPosition>) {
  static const json::RecordSpec<ScrollPosition> spec("ScrollPosition", {
      field("topRow", &ScrollPosition::top_row),
      field("leftCol", &ScrollPosition::left_col),
  });
  return spec;
}

const json::RecordSpec<SheetProtectionConfig>& json_spec(json::Tag<SheetProtectionConfig>) {
  using C = SheetProtectionConfig;
  static const json::RecordSpec<C> spec("SheetProtectionConfig", {
      field("isProtected", &C::is_protected),
      field("protectionPasswordHash", &C::protection_password_hash).write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<SheetProtectionOptions>& json_spec(json::Tag<SheetProtectionOptions>) {
  using O = SheetProtectionOptions;
  static const json::RecordSpec<O> spec("SheetProtectionOptions", {
      field("selectLockedCells", &O::select_locked_cells),
      field("selectUnlockedCells", &O::select_unlocked_cells),
      field("insertRows", &O::insert_rows),
      field("insertColumns", &O::insert_columns),
      field("insertHyperlinks", &O::insert_hyperlinks),
      field("deleteRows", &O::delete_rows),
      field("deleteColumns", &O::delete_columns),
      field("formatCells", &O::format_cells),
      field("formatColumns", &O::format_columns),
      field("formatRows", &O::format_rows),
      field("sort", &O::sort),
      field("useAutoFilter", &O::use_auto_filter),
      field("usePivotTableReports", &O::use_pivot_table_reports),
      field("editObjects", &O::edit_objects),
      field("editScenarios", &O::edit_scenarios),
  });
  return spec;
}

// The settings report: optional members left out when absent; the default
// sizes in pixels.
const json::RecordSpec<SheetSettings>& json_spec(json::Tag<SheetSettings>) {
  using S = SheetSettings;
  static const json::RecordSpec<S> spec("SheetSettings", {
      field("showGridlines", &S::show_gridlines),
      field("showRowHeaders", &S::show_row_headers),
      field("showColumnHeaders", &S::show_column_headers),
      field("isProtected", &S::is_protected),
      field("protectionPasswordHash", &S::protection_password_hash).write(WriteRule::OmitIfAbsent),
      field("showZeroValues", &S::show_zero_values),
      field("gridlineColor", &S::gridline_color).write(WriteRule::OmitIfAbsent),
      field("rightToLeft", &S::right_to_left),
      field("showFormulas", &S::show_formulas),
      field("zoomScale", &S::zoom_scale).write(WriteRule::OmitIfAbsent),
      field("protectionOptions", &S::protection_options).write(WriteRule::OmitIfAbsent),
      field("defaultRowHeight", &S::default_row_height),
      field("defaultColWidth", &S::default_col_width),
  });
  return spec;
}

const json::EnumSpec<SplitDirection>& json_spec(json::Tag<SplitDirection>) {
  static const json::EnumSpec<SplitDirection> spec("SplitDirection", {"horizontal", "vertical", "both"});
  return spec;
}

const json::RecordSpec<SplitViewConfig>& json_spec(json::Tag<SplitViewConfig>) {
  using S = SplitViewConfig;
  static const json::RecordSpec<S> spec("SplitViewConfig", {
      field("direction", &S::direction),
      field("horizontalPosition", &S::horizontal_position),
      field("verticalPosition", &S::vertical_position),
  });
  return spec;
}

const json::RecordSpec<SheetProtection>& json_spec(json::Tag<SheetProtection>) {
  using P = SheetProtection;
  static const json::RecordSpec<P> spec("SheetProtection", {
      field("isProtected", &P::is_protected),
      field("passwordHash", &P::password_hash).write(WriteRule::OmitIfAbsent),
      field("algorithmName", &P::algorithm_name).write(WriteRule::OmitIfAbsent),
      field("saltValue", &P::salt_value).write(WriteRule::OmitIfAbsent),
      field("spinCount", &P::spin_count).write(WriteRule::OmitIfAbsent),
      field("selectLocked", &P::select_locked_cells),
      field("selectUnlocked", &P::select_unlocked_cells),
      field("formatCells", &P::format_cells),
      field("formatColumns", &P::format_columns),
      field("formatRows", &P::format_rows),
      field("insertColumns", &P::insert_columns),
      field("insertRows", &P::insert_rows),
      field("insertHyperlinks", &P::insert_hyperlinks),
      field("deleteColumns", &P::delete_columns),
      field("deleteRows", &P::delete_rows),
      field("sort", &P::sort),
      field("autoFilter", &P::use_auto_filter),
      field("pivotTables", &P::use_pivot_table_reports),
      field("objects", &P::edit_objects),
      field("scenarios", &P::edit_scenarios),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::SplitViewConfig);
ZUV_JSON_CODEC(model::SheetProtection);
ZUV_JSON_CODEC(model::SheetViewOptions);
ZUV_JSON_CODEC(model::SheetMeta);
ZUV_JSON_CODEC(model::FrozenPanes);
ZUV_JSON_CODEC(model::ScrollPosition);
ZUV_JSON_CODEC(model::SheetProtectionConfig);
ZUV_JSON_CODEC(model::SheetProtectionOptions);
ZUV_JSON_CODEC(model::SheetSettings);
