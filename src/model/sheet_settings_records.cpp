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
