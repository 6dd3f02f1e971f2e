#include "storage/mutation_result.h"

#include <cstdio>

#include "json/spec.h"

namespace storage {

using json::field;
using json::WriteRule;

namespace {

// An entry's optional key: left out when unset, never written as null.
template <class T, class M>
json::FieldLine opt(std::string_view name, M T::*member) {
  return field(name, member).write(WriteRule::OmitIfAbsent);
}

// The writer of a change list's value.
template <class T>
auto list_of(const std::vector<T>& items) {
  return [&items](json::Sink& sink) { json::write(sink, items); };
}
auto list_of(const std::vector<FloatingObjectChange>& items) {
  return [&items](json::Sink& sink) {
    sink.begin_array();
    for (const auto& item : items) write_json(sink, item);
    sink.end_array();
  };
}

// The object is written into a tree first, so that a failure half way leaves
// nothing of it in the report.
void write_floating_object_data(json::Sink& sink, const FloatingObjectData& data) {
  json::TreeWriter tree;
  auto written = data.write(tree);
  if (!written) {
    std::string why = written.error();
    for (char& ch : why)
      if (ch == '\n' || ch == '\r') ch = ' ';
    std::fprintf(stderr, "zuv: a floating object of a change report was written as null: %s\n", why.c_str());
    sink.null();
    return;
  }
  sink.value(tree.take());
}

}  // namespace

const json::EnumSpec<ChangeKind>& json_spec(json::Tag<ChangeKind>) {
  static const json::EnumSpec<ChangeKind> spec("ChangeKind", {"Set", "Removed"});
  return spec;
}

const json::EnumSpec<ChangeAxis>& json_spec(json::Tag<ChangeAxis>) {
  static const json::EnumSpec<ChangeAxis> spec("ChangeAxis", {"row", "col"});
  return spec;
}

const json::EnumSpec<SheetChangeField>& json_spec(json::Tag<SheetChangeField>) {
  static const json::EnumSpec<SheetChangeField> spec(
      "SheetChangeField", {"name", "tabColor", "sheet", "order", "hidden", "frozen", "visibility"});
  return spec;
}

const json::EnumSpec<StructureChangeType>& json_spec(json::Tag<StructureChangeType>) {
  static const json::EnumSpec<StructureChangeType> spec("StructureChangeType",
                                                        {"insertRows", "deleteRows", "insertCols", "deleteCols"});
  return spec;
}

const json::RecordSpec<PropertyChange>& json_spec(json::Tag<PropertyChange>) {
  static const json::RecordSpec<PropertyChange> spec("PropertyChange", {
                                                                           field("sheetId", &PropertyChange::sheet_id),
                                                                           field("cellId", &PropertyChange::cell_id),
                                                                           field("row", &PropertyChange::row),
                                                                           field("col", &PropertyChange::col),
                                                                           field("kind", &PropertyChange::kind),
                                                                           opt("format", &PropertyChange::format),
                                                                       });
  return spec;
}

const json::RecordSpec<DimensionChange>& json_spec(json::Tag<DimensionChange>) {
  static const json::RecordSpec<DimensionChange> spec("DimensionChange", {
                                                                             field("sheetId", &DimensionChange::sheet_id),
                                                                             field("axis", &DimensionChange::axis),
                                                                             field("index", &DimensionChange::index),
                                                                             field("kind", &DimensionChange::kind),
                                                                             opt("size", &DimensionChange::size),
                                                                         });
  return spec;
}

const json::RecordSpec<MergeChange>& json_spec(json::Tag<MergeChange>) {
  static const json::RecordSpec<MergeChange> spec("MergeChange", {
                                                                     field("sheetId", &MergeChange::sheet_id),
                                                                     field("kind", &MergeChange::kind),
                                                                     field("startRow", &MergeChange::start_row),
                                                                     field("startCol", &MergeChange::start_col),
                                                                     field("endRow", &MergeChange::end_row),
                                                                     field("endCol", &MergeChange::end_col),
                                                                 });
  return spec;
}

const json::RecordSpec<VisibilityChange>& json_spec(json::Tag<VisibilityChange>) {
  static const json::RecordSpec<VisibilityChange> spec("VisibilityChange", {
                                                                               field("sheetId", &VisibilityChange::sheet_id),
                                                                               field("axis", &VisibilityChange::axis),
                                                                               field("index", &VisibilityChange::index),
                                                                               field("hidden", &VisibilityChange::hidden),
                                                                           });
  return spec;
}

const json::RecordSpec<CommentChange>& json_spec(json::Tag<CommentChange>) {
  static const json::RecordSpec<CommentChange> spec("CommentChange", {
                                                                         field("sheetId", &CommentChange::sheet_id),
                                                                         field("cellId", &CommentChange::cell_id),
                                                                         field("row", &CommentChange::row),
                                                                         field("col", &CommentChange::col),
                                                                         field("kind", &CommentChange::kind),
                                                                     });
  return spec;
}

const json::RecordSpec<FilterChange>& json_spec(json::Tag<FilterChange>) {
  static const json::RecordSpec<FilterChange> spec("FilterChange", {
                                                                       field("sheetId", &FilterChange::sheet_id),
                                                                       field("kind", &FilterChange::kind),
                                                                   });
  return spec;
}

const json::RecordSpec<TableChange>& json_spec(json::Tag<TableChange>) {
  static const json::RecordSpec<TableChange> spec("TableChange", {
                                                                     field("name", &TableChange::name),
                                                                     field("sheetId", &TableChange::sheet_id),
                                                                     field("kind", &TableChange::kind),
                                                                 });
  return spec;
}

const json::RecordSpec<SheetChange>& json_spec(json::Tag<SheetChange>) {
  using S = SheetChange;
  static const json::RecordSpec<S> spec("SheetChange", {
                                                           field("sheetId", &S::sheet_id),
                                                           field("kind", &S::kind),
                                                           field("field", &S::field),
                                                           opt("name", &S::name),
                                                           opt("oldName", &S::old_name),
                                                           opt("index", &S::index),
                                                           opt("oldIndex", &S::old_index),
                                                           opt("hidden", &S::hidden),
                                                           opt("sourceSheetId", &S::source_sheet_id),
                                                           opt("frozenRows", &S::frozen_rows),
                                                           opt("oldFrozenRows", &S::old_frozen_rows),
                                                           opt("frozenCols", &S::frozen_cols),
                                                           opt("oldFrozenCols", &S::old_frozen_cols),
                                                           opt("color", &S::color),
                                                           opt("oldColor", &S::old_color),
                                                       });
  return spec;
}

const json::RecordSpec<SettingsChange>& json_spec(json::Tag<SettingsChange>) {
  static const json::RecordSpec<SettingsChange> spec("SettingsChange", {
                                                                           field("sheetId", &SettingsChange::sheet_id),
                                                                           field("kind", &SettingsChange::kind),
                                                                           field("changedKey", &SettingsChange::changed_key),
                                                                           field("settings", &SettingsChange::settings),
                                                                       });
  return spec;
}

const json::RecordSpec<CfChange>& json_spec(json::Tag<CfChange>) {
  static const json::RecordSpec<CfChange> spec("CfChange", {
                                                               field("sheetId", &CfChange::sheet_id),
                                                               field("kind", &CfChange::kind),
                                                               opt("ruleId", &CfChange::rule_id),
                                                           });
  return spec;
}

const json::RecordSpec<NamedRangeChange>& json_spec(json::Tag<NamedRangeChange>) {
  static const json::RecordSpec<NamedRangeChange> spec("NamedRangeChange", {
                                                                               field("name", &NamedRangeChange::name),
                                                                               field("kind", &NamedRangeChange::kind),
                                                                           });
  return spec;
}

const json::RecordSpec<GroupingChange>& json_spec(json::Tag<GroupingChange>) {
  static const json::RecordSpec<GroupingChange> spec("GroupingChange", {
                                                                           field("sheetId", &GroupingChange::sheet_id),
                                                                           field("axis", &GroupingChange::axis),
                                                                           field("kind", &GroupingChange::kind),
                                                                       });
  return spec;
}

const json::RecordSpec<SparklineChange>& json_spec(json::Tag<SparklineChange>) {
  static const json::RecordSpec<SparklineChange> spec("SparklineChange", {
                                                                             field("sheetId", &SparklineChange::sheet_id),
                                                                             field("cellId", &SparklineChange::cell_id),
                                                                             field("row", &SparklineChange::row),
                                                                             field("col", &SparklineChange::col),
                                                                             field("kind", &SparklineChange::kind),
                                                                         });
  return spec;
}

const json::RecordSpec<SortingChange>& json_spec(json::Tag<SortingChange>) {
  static const json::RecordSpec<SortingChange> spec("SortingChange", {
                                                                         field("sheetId", &SortingChange::sheet_id),
                                                                         field("kind", &SortingChange::kind),
                                                                         field("startRow", &SortingChange::start_row),
                                                                         field("startCol", &SortingChange::start_col),
                                                                         field("endRow", &SortingChange::end_row),
                                                                         field("endCol", &SortingChange::end_col),
                                                                         field("rowsMoved", &SortingChange::rows_moved),
                                                                     });
  return spec;
}

const json::RecordSpec<StructureChangeRecord>& json_spec(json::Tag<StructureChangeRecord>) {
  static const json::RecordSpec<StructureChangeRecord> spec(
      "StructureChangeRecord", {
                                   field("sheetId", &StructureChangeRecord::sheet_id),
                                   field("changeType", &StructureChangeRecord::change_type),
                                   field("at", &StructureChangeRecord::at),
                                   field("count", &StructureChangeRecord::count),
                               });
  return spec;
}

const json::RecordSpec<ObjectUpdated>& json_spec(json::Tag<ObjectUpdated>) {
  static const json::RecordSpec<ObjectUpdated> spec(json::struct_variant("FloatingObjectChangeKind", "Updated"),
                                                    {field("changed_fields", &ObjectUpdated::changed_fields)});
  return spec;
}

const json::UnionSpec<FloatingObjectChangeKind>& json_spec(json::Tag<FloatingObjectChangeKind>) {
  static const json::UnionSpec<FloatingObjectChangeKind> spec("FloatingObjectChangeKind", json::internal_tag("type"),
                                                              {
                                                                  json::unit<ObjectCreated>("created"),
                                                                  json::variant<ObjectUpdated>("updated"),
                                                                  json::unit<ObjectRemoved>("removed"),
                                                              });
  return spec;
}

const json::RecordSpec<PivotChange>& json_spec(json::Tag<PivotChange>) {
  static const json::RecordSpec<PivotChange> spec("PivotChange", {
                                                                     field("sheetId", &PivotChange::sheet_id),
                                                                     field("pivotId", &PivotChange::pivot_id),
                                                                     field("kind", &PivotChange::kind),
                                                                 });
  return spec;
}

void write_json(json::Sink& sink, const FloatingObjectChange& change) {
  values::MemberWriter out(sink);
  out.text("sheetId", change.sheet_id)
      .text("objectId", change.object_id)
      .with("kind", [&](json::Sink& s) { json::write(s, change.kind); });
  if (change.object_type) out.with("objectType", [&](json::Sink& s) { json::write(s, *change.object_type); });
  if (change.data) out.with("data", [&](json::Sink& s) { write_floating_object_data(s, *change.data); });
  if (change.bounds) out.with("bounds", [&](json::Sink& s) { json::write(s, *change.bounds); });
  out.end();
}

std::string MutationResult::serialize() const {
  std::string text;
  text.reserve(128);
  json::TextWriter w(text);
  values::MemberWriter out(w);
  out.with("recalc", [this](json::Sink& s) { recalc.serialize_into(s); });
  // A change list is left out when it holds no entry.
  auto list = [&out](std::string_view key, const auto& items) {
    if (!items.empty()) out.with(key, list_of(items));
  };
  list("propertyChanges", property_changes);
  list("dimensionChanges", dimension_changes);
  list("mergeChanges", merge_changes);
  list("visibilityChanges", visibility_changes);
  list("commentChanges", comment_changes);
  list("filterChanges", filter_changes);
  list("tableChanges", table_changes);
  list("sheetChanges", sheet_changes);
  list("settingsChanges", settings_changes);
  list("cfChanges", cf_changes);
  list("namedRangeChanges", named_range_changes);
  list("groupingChanges", grouping_changes);
  list("sparklineChanges", sparkline_changes);
  list("sortingChanges", sorting_changes);
  list("structureChanges", structure_changes);
  list("floatingObjectChanges", floating_object_changes);
  list("floatingObjectGroupChanges", floating_object_group_changes);
  list("pivotChanges", pivot_changes);
  out.text_if("undoDescription", undo_description).tree_if("data", data);
  if (!old_values.empty()) out.with("oldValues", [this](json::Sink& s) { values::write_cell_value_map(s, old_values); });
  out.end();
  return text;
}

}  // namespace storage
