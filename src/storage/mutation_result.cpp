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

// A change list of the report: left out when it holds no entry.
template <class M>
json::FieldLine list(std::string_view name, M MutationResult::*member) {
  return field(name, member).write(WriteRule::OmitIfEmpty);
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

const json::RecordSpec<FloatingObjectChange>& json_spec(json::Tag<FloatingObjectChange>) {
  using F = FloatingObjectChange;
  static const json::RecordSpec<F> spec("FloatingObjectChange",
                                        {
                                            field("sheetId", &F::sheet_id),
                                            field("objectId", &F::object_id),
                                            field("kind", &F::kind),
                                            opt("objectType", &F::object_type),
                                            field("data", &F::data).omit_if([](const FloatingObjectDataPtr& d) { return !d; }),
                                            opt("bounds", &F::bounds),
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

const json::RecordSpec<MutationResult>& json_spec(json::Tag<MutationResult>) {
  using M = MutationResult;
  static const json::RecordSpec<M> spec(
      "MutationResult", {
                            field("recalc", &M::recalc),
                            list("propertyChanges", &M::property_changes),
                            list("dimensionChanges", &M::dimension_changes),
                            list("mergeChanges", &M::merge_changes),
                            list("visibilityChanges", &M::visibility_changes),
                            list("commentChanges", &M::comment_changes),
                            list("filterChanges", &M::filter_changes),
                            list("tableChanges", &M::table_changes),
                            list("sheetChanges", &M::sheet_changes),
                            list("settingsChanges", &M::settings_changes),
                            list("cfChanges", &M::cf_changes),
                            list("namedRangeChanges", &M::named_range_changes),
                            list("groupingChanges", &M::grouping_changes),
                            list("sparklineChanges", &M::sparkline_changes),
                            list("sortingChanges", &M::sorting_changes),
                            list("structureChanges", &M::structure_changes),
                            list("floatingObjectChanges", &M::floating_object_changes),
                            list("floatingObjectGroupChanges", &M::floating_object_group_changes),
                            list("pivotChanges", &M::pivot_changes),
                            opt("undoDescription", &M::undo_description),
                            opt("data", &M::data),
                            field("oldValues", &M::old_values).omit_if([](const values::CellValueMap& m) { return m.empty(); }),
                        });
  return spec;
}

std::string MutationResult::serialize() const {
  std::string out;
  out.reserve(128);
  json::TextWriter w(out);
  json::write(w, *this);
  return out;
}

}  // namespace storage

namespace json {

namespace {

// The object is written into a tree first, so that a failure half way leaves
// nothing of it in the report.
void write_floating_object_data(Sink& sink, const void* p) {
  const auto& data = *static_cast<const storage::FloatingObjectDataPtr*>(p);
  if (!data) {
    sink.null();
    return;
  }
  TreeWriter tree;
  auto written = data->write(tree);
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

std::expected<void, Error> no_floating_object_reader(Source&, void*) {
  return std::unexpected(Error{"floating objects are not read through this record", std::nullopt});
}

}  // namespace

template <>
const Codec& codec_for<storage::FloatingObjectDataPtr>() {
  static const Codec c{.shape = Codec::Shape::Custom,
                       .custom_read = &no_floating_object_reader,
                       .custom_write = &write_floating_object_data,
                       .custom_name = "FloatingObject"};
  return c;
}

}  // namespace json
