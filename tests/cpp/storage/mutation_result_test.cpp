// The mutation report's JSON text: which keys appear, in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/json_reports.h"
#include "storage/mutation_result.h"

namespace {

using json_test::keys_of;
using json_test::parse;
using namespace storage;
using values::CellErrorKind;
using values::CellValue;

TEST(MutationResultJson, NothingChangedIsOnlyRecalc) {
  const MutationResult m;
  EXPECT_EQ(m.serialize(), R"({"recalc":)" + m.recalc.serialize() + "}");
  EXPECT_NE(m.serialize().find(R"("changedCells":[])"), std::string::npos);
}

// Every list, filled with one entry, in the report's order; empty ones absent.
TEST(MutationResultJson, ListsInOrderAndOnlyWhenFilled) {
  MutationResult m;
  m.pivot_changes.push_back({.sheet_id = "s", .pivot_id = "p", .kind = ChangeKind::Removed});
  m.property_changes.push_back({.sheet_id = "s", .cell_id = "c", .row = 1, .col = 2});
  m.undo_description = "Sort";
  m.data = parse(R"({"replaced":3,"ids":["a"]})");
  m.old_values.emplace("c", CellValue::error(CellErrorKind::Na));
  const json::Value v = parse(m.serialize());
  EXPECT_EQ(keys_of(v), (std::vector<std::string>{"recalc", "propertyChanges", "pivotChanges", "undoDescription", "data",
                                                  "oldValues"}));
  EXPECT_EQ(*v.find("pivotChanges"), parse(R"([{"sheetId":"s","pivotId":"p","kind":"Removed"}])"));
  EXPECT_EQ(*v.find("data"), parse(R"({"replaced":3,"ids":["a"]})"));
  EXPECT_EQ(*v.find("oldValues"), parse(R"({"c":{"type":"error","value":"Na"}})"));

  MutationResult all;
  all.property_changes.emplace_back();
  all.dimension_changes.emplace_back();
  all.merge_changes.emplace_back();
  all.visibility_changes.emplace_back();
  all.comment_changes.emplace_back();
  all.filter_changes.emplace_back();
  all.table_changes.emplace_back();
  all.sheet_changes.emplace_back();
  all.settings_changes.emplace_back();
  all.cf_changes.emplace_back();
  all.named_range_changes.emplace_back();
  all.grouping_changes.emplace_back();
  all.sparkline_changes.emplace_back();
  all.sorting_changes.emplace_back();
  all.structure_changes.emplace_back();
  all.floating_object_changes.emplace_back();
  all.floating_object_group_changes.emplace_back();
  all.pivot_changes.emplace_back();
  const json::Value w = parse(all.serialize());
  EXPECT_EQ(keys_of(w),
            (std::vector<std::string>{"recalc", "propertyChanges", "dimensionChanges", "mergeChanges", "visibilityChanges",
                                      "commentChanges", "filterChanges", "tableChanges", "sheetChanges", "settingsChanges",
                                      "cfChanges", "namedRangeChanges", "groupingChanges", "sparklineChanges",
                                      "sortingChanges", "structureChanges", "floatingObjectChanges",
                                      "floatingObjectGroupChanges", "pivotChanges"}));
  for (const auto& member : w.members())
    if (member.key.view() != "recalc") EXPECT_EQ(member.value.items().size(), 1u) << member.key.view();
}

// Exact text of each entry record, optional keys unset and set.
TEST(MutationResultJson, EntryTexts) {
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  SheetChange renamed{.sheet_id = "s", .field = SheetChangeField::Name, .name = "New", .old_name = "Old"};
  SheetChange every{.sheet_id = "s",
                    .kind = ChangeKind::Removed,
                    .field = SheetChangeField::Visibility,
                    .name = "n",
                    .old_name = "o",
                    .index = 4294967295,
                    .old_index = 3,
                    .hidden = true,
                    .source_sheet_id = "src",
                    .frozen_rows = 1,
                    .old_frozen_rows = 2,
                    .frozen_cols = 3,
                    .old_frozen_cols = 4,
                    .color = "#FF0000",
                    .old_color = "#00FF00"};
  PropertyChange with_format{.sheet_id = "s", .cell_id = "c", .row = 1, .col = 2, .format = parse(R"({"bold":true})")};
  const std::vector<Case> cases = {
      {"property", json::to_json(PropertyChange{.sheet_id = "s", .cell_id = "c", .row = 1, .col = 2}),
       R"({"sheetId":"s","cellId":"c","row":1,"col":2,"kind":"Set"})"},
      {"property with format", json::to_json(with_format),
       R"({"sheetId":"s","cellId":"c","row":1,"col":2,"kind":"Set","format":{"bold":true}})"},
      {"dimension without size", json::to_json(DimensionChange{.sheet_id = "s", .axis = ChangeAxis::Col, .index = 4}),
       R"({"sheetId":"s","axis":"col","index":4,"kind":"Set"})"},
      {"dimension with size", json::to_json(DimensionChange{.sheet_id = "s", .index = 4, .size = 15.0}),
       R"({"sheetId":"s","axis":"row","index":4,"kind":"Set","size":15.0})"},
      {"merge", json::to_json(MergeChange{.sheet_id = "s", .kind = ChangeKind::Removed, .start_row = 1, .start_col = 2, .end_row = 3, .end_col = 4}),
       R"({"sheetId":"s","kind":"Removed","startRow":1,"startCol":2,"endRow":3,"endCol":4})"},
      {"visibility", json::to_json(VisibilityChange{.sheet_id = "s", .axis = ChangeAxis::Col, .index = 9, .hidden = true}),
       R"({"sheetId":"s","axis":"col","index":9,"hidden":true})"},
      {"comment", json::to_json(CommentChange{.sheet_id = "s", .cell_id = "c", .row = 0, .col = 1}),
       R"({"sheetId":"s","cellId":"c","row":0,"col":1,"kind":"Set"})"},
      {"filter", json::to_json(FilterChange{.sheet_id = "s", .kind = ChangeKind::Removed}), R"({"sheetId":"s","kind":"Removed"})"},
      {"table", json::to_json(TableChange{.name = "T1", .sheet_id = "s"}), R"({"name":"T1","sheetId":"s","kind":"Set"})"},
      {"sheet renamed", json::to_json(renamed), R"({"sheetId":"s","kind":"Set","field":"name","name":"New","oldName":"Old"})"},
      {"sheet everything", json::to_json(every),
       R"({"sheetId":"s","kind":"Removed","field":"visibility","name":"n","oldName":"o","index":4294967295,"oldIndex":3,)"
       R"("hidden":true,"sourceSheetId":"src","frozenRows":1,"oldFrozenRows":2,"frozenCols":3,"oldFrozenCols":4,)"
       R"("color":"#FF0000","oldColor":"#00FF00"})"},
      {"settings", json::to_json(SettingsChange{.sheet_id = "s", .changed_key = "showGridlines", .settings = json::Value()}),
       R"({"sheetId":"s","kind":"Set","changedKey":"showGridlines","settings":null})"},
      {"cf", json::to_json(CfChange{.sheet_id = "s"}), R"({"sheetId":"s","kind":"Set"})"},
      {"cf with rule", json::to_json(CfChange{.sheet_id = "s", .rule_id = "r"}), R"({"sheetId":"s","kind":"Set","ruleId":"r"})"},
      {"named range", json::to_json(NamedRangeChange{.name = "Rate", .kind = ChangeKind::Removed}), R"({"name":"Rate","kind":"Removed"})"},
      {"grouping", json::to_json(GroupingChange{.sheet_id = "s", .axis = ChangeAxis::Col}), R"({"sheetId":"s","axis":"col","kind":"Set"})"},
      {"sparkline", json::to_json(SparklineChange{.sheet_id = "s", .cell_id = "c", .row = 5, .col = 6}),
       R"({"sheetId":"s","cellId":"c","row":5,"col":6,"kind":"Set"})"},
      {"sorting", json::to_json(SortingChange{.sheet_id = "s", .start_row = 1, .start_col = 0, .end_row = 9, .end_col = 3, .rows_moved = 7}),
       R"({"sheetId":"s","kind":"Set","startRow":1,"startCol":0,"endRow":9,"endCol":3,"rowsMoved":7})"},
      {"structure", json::to_json(StructureChangeRecord{.sheet_id = "s", .change_type = StructureChangeType::DeleteCols, .at = 2, .count = 3}),
       R"({"sheetId":"s","changeType":"deleteCols","at":2,"count":3})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
  const std::vector<std::string> types = {"insertRows", "deleteRows", "insertCols", "deleteCols"};
  for (std::size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(json::to_json(static_cast<StructureChangeType>(i)), "\"" + types[i] + "\"");
  const std::vector<std::string> fields = {"name", "tabColor", "sheet", "order", "hidden", "frozen", "visibility"};
  for (std::size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(json::to_json(static_cast<SheetChangeField>(i)), "\"" + fields[i] + "\"");
}

// A payload standing in for a stored floating object.
class FakeObject final : public FloatingObjectData {
 public:
  explicit FakeObject(bool fails) : fails_(fails) {}
  std::expected<void, std::string> write(json::Sink& sink) const override {
    sink.begin_object();
    sink.key("id");
    sink.string("o1");
    if (fails_) return std::unexpected(std::string("chart without a series\nsecond line"));
    sink.end_object();
    return {};
  }

 private:
  bool fails_;
};

std::string text_of(const FloatingObjectChange& change) {
  std::string out;
  json::TextWriter w(out);
  json::write(w, change);
  return out;
}

TEST(MutationResultJson, FloatingObjectChanges) {
  FloatingObjectChange created{.sheet_id = "s", .object_id = "o1", .kind = ObjectCreated{}};
  EXPECT_EQ(text_of(created), R"({"sheetId":"s","objectId":"o1","kind":{"type":"created"}})");
  FloatingObjectChange removed{.sheet_id = "s", .object_id = "o1", .kind = ObjectRemoved{}};
  EXPECT_EQ(text_of(removed), R"({"sheetId":"s","objectId":"o1","kind":{"type":"removed"}})");
  FloatingObjectChange updated{.sheet_id = "s",
                               .object_id = "o1",
                               .kind = ObjectUpdated{{"width", "fill"}},
                               .object_type = model::FloatingObjectType::OleObject,
                               .data = std::make_shared<FakeObject>(false),
                               .bounds = model::ObjectBounds{1, 2.5, 100, 50, 0}};
  EXPECT_EQ(text_of(updated),
            R"({"sheetId":"s","objectId":"o1","kind":{"type":"updated","changed_fields":["width","fill"]},)"
            R"("objectType":"oleObject","data":{"id":"o1"},)"
            R"("bounds":{"x":1.0,"y":2.5,"width":100.0,"height":50.0,"rotation":0.0}})");
  const std::vector<std::string> types = {"shape",    "connector", "picture",  "textbox",   "chart",       "camera",
                                          "equation", "smartart",  "drawing",  "oleObject", "formControl", "slicer"};
  for (std::size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(json::to_json(static_cast<model::FloatingObjectType>(i)), "\"" + types[i] + "\"");
}

// The edit is made before the report is written: an object that cannot be
// written becomes null, the rest of the report stays, one line goes to stderr.
TEST(MutationResultJson, UnwritableObjectBecomesNull) {
  MutationResult m;
  m.floating_object_group_changes.push_back(
      {.sheet_id = "s", .object_id = "g", .kind = ObjectCreated{}, .data = std::make_shared<FakeObject>(true)});
  m.pivot_changes.push_back({.sheet_id = "s", .pivot_id = "p"});
  testing::internal::CaptureStderr();
  const std::string text = m.serialize();
  const std::string err = testing::internal::GetCapturedStderr();
  const json::Value v = parse(text);
  EXPECT_EQ(*v.find("floatingObjectGroupChanges"),
            parse(R"([{"sheetId":"s","objectId":"g","kind":{"type":"created"},"data":null}])"));
  EXPECT_NE(v.find("pivotChanges"), nullptr);
  EXPECT_NE(err.find("chart without a series second line"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

}  // namespace

namespace {

// Every spec of the change records: unique keys, and its own text reads back.
TEST(MutationResultJson, SpecCatalogue) {
  using json::catalogue_entry;
  const auto problems = json::check_catalogue({
      catalogue_entry<ChangeKind>(), catalogue_entry<ChangeAxis>(), catalogue_entry<SheetChangeField>(),
      catalogue_entry<StructureChangeType>(), catalogue_entry<PropertyChange>(), catalogue_entry<DimensionChange>(),
      catalogue_entry<MergeChange>(), catalogue_entry<VisibilityChange>(), catalogue_entry<CommentChange>(),
      catalogue_entry<FilterChange>(), catalogue_entry<TableChange>(), catalogue_entry<SheetChange>(),
      catalogue_entry<SettingsChange>(), catalogue_entry<CfChange>(), catalogue_entry<NamedRangeChange>(),
      catalogue_entry<GroupingChange>(), catalogue_entry<SparklineChange>(), catalogue_entry<SortingChange>(),
      catalogue_entry<StructureChangeRecord>(), catalogue_entry<ObjectUpdated>(),
      catalogue_entry<FloatingObjectChangeKind>(), catalogue_entry<PivotChange>(),
      catalogue_entry<model::FloatingObjectType>(), catalogue_entry<model::ObjectBounds>(),
      catalogue_entry<scheduler::RecalcError>(), catalogue_entry<scheduler::ValidationCode>(),
      catalogue_entry<scheduler::ValidationSeverity>(), catalogue_entry<scheduler::ValidationIssue>(),
      catalogue_entry<scheduler::ValidationAnnotation>(), catalogue_entry<scheduler::RecalcMetrics>(),
      catalogue_entry<model::SchemaValueType>(),
  });
  for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace

namespace {

// The report records are specs too: a filled report's own text reads back
// (cell values, previous values, object payloads) and writes the same text.
TEST(MutationResultJson, ReportReadsBackToTheSameText) {
  using json::catalogue_entry;
  const auto problems = json::check_catalogue({
      catalogue_entry<MutationResult>(), catalogue_entry<FloatingObjectChange>(),
      catalogue_entry<scheduler::RecalcResult>(), catalogue_entry<scheduler::ChangedCell>(),
      catalogue_entry<scheduler::ProjectionChange>(), catalogue_entry<scheduler::ProjectionCell>(),
  });
  for (const auto& p : problems) ADD_FAILURE() << p;

  MutationResult m;
  m.recalc.changed_cells.push_back({.cell_id = "c", .sheet_id = "s", .row = 1, .col = 2,
                                    .value = CellValue::error(CellErrorKind::Div0, "why"),
                                    .display_text = "#DIV/0!", .format_idx = 3, .extra_flags = 1,
                                    .old_value = CellValue::number(2)});
  m.recalc.projection_changes.push_back(
      {.source_cell_id = "c", .sheet_id = "s", .projection_cells = {{.cell_id = "p", .value = CellValue::text("t")}}});
  m.recalc.old_values.emplace("c", CellValue::boolean(true));
  m.floating_object_changes.push_back(
      {.sheet_id = "s", .object_id = "o1", .kind = ObjectCreated{}, .data = std::make_shared<FakeObject>(false)});
  m.old_values.emplace("d", CellValue::null());
  m.data = parse(R"({"n":[1,2]})");
  const std::string text = m.serialize();
  auto back = json::read_text<MutationResult>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->serialize(), text);
  std::string wrong = text;
  const auto at = wrong.rfind(R"({"d":null})");
  ASSERT_NE(at, std::string::npos) << text;
  wrong.replace(at, 10, "[]");
  auto bad = json::read_text<MutationResult>(wrong);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().text().find("invalid type: sequence, expected a map"), std::string::npos) << bad.error().text();
}

}  // namespace
