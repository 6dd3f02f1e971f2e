#include "storage/mutation_result.h"

#include <cstdio>

#include "json/custom_codec.h"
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

// An object read back keeps its JSON form and writes it again.
class ReadFloatingObjectData final : public FloatingObjectData {
 public:
  explicit ReadFloatingObjectData(json::Value value) : value_(std::move(value)) {}
  std::expected<void, std::string> write(json::Sink& sink) const override {
    sink.value(value_);
    return {};
  }

 private:
  json::Value value_;
};

// The object is written into a tree first, so that a failure half way leaves
// nothing of it in the report.
void write_floating_object_data(json::Sink& sink, const void* in) {
  const FloatingObjectDataPtr& data = *static_cast<const FloatingObjectDataPtr*>(in);
  if (!data) {
    sink.null();
    return;
  }
  json::TreeWriter tree;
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

std::expected<void, json::Error> read_floating_object_data(json::Source& src, void* out) {
  auto& data = *static_cast<FloatingObjectDataPtr*>(out);
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k == json::Kind::Null) {
    data.reset();
    return src.read_null();
  }
  auto b = src.buffer(json::Duplicates::Keep);
  if (!b) return std::unexpected(std::move(b.error()));
  data = std::make_shared<ReadFloatingObjectData>(b->value ? *b->value : std::move(b->owned));
  return {};
}

const json::Codec& floating_object_data_codec() {
  static const json::Codec c{.shape = json::Codec::Shape::Custom,
                             .custom_read = &read_floating_object_data,
                             .custom_write = &write_floating_object_data,
                             .custom_name = "FloatingObjectData"};
  return c;
}

// A change list (or map) is left out when it holds no entry.
template <class T, class M>
auto omit_empty(std::string_view name, M T::*member) {
  return field(name, member).defaults().write(WriteRule::OmitIfEmpty);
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

const json::RecordSpec<FloatingObjectChange>& json_spec(json::Tag<FloatingObjectChange>) {
  using F = FloatingObjectChange;
  static const json::RecordSpec<F> spec("FloatingObjectChange",
                                        {
                                            field("sheetId", &F::sheet_id),
                                            field("objectId", &F::object_id),
                                            field("kind", &F::kind),
                                            opt("objectType", &F::object_type),
                                            field("data", &F::data)
                                                .codec(floating_object_data_codec())
                                                .defaults()
                                                .omit_if([](const FloatingObjectDataPtr& d) { return d == nullptr; }),
                                            opt("bounds", &F::bounds),
                                        });
  return spec;
}

const json::RecordSpec<MutationResult>& json_spec(json::Tag<MutationResult>) {
  using M = MutationResult;
  static const json::RecordSpec<M> spec("MutationResult",
                                        {
                                            field("recalc", &M::recalc),
                                            omit_empty("propertyChanges", &M::property_changes),
                                            omit_empty("dimensionChanges", &M::dimension_changes),
                                            omit_empty("mergeChanges", &M::merge_changes),
                                            omit_empty("visibilityChanges", &M::visibility_changes),
                                            omit_empty("commentChanges", &M::comment_changes),
                                            omit_empty("filterChanges", &M::filter_changes),
                                            omit_empty("tableChanges", &M::table_changes),
                                            omit_empty("sheetChanges", &M::sheet_changes),
                                            omit_empty("settingsChanges", &M::settings_changes),
                                            omit_empty("cfChanges", &M::cf_changes),
                                            omit_empty("namedRangeChanges", &M::named_range_changes),
                                            omit_empty("groupingChanges", &M::grouping_changes),
                                            omit_empty("sparklineChanges", &M::sparkline_changes),
                                            omit_empty("sortingChanges", &M::sorting_changes),
                                            omit_empty("structureChanges", &M::structure_changes),
                                            omit_empty("floatingObjectChanges", &M::floating_object_changes),
                                            omit_empty("floatingObjectGroupChanges", &M::floating_object_group_changes),
                                            omit_empty("pivotChanges", &M::pivot_changes),
                                            opt("undoDescription", &M::undo_description),
                                            opt("data", &M::data),
                                            omit_empty("oldValues", &M::old_values).codec(values::cell_value_map_codec()),
                                        });
  return spec;
}

std::string MutationResult::serialize() const {
  std::string text;
  text.reserve(128);
  json::TextWriter w(text);
  json::write(w, *this);
  return text;
}

}  // namespace storage
