// A sheet's stored range schemas, column schemas and data bindings: the
// entries as written (read back by the npm yjs peer), entries a peer wrote
// with faulty parts, the copy of a sheet, and ranges following line changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "crdt/peer.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/schema_doc.h"
#include "json/record_io.h"
#include "storage/schema_store.h"
#include "storage/sheet_copy.h"
#include "storage/structure_edit.h"

namespace {

namespace key = document::key;
using base::SheetId;

const SheetId kS1{0, 1};
constexpr const char* kBook = R"js({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S",
  "rows":10,"cols":4,"cells":[
  {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":2},
  {"cellId":"00000000-0000-0000-0000-000000000012","row":3,"col":1,"value":"x"}]}]})js";
const std::string kS1Hex = base::id_hex(kS1);
const std::string kA1 = "00000000000000000000000000000011";

crdt::MapRef sub(const storage::StorageEngine& e, std::string_view k, SheetId sheet = kS1) {
  return *document::get_sheet_submap(e.storage.sheets, base::id_hex(sheet), k);
}
std::string text_of(const crdt::MapRef& m, std::string_view k) {
  const crdt::Out out = m.get(k);
  const crdt::Any* v = crdt::as_any(out);
  return v && v->is<std::string>() ? v->as<std::string>() : "<none>";
}
template <class F>
void write(storage::StorageEngine& e, F&& f) {
  auto txn = e.storage.doc->transact();
  ASSERT_TRUE(txn.has_value());
  f(*txn);
}
model::RangeSchema range_schema(std::string id, std::vector<std::pair<std::string, std::string>> corners) {
  model::RangeSchema s;
  s.id = std::move(id);
  s.created_at = 7;
  for (auto& [a, b] : corners) s.ranges.push_back({std::move(a), std::move(b), std::nullopt});
  return s;
}

TEST(SchemaStore, RangeSchemaEntriesAsStored) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  model::RangeSchema s = range_schema("r1", {{"0:0", "4:1"}});
  s.created_at = 9007199254740993;  // 2^53 + 1
  s.schema.type = model::SchemaValueType::Number;
  s.schema.constraints.emplace();
  s.schema.constraints->min = 5;
  s.enforcement = model::SchemaEnforcement::Warning;
  s.ui.emplace();
  s.ui->show_dropdown = true;
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, s).has_value());
  crdt::MapRef entry = *crdt::as_map(sub(*e, key::kRangeSchemas).get("r1"));
  EXPECT_EQ(text_of(entry, key::kSchemaRanges), R"([{"startId":"0:0","endId":"4:1"}])");
  EXPECT_EQ(text_of(entry, key::kSchemaDefinition), R"({"type":"number","constraints":{"min":5.0}})");
  EXPECT_EQ(text_of(entry, key::kSchemaEnforcement), "warning");
  EXPECT_EQ(text_of(entry, key::kSchemaUi), R"({"showDropdown":true})");
  auto back = document::read_range_schema_entry(sub(*e, key::kRangeSchemas).get("r1"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->created_at, 9007199254740992);  // stored as the nearest float
  back->created_at = s.created_at;
  EXPECT_EQ(*back, s);

  // Rewritten without enforcement and ui: neither key survives.
  model::RangeSchema bare = range_schema("r1", {});
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, bare).has_value());
  entry = *crdt::as_map(sub(*e, key::kRangeSchemas).get("r1"));
  EXPECT_FALSE(entry.contains(key::kSchemaEnforcement));
  EXPECT_FALSE(entry.contains(key::kSchemaUi));
  EXPECT_EQ(text_of(entry, key::kSchemaDefinition), "{}");
  EXPECT_EQ(document::read_range_schema_entry(sub(*e, key::kRangeSchemas).get("r1")), bare);

  auto missing = storage::store_range_schema(*e, SheetId{0, 9}, bare);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(missing.error().text(), "Sheet not found: 00000000000000000000000000000009");
  EXPECT_TRUE(storage::delete_range_schema_entry(*e, kS1, "nothing").has_value());
  EXPECT_EQ(storage::delete_range_schema_entry(*e, SheetId{0, 9}, "r1").error().kind,
            values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(document::read_sheet_range_schemas(e->storage.sheets, kS1Hex).size(), 1u);
  ASSERT_TRUE(storage::delete_range_schema_entry(*e, kS1, "r1").has_value());
  EXPECT_TRUE(document::read_sheet_range_schemas(e->storage.sheets, kS1Hex).empty());
  // Each store and delete is one undo step.
  ASSERT_TRUE(e->undo->undo_manager->undo().value_or(false));
  EXPECT_EQ(document::read_sheet_range_schemas(e->storage.sheets, kS1Hex), std::vector<model::RangeSchema>{bare});
  ASSERT_TRUE(e->undo->undo_manager->undo().value_or(false));
  EXPECT_EQ(document::read_sheet_range_schemas(e->storage.sheets, kS1Hex)[0].created_at, 9007199254740992);
}

