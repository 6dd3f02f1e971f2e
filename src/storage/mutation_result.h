// The report of one edit: the recalculation that followed, typed lists of the
// other changes, an undo description, operation data and previous values; and
// its JSON text (compact, keys in declaration order; empty change lists and
// unset optional keys left out; `recalc` always written).
//
//   MutationResult m;                            // fresh: nothing changed
//   m.sheet_changes.push_back({.sheet_id = id, .kind = ChangeKind::Set,
//                              .field = SheetChangeField::Name, .name = "Q1"});
//   std::string text = m.serialize();            // never fails
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/floating_object_refs.h"
#include "scheduler/recalc_result.h"
#include "values/cell_value_json.h"

namespace storage {

enum class ChangeKind : std::uint8_t { Set, Removed };
enum class ChangeAxis : std::uint8_t { Row, Col };
enum class SheetChangeField : std::uint8_t { Name, TabColor, Sheet, Order, Hidden, Frozen, Visibility };
enum class StructureChangeType : std::uint8_t { InsertRows, DeleteRows, InsertCols, DeleteCols };

struct PropertyChange {
  std::string sheet_id;
  std::string cell_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ChangeKind kind = ChangeKind::Set;
  std::optional<json::Value> format;  // the cell's format, when attached
};

struct DimensionChange {
  std::string sheet_id;
  ChangeAxis axis = ChangeAxis::Row;
  std::uint32_t index = 0;
  ChangeKind kind = ChangeKind::Set;
  std::optional<double> size;  // new row height or column width
};

struct MergeChange {
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
};

struct VisibilityChange {
  std::string sheet_id;
  ChangeAxis axis = ChangeAxis::Row;
  std::uint32_t index = 0;
  bool hidden = false;
};

struct CommentChange {
  std::string sheet_id;
  std::string cell_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ChangeKind kind = ChangeKind::Set;
};

struct FilterChange {
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
};

struct TableChange {
  std::string name;
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
};

struct SheetChange {
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
  SheetChangeField field = SheetChangeField::Name;
  std::optional<std::string> name;
  std::optional<std::string> old_name;
  std::optional<std::uint32_t> index;
  std::optional<std::uint32_t> old_index;
  std::optional<bool> hidden;
  std::optional<std::string> source_sheet_id;
  std::optional<std::uint32_t> frozen_rows;
  std::optional<std::uint32_t> old_frozen_rows;
  std::optional<std::uint32_t> frozen_cols;
  std::optional<std::uint32_t> old_frozen_cols;
  std::optional<std::string> color;
  std::optional<std::string> old_color;
};

struct SettingsChange {
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
  std::string changed_key;
  json::Value settings;  // always written
};

struct CfChange {
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
  std::optional<std::string> rule_id;
};

struct NamedRangeChange {
  std::string name;
  ChangeKind kind = ChangeKind::Set;
};

struct GroupingChange {
  std::string sheet_id;
  ChangeAxis axis = ChangeAxis::Row;
  ChangeKind kind = ChangeKind::Set;
};

struct SparklineChange {
  std::string sheet_id;
  std::string cell_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ChangeKind kind = ChangeKind::Set;
};

struct SortingChange {
  std::string sheet_id;
  ChangeKind kind = ChangeKind::Set;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  std::uint32_t rows_moved = 0;
};

struct StructureChangeRecord {
  std::string sheet_id;
  StructureChangeType change_type = StructureChangeType::InsertRows;
  std::uint32_t at = 0;
  std::uint32_t count = 0;
};

// {"type":"created"}, {"type":"updated","changed_fields":[...]}, {"type":"removed"}.
struct ObjectCreated {};
struct ObjectUpdated {
  std::vector<std::string> changed_fields;
};
struct ObjectRemoved {};
struct FloatingObjectChangeKind : std::variant<ObjectCreated, ObjectUpdated, ObjectRemoved> {
  using variant::variant;
};

// Stand-in for the stored floating-object record and its writer: whatever is
// attached writes the object's JSON form, or says why it cannot. An object
// that cannot be written is reported as null (the edit has been made).
class FloatingObjectData {
 public:
  virtual ~FloatingObjectData() = default;
  virtual std::expected<void, std::string> write(json::Sink& sink) const = 0;
};
using FloatingObjectDataPtr = std::shared_ptr<const FloatingObjectData>;

struct FloatingObjectChange {
  std::string sheet_id;
  std::string object_id;
  FloatingObjectChangeKind kind;
  std::optional<model::FloatingObjectType> object_type;
  FloatingObjectDataPtr data;  // left out when null
  std::optional<model::ObjectBounds> bounds;
};

struct PivotChange {
  std::string sheet_id;
  std::string pivot_id;
  ChangeKind kind = ChangeKind::Set;
};

struct MutationResult {
  scheduler::RecalcResult recalc;
  std::vector<PropertyChange> property_changes;
  std::vector<DimensionChange> dimension_changes;
  std::vector<MergeChange> merge_changes;
  std::vector<VisibilityChange> visibility_changes;
  std::vector<CommentChange> comment_changes;
  std::vector<FilterChange> filter_changes;
  std::vector<TableChange> table_changes;
  std::vector<SheetChange> sheet_changes;
  std::vector<SettingsChange> settings_changes;
  std::vector<CfChange> cf_changes;
  std::vector<NamedRangeChange> named_range_changes;
  std::vector<GroupingChange> grouping_changes;
  std::vector<SparklineChange> sparkline_changes;
  std::vector<SortingChange> sorting_changes;
  std::vector<StructureChangeRecord> structure_changes;
  std::vector<FloatingObjectChange> floating_object_changes;
  std::vector<FloatingObjectChange> floating_object_group_changes;
  std::vector<PivotChange> pivot_changes;
  std::optional<std::string> undo_description;
  std::optional<json::Value> data;  // operation-specific result data
  values::CellValueMap old_values;