TEST(SchemaStore, ColumnSchemaAtAnIndexAndBindingsAsStored) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  const base::GridIndex* grid = e->grid(kS1);
  ASSERT_NE(grid, nullptr);
  model::ColumnSchema c{.id = "c1", .name = "Price", .type = model::SchemaValueType::Currency};
  c.constraints.emplace();
  c.constraints->max = 5;
  c.distribution = model::DistributionConfig{model::DistributionType::Uniform, {{"low", 0}, {"high", 10}}};
  crdt::MapRef schemas = sub(*e, key::kSchemas);
  write(*e, [&](crdt::Txn& txn) {
    document::column_schema_to_doc_entries(schemas, txn, base::id_hex(grid->col_ids()[1]), c);
  });
  EXPECT_EQ(document::read_column_schema_at(e->storage.sheets, kS1Hex, 1, grid), c);
  EXPECT_FALSE(document::read_column_schema_at(e->storage.sheets, kS1Hex, 0, grid).has_value());
  EXPECT_FALSE(document::read_column_schema_at(e->storage.sheets, kS1Hex, 4, grid).has_value());  // = column count
  EXPECT_FALSE(document::read_column_schema_at(e->storage.sheets, kS1Hex, 1, nullptr).has_value());
  crdt::MapRef entry = *crdt::as_map(schemas.get(base::id_hex(grid->col_ids()[1])));
  EXPECT_EQ(text_of(entry, key::kSchemaType), "currency");
  EXPECT_EQ(text_of(entry, key::kSchemaConstraints), R"({"max":5.0})");

  model::DataBinding b{.id = "b1", .sheet_id = kS1Hex, .connection_id = "conn"};
  b.column_mappings = {{2, "$.a", std::nullopt}};
  b.last_refresh = -5;
  b.last_row_count = 3;
  crdt::MapRef bindings = sub(*e, key::kBindings);
  write(*e, [&](crdt::Txn& txn) { bindings.set(txn, "b1", document::binding_to_doc_entries(b)); });
  entry = *crdt::as_map(bindings.get("b1"));
  EXPECT_EQ(text_of(entry, key::kBindingColumnMappings), R"([{"columnIndex":2,"dataPath":"$.a","headerText":null}])");
  EXPECT_EQ(document::read_binding_entry(bindings.get("b1")), b);
  b.last_refresh.reset();
  b.last_row_count.reset();
  write(*e, [&](crdt::Txn& txn) { bindings.set(txn, "b1", document::binding_to_doc_entries(b)); });
  entry = *crdt::as_map(bindings.get("b1"));
  EXPECT_FALSE(entry.contains(key::kBindingLastRefresh));
  EXPECT_FALSE(entry.contains(key::kBindingLastRowCount));
  EXPECT_EQ(model::DataBinding{*document::read_binding_entry(bindings.get("b1"))}, b);
}

// Entries a peer wrote, each part of another kind or faulty: the readers
// take each part's default and keep the rest.
TEST(SchemaStore, EntriesWrittenByTheYjsPeerReadWithDefaults) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  peer.new_doc("p", 91);
  peer.apply("p", e->storage.doc->encode_full_state());
  auto set = [&](std::string_view map, std::string_view k, std::string_view value) {
    return R"({"op":"map.set","path":["map","sheets",")" + kS1Hex + R"(",")" + std::string(map) + R"("],"key":")" +
           std::string(k) + R"(","value":)" + std::string(value) + "}";
  };
  const std::string actions =
      "[" + set("rangeSchemas", "bad-ranges", R"({"$map":[["id","a"],["createdAt",1e300],["ranges","[{"],)"
                                              R"(["schema","{\"type\":\"date\"}"],["enforcement","Strict"]]})") +
      "," + set("rangeSchemas", "quoted", R"({"$map":[["id","b"],["createdAt",-2.9],["enforcement","\"strict\""],)"
                                          R"(["ui","{\"showDropdown\":1}"],["schema",5]]})") +
      "," + set("rangeSchemas", "no-id", R"({"$map":[["createdAt",1]]})") +
      "," + set("rangeSchemas", "number", "4") +
      "," + set("schemas", "only-description", R"({"$map":[["description","d"]]})") +
      "," + set("schemas", "only-name", R"({"$map":[["name","N"]]})") +
      "," + set("schemas", "text-type", R"({"$map":[["type","Text"],["constraints","{\"min\":\"x\"}"]]})") +
      "," + set("bindings", "only-id", R"({"$map":[["id","b0"]]})") +
      "," + set("bindings", "odd", R"({"$map":[["id","b1"],["connectionId","Conn"],["autoGenerateRows","false"],)"
                                   R"(["headerRow",2.9],["dataStartRow",1e12],["lastRowCount",-5],["lastRefresh",-2.9],)"
                                   R"(["columnMappings","[{\"columnIndex\":1,\"dataPath\":\"x\"},{\"columnIndex\":2}]"]]})") +
      "," + set("bindings", "neg", R"({"$map":[["id","b2"],["connectionId","conn"],["headerRow",-2.9]]})") +
      "," + set("bindings", "junk", "7") + "]";
  ASSERT_TRUE(e->storage.doc->apply_update(peer.edit("p", actions)).has_value());

  auto ranges = sub(*e, key::kRangeSchemas);
  auto a = document::read_range_schema_entry(ranges.get("bad-ranges"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->created_at, INT64_MAX);
  EXPECT_TRUE(a->ranges.empty());
  EXPECT_EQ(a->schema.type, model::SchemaValueType::Date);
  EXPECT_FALSE(a->enforcement.has_value());
  auto b = document::read_range_schema_entry(ranges.get("quoted"));
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->created_at, -2);
  EXPECT_FALSE(b->enforcement.has_value());
  EXPECT_FALSE(b->ui.has_value());
  EXPECT_EQ(b->schema, model::RangeSchemaDefinition{});
  EXPECT_EQ(document::read_sheet_range_schemas(e->storage.sheets, kS1Hex).size(), 2u);

  auto schemas = sub(*e, key::kSchemas);
  auto column = [&](std::string_view k) { return document::read_column_schema_entry(*crdt::as_map(schemas.get(k))); };
  EXPECT_FALSE(column("only-description").has_value());
  auto named = column("only-name");
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->type, model::SchemaValueType::Any);
  EXPECT_EQ(named->id, "");
  EXPECT_EQ(named->name, "N");
  auto typed = column("text-type");
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->type, model::SchemaValueType::Any);
  EXPECT_FALSE(typed->constraints.has_value());

  auto bindings = sub(*e, key::kBindings);
  EXPECT_EQ(document::read_binding_entry(bindings.get("only-id")), (model::DataBinding{.id = "b0"}));
  auto odd = document::read_binding_entry(bindings.get("odd"));
  ASSERT_TRUE(odd.has_value());
  EXPECT_TRUE(odd->auto_generate_rows);
  EXPECT_EQ(odd->header_row, 2);
  EXPECT_EQ(odd->data_start_row, INT32_MAX);
  EXPECT_EQ(odd->last_row_count, 0u);
  EXPECT_EQ(odd->last_refresh, -2);
  EXPECT_TRUE(odd->column_mappings.empty());  // one faulty mapping: none kept
  EXPECT_EQ(document::read_binding_entry(bindings.get("neg"))->header_row, -2);
  EXPECT_FALSE(document::read_binding_entry(bindings.get("junk")).has_value());

  std::vector<std::string> keys = bindings.keys();
  std::vector<std::string> found;
  std::size_t next = 0;
  while (auto k = document::next_binding_key_for_connection(bindings, keys, next, "conn")) found.push_back(*k);
  EXPECT_EQ(found, std::vector<std::string>{"neg"});  // "Conn" differs in case

  // What this engine writes, the peer reads the same.
  model::RangeSchema s = range_schema("mine", {{"1:1", "2:2"}});
  s.schema.constraints.emplace();
  s.schema.constraints->enum_values = std::vector<std::string>{"a"};
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, s).has_value());
  peer.apply("p", e->storage.doc->encode_full_state());
  EXPECT_EQ(peer.json("p", R"({"sheets":"map"})"), e->storage.doc->to_canonical_json({"sheets"}));
}