  // The report's JSON text. Never fails: the edit is already made, so a
  // member that cannot be written becomes null with one line on stderr.
  std::string serialize() const;
};

const json::EnumSpec<ChangeKind>& json_spec(json::Tag<ChangeKind>);
const json::EnumSpec<ChangeAxis>& json_spec(json::Tag<ChangeAxis>);
const json::EnumSpec<SheetChangeField>& json_spec(json::Tag<SheetChangeField>);
const json::EnumSpec<StructureChangeType>& json_spec(json::Tag<StructureChangeType>);
const json::RecordSpec<PropertyChange>& json_spec(json::Tag<PropertyChange>);
const json::RecordSpec<DimensionChange>& json_spec(json::Tag<DimensionChange>);
const json::RecordSpec<MergeChange>& json_spec(json::Tag<MergeChange>);
const json::RecordSpec<VisibilityChange>& json_spec(json::Tag<VisibilityChange>);
const json::RecordSpec<CommentChange>& json_spec(json::Tag<CommentChange>);
const json::RecordSpec<FilterChange>& json_spec(json::Tag<FilterChange>);
const json::RecordSpec<TableChange>& json_spec(json::Tag<TableChange>);
const json::RecordSpec<SheetChange>& json_spec(json::Tag<SheetChange>);
const json::RecordSpec<SettingsChange>& json_spec(json::Tag<SettingsChange>);
const json::RecordSpec<CfChange>& json_spec(json::Tag<CfChange>);
const json::RecordSpec<NamedRangeChange>& json_spec(json::Tag<NamedRangeChange>);
const json::RecordSpec<GroupingChange>& json_spec(json::Tag<GroupingChange>);
const json::RecordSpec<SparklineChange>& json_spec(json::Tag<SparklineChange>);
const json::RecordSpec<SortingChange>& json_spec(json::Tag<SortingChange>);
const json::RecordSpec<StructureChangeRecord>& json_spec(json::Tag<StructureChangeRecord>);
const json::RecordSpec<ObjectUpdated>& json_spec(json::Tag<ObjectUpdated>);
const json::UnionSpec<FloatingObjectChangeKind>& json_spec(json::Tag<FloatingObjectChangeKind>);
const json::RecordSpec<PivotChange>& json_spec(json::Tag<PivotChange>);

const json::RecordSpec<FloatingObjectChange>& json_spec(json::Tag<FloatingObjectChange>);
const json::RecordSpec<MutationResult>& json_spec(json::Tag<MutationResult>);

}  // namespace storage