TEST(SchemaStore, ACopiedSheetKeepsItsSchemasAndBindingsApart) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  model::RangeSchema s = range_schema("r1", {{"0:0", "2:0"}, {kA1, kA1}});
  s.ranges[0].sheet_id = kS1Hex;
  s.schema.constraints.emplace();
  s.schema.constraints->enum_source = model::IdentityRangeSchemaRef{kA1, "1:1", kS1Hex};
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, s).has_value());
  crdt::MapRef schemas = sub(*e, key::kSchemas);
  crdt::MapRef bindings = sub(*e, key::kBindings);
  const std::string col0 = base::id_hex(e->grid(kS1)->col_ids()[0]);
  model::ColumnSchema c{.id = "c", .name = "A", .type = model::SchemaValueType::Number};
  c.constraints.emplace();
  c.constraints->enum_source = model::IdentityRangeSchemaRef{kA1, kA1, std::nullopt};
  const model::DataBinding b{.id = "sdb-1", .sheet_id = kS1Hex, .connection_id = "conn"};
  write(*e, [&](crdt::Txn& txn) {
    document::column_schema_to_doc_entries(schemas, txn, col0, c);
    bindings.set(txn, b.id, document::binding_to_doc_entries(b));
  });

  auto copy = storage::copy_sheet_in_document(*e, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  const std::string copy_hex = base::id_hex(*copy);
  auto copied_ranges = document::read_sheet_range_schemas(e->storage.sheets, copy_hex);
  ASSERT_EQ(copied_ranges.size(), 1u);
  const model::RangeSchema& r = copied_ranges[0];
  EXPECT_EQ(r.ranges[0].start_id, "0:0");
  EXPECT_EQ(r.ranges[0].sheet_id, copy_hex);
  EXPECT_NE(r.ranges[1].start_id, kA1);
  EXPECT_EQ(r.ranges[1].start_id, r.schema.constraints->enum_source->start_id);
  EXPECT_EQ(r.schema.constraints->enum_source->sheet_id, copy_hex);
  // The copy's id names a cell of the copy.
  auto copy_cells = document::get_sheet_submap(e->storage.sheets, copy_hex, key::kCellPos);
  EXPECT_TRUE(copy_cells->contains(r.ranges[1].start_id));

  auto copied_column =
      document::read_column_schema_entry(*crdt::as_map(sub(*e, key::kSchemas, *copy).get(col0)));
  ASSERT_TRUE(copied_column.has_value());
  EXPECT_EQ(copied_column->constraints->enum_source->start_id, r.ranges[1].start_id);

  crdt::MapRef copy_bindings = sub(*e, key::kBindings, *copy);
  ASSERT_EQ(copy_bindings.size(), 1u);
  const std::string copy_binding_key = copy_bindings.keys()[0];
  EXPECT_TRUE(copy_binding_key.starts_with("sdb-"));
  EXPECT_NE(copy_binding_key, "sdb-1");
  auto copied_binding = document::read_binding_entry(copy_bindings.get(copy_binding_key));
  EXPECT_EQ(copied_binding->id, copy_binding_key);
  EXPECT_EQ(copied_binding->sheet_id, copy_hex);

  // Editing the copy's schema leaves the source's alone.
  model::RangeSchema edited = r;
  edited.enforcement = model::SchemaEnforcement::Strict;
  ASSERT_TRUE(storage::store_range_schema(*e, *copy, edited).has_value());
  EXPECT_EQ(document::read_sheet_range_schemas(e->storage.sheets, kS1Hex)[0], s);
  EXPECT_EQ(document::read_binding_entry(bindings.get("sdb-1")), b);

  // A replica built from the full state reads the same records.
  auto rebuilt = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(document::read_sheet_range_schemas(rebuilt->engine->storage.sheets, copy_hex)[0], edited);
}

TEST(SchemaStore, RangesFollowInsertedAndDeletedRows) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, range_schema("moves", {{"+4:1", "2:0"}, {kA1, kA1}})).has_value());
  auto kept = range_schema("kept", {{"0:0", "0:3"}});
  kept.ranges[0].sheet_id = kS1Hex;
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, kept).has_value());
  ASSERT_TRUE(storage::store_range_schema(*e, kS1, range_schema("gone", {{"5:0", "6:0"}})).has_value());
  auto read = [&](std::string_view id) {
    return document::read_range_schema_entry(sub(*e, key::kRangeSchemas).get(id));
  };

  ASSERT_TRUE(storage::structure_change(*e, kS1, model::InsertRows{1, 2, {}}).has_value());
  auto moved = read("moves");
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->ranges[0].start_id, "4:0");  // put in order, then moved down
  EXPECT_EQ(moved->ranges[0].end_id, "6:1");
  EXPECT_EQ(moved->ranges[1].start_id, kA1);  // identities stay as stored
  EXPECT_EQ(read("kept")->ranges[0].sheet_id, kS1Hex);  // untouched: not rewritten
  EXPECT_EQ(read("gone")->ranges[0].start_id, "7:0");

  ASSERT_TRUE(storage::structure_change(*e, kS1, model::DeleteRows{7, 2, {}}).has_value());
  EXPECT_FALSE(read("gone").has_value());
  EXPECT_EQ(read("moves")->ranges[0].end_id, "6:1");
}

}  // namespace
