// View options, scroll position, split view and the protection record in a
// sheet's "meta": defaults, values of the wrong kind, the split's two text
// forms, a split clearing frozen panes, the settings record with its sizes,
// and the records on a copy, after sync and on the npm yjs peer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "crdt/peer.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/sheet_records_doc.h"
#include "json/spec.h"
#include "storage/sheet_copy.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_view_settings.h"

namespace {

namespace key = document::key;
using base::SheetId;
using model::SplitDirection;
using model::SplitViewConfig;

const SheetId kS1{0, 1};
constexpr const char* kSnapshot = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":10,"cols":4,"cells":[]}]})js";

crdt::MapRef meta_of(storage::StorageEngine& e, SheetId sheet) { return *storage::get_sheet_meta_map(e.storage.sheets, sheet); }

template <class F>
void edit_meta(storage::StorageEngine& e, F&& f) {
  auto txn = e.storage.doc->transact();
  ASSERT_TRUE(txn.has_value());
  crdt::MapRef meta = meta_of(e, kS1);
  f(*txn, meta);
}

TEST(SheetViewSettings, DefaultsWithoutMetadataAndValuesOfTheWrongKind) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  const SheetId none{0, 9};
  EXPECT_EQ(storage::read_view_options(e->storage, none), model::SheetViewOptions{});
  const auto defaults = storage::read_view_options(e->storage, none);
  EXPECT_TRUE(defaults.show_gridlines && defaults.show_row_headers && defaults.show_column_headers &&
              defaults.show_zero_values);
  EXPECT_FALSE(defaults.right_to_left || defaults.show_formulas || defaults.zoom_scale);
  EXPECT_EQ(storage::read_scroll_position(e->storage, none), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
  EXPECT_FALSE(storage::read_split_config(e->storage, none).has_value());
  const model::SheetSettings bare = storage::read_sheet_view_options(e->storage, none);
  EXPECT_EQ(bare.default_row_height, 20.0);
  EXPECT_EQ(bare.default_col_width, 64.0);
  EXPECT_FALSE(bare.protection_options.has_value() || bare.is_protected || bare.zoom_scale);
  // A meta map without the size keys: 20 and 72 pixels.
  EXPECT_EQ(storage::read_sheet_view_options(e->storage, kS1).default_col_width, 72.0);

  edit_meta(*e, [](crdt::Txn& txn, crdt::MapRef& m) {
    m.set(txn, key::kScrollTopRow, crdt::Any(12.6));
    m.set(txn, key::kScrollLeftCol, crdt::Any("12"));
    m.set(txn, key::kZoomScale, crdt::Any(150.7));
    m.set(txn, key::kShowGridlines, crdt::Any("false"));
    m.set(txn, key::kShowFormulas, crdt::Any(true));
    m.set(txn, key::kDefaultRowHeight, crdt::Any(15.0));
    m.set(txn, key::kDefaultColWidth, crdt::Any(8.43));
    m.set(txn, key::kProtectionDetails, crdt::Any("{}"));  // a text, not the map form
    m.set(txn, key::kIsProtected, crdt::Any(true));
    m.set(txn, key::kProtectionPasswordHash, crdt::Any("h4sh"));
  });
  EXPECT_EQ(storage::read_scroll_position(e->storage, kS1), (std::pair<std::uint32_t, std::uint32_t>{12, 0}));
  const auto view = storage::read_view_options(e->storage, kS1);
  EXPECT_EQ(view.zoom_scale, 150u);
  EXPECT_TRUE(view.show_gridlines);
  EXPECT_TRUE(view.show_formulas);
  model::SheetSettings s = storage::read_sheet_view_options(e->storage, kS1);
  EXPECT_EQ(s.default_row_height, 20.0);
  EXPECT_EQ(s.default_col_width, 72.0);
  EXPECT_FALSE(s.protection_options.has_value());
  EXPECT_TRUE(s.is_protected);
  EXPECT_EQ(s.protection_password_hash, "h4sh");
  EXPECT_EQ(s.zoom_scale, 150u);

  for (double width : {0.0, -3.0}) {
    edit_meta(*e, [&](crdt::Txn& txn, crdt::MapRef& m) { m.set(txn, key::kDefaultColWidth, crdt::Any(width)); });
    EXPECT_EQ(storage::read_sheet_view_options(e->storage, kS1).default_col_width, 0.0) << width;
  }
  edit_meta(*e, [](crdt::Txn& txn, crdt::MapRef& m) {
    m.set_map(txn, key::kProtectionDetails,
              crdt::PrelimMap{{{"sort", crdt::Any(true)}, {"selectLockedCells", crdt::Any(false)}}});
  });
  s = storage::read_sheet_view_options(e->storage, kS1);
  ASSERT_TRUE(s.protection_options.has_value());
  EXPECT_TRUE(s.protection_options->sort);
  EXPECT_FALSE(s.protection_options->select_locked_cells);
  EXPECT_TRUE(s.protection_options->select_unlocked_cells);
}

TEST(SheetViewSettings, SplitTextsInBothFormsAndRefusedOnes) {
  struct Case {
    const char* text;
    std::optional<SplitViewConfig> want;
  };
  const Case cases[] = {
      {R"({"direction":"both","horizontalPosition":3,"verticalPosition":5})", SplitViewConfig{SplitDirection::Both, 3, 5}},
      {R"({"direction":{"vertical":null},"horizontalPosition":0,"verticalPosition":4})",
       SplitViewConfig{SplitDirection::Vertical, 0, 4}},
      {R"(["horizontal",1,2])", SplitViewConfig{SplitDirection::Horizontal, 1, 2}},
      {R"({"verticalPosition":4,"extra":1,"direction":"both","horizontalPosition":0})",
       SplitViewConfig{SplitDirection::Both, 0, 4}},
      {R"({"direction":"both","horizontalPosition":3})", std::nullopt},
      {R"({"direction":"diagonal","horizontalPosition":0,"verticalPosition":4})", std::nullopt},
      {R"({"direction":"Both","horizontalPosition":0,"verticalPosition":4})", std::nullopt},
      {R"({"direction":{"both":1},"horizontalPosition":0,"verticalPosition":4})", std::nullopt},
      {R"({"direction":{"both":null,"vertical":null},"horizontalPosition":0,"verticalPosition":4})", std::nullopt},
      {R"({"direction":{},"horizontalPosition":0,"verticalPosition":4})", std::nullopt},
      {R"({"direction":2,"horizontalPosition":0,"verticalPosition":4})", std::nullopt},
      {R"({"direction":"both","horizontalPosition":-1,"verticalPosition":4})", std::nullopt},
      {R"({"direction":"both","horizontalPosition":0,"verticalPosition":4,"direction":"both"})", std::nullopt},
  };
  crdt::Doc doc(3);
  crdt::MapRef meta = doc.map("meta");
  for (const Case& c : cases) {
    {
      auto txn = doc.transact();
      meta.set(*txn, key::kSplitConfig, crdt::Any(c.text));
    }
    EXPECT_EQ(document::read_split_config(meta), c.want) << c.text;
  }
  EXPECT_NE(json::read_text<SplitDirection>(R"("diagonal")").error().message.find("horizontal"), std::string::npos);
}

TEST(SheetViewSettings, ASplitClearsFrozenPanesAndEveryReplicaReadsIt) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  edit_meta(*e, [](crdt::Txn& txn, crdt::MapRef& m) { m.set(txn, key::kFrozenRows, crdt::Any(3.0)); });
  auto replica = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(replica.has_value());
  storage::StorageEngine& r = *replica->engine;
  const crdt::StateVector before = r.storage.doc->state_vector();

  const std::size_t depth = e->undo->undo_manager->undo_depth();
  const SplitViewConfig split{SplitDirection::Both, 3, 5};
  storage::set_split_config(*e->storage.doc, e->storage.sheets, kS1, split);
  EXPECT_EQ(e->undo->undo_manager->undo_depth(), depth + 1);
  EXPECT_EQ(storage::read_split_config(e->storage, kS1), split);
  EXPECT_EQ(storage::read_frozen_panes(e->storage, kS1), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(*storage::string_at(meta_of(*e, kS1), key::kSplitConfig),
            R"({"direction":"both","horizontalPosition":3,"verticalPosition":5})");

  ASSERT_TRUE(r.storage.doc->apply_update(e->storage.doc->encode_diff(before)).has_value());
  auto rebuilt = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(rebuilt.has_value());
  for (const storage::StorageEngine* other : {&r, rebuilt->engine.get()}) {
    EXPECT_EQ(storage::read_split_config(other->storage, kS1), split);
    EXPECT_EQ(storage::read_frozen_panes(other->storage, kS1), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
  }

  storage::set_split_config(*e->storage.doc, e->storage.sheets, kS1, std::nullopt);
  EXPECT_FALSE(meta_of(*e, kS1).contains(key::kSplitConfig));
  EXPECT_EQ(storage::read_frozen_panes(e->storage, kS1).first, 0u);  // the frozen rows stay gone
}

TEST(SheetProtectionRecord, MapAndJsonForms) {
  crdt::Doc doc(4);
  crdt::MapRef details = doc.map("details");
  const model::SheetProtection empty = document::read_protection_details(details);
  EXPECT_EQ(empty, model::SheetProtection{});
  EXPECT_TRUE(empty.select_locked_cells && empty.select_unlocked_cells);
  EXPECT_FALSE(empty.is_protected || empty.format_cells || empty.password_hash || empty.spin_count);

  struct Case {
    crdt::Any spin;
    std::optional<std::uint32_t> want;
  };
  const Case spins[] = {{crdt::Any(100000.0), 100000u}, {crdt::Any(-5.0), 0u}, {crdt::Any("100"), std::nullopt}};
  for (const Case& c : spins) {
    {
      auto txn = doc.transact();
      details.set(*txn, "spinCount", c.spin);
      details.set(*txn, "selectLockedCells", crdt::Any("false"));
      details.set(*txn, "formatCells", crdt::Any(1.0));
      details.set(*txn, "saltValue", crdt::Any("c2FsdA=="));
      details.set(*txn, "passwordHash", crdt::Any(true));
    }
    const model::SheetProtection p = document::read_protection_details(details);
    EXPECT_EQ(p.spin_count, c.want) << crdt::to_canonical_json(c.spin);
    EXPECT_TRUE(p.select_locked_cells);
    EXPECT_FALSE(p.format_cells);
    EXPECT_EQ(p.salt_value, "c2FsdA==");
    EXPECT_FALSE(p.password_hash.has_value());
  }

  const std::string full =
      R"({"isProtected":true,"passwordHash":"QUJD","algorithmName":"SHA-512","saltValue":"c2FsdA==","spinCount":100000,)"
      R"("selectLocked":true,"selectUnlocked":false,"formatCells":true,"formatColumns":false,"formatRows":false,)"
      R"("insertColumns":false,"insertRows":true,"insertHyperlinks":false,"deleteColumns":false,"deleteRows":false,)"
      R"("sort":true,"autoFilter":false,"pivotTables":false,"objects":true,"scenarios":false})";
  auto read = json::read_text<model::SheetProtection>(full);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->password_hash, "QUJD");
  EXPECT_EQ(read->spin_count, 100000u);
  EXPECT_TRUE(read->edit_objects && read->insert_rows && !read->select_unlocked_cells);
  EXPECT_EQ(json::to_json(*read), full);
  // The map form carries the same record.
  {
    auto txn = doc.transact();
    doc.map("written").set_map(*txn, "d", document::protection_details_entries(*read));
  }
  EXPECT_EQ(document::read_protection_details(*crdt::as_map(doc.map("written").get("d"))), *read);

  std::string no_scenarios = full;
  no_scenarios.replace(no_scenarios.find(R"(,"scenarios":false)"), 18, "");
  EXPECT_FALSE(json::read_text<model::SheetProtection>(no_scenarios).has_value());
  std::string no_hash = full;
  no_hash.replace(no_hash.find(R"("passwordHash":"QUJD",)"), 22, "");
  auto unhashed = json::read_text<model::SheetProtection>(no_hash);
  ASSERT_TRUE(unhashed.has_value()) << unhashed.error().message;
  EXPECT_FALSE(unhashed->password_hash.has_value());
}

TEST(SheetViewSettings, TrailingColumnRangesAndExtraViewsAsText) {
  auto ranges = document::read_trailing_col_ranges(R"([{"min":3,"max":9,"width":12.5,"hidden":true,"styleId":4}])");
  ASSERT_TRUE(ranges.has_value());
  ASSERT_EQ(ranges->size(), 1u);
  EXPECT_EQ((*ranges)[0], (model::TrailingColRange{3, 9, 12.5, false, true, false, false, 4u}));
  EXPECT_FALSE(document::read_trailing_col_ranges(R"([{"min":3,"width":1}])").has_value());

  std::vector<model::SheetView> views(2);
  views[1].zoom_scale = 75;
  views[1].selections.push_back(model::Selection{.pane = std::nullopt, .active_cell = "B2", .active_cell_id = std::nullopt,
                                                 .sqref = std::nullopt});
  crdt::Doc doc(6);
  crdt::MapRef meta = doc.map("meta");
  {
    auto txn = doc.transact();
    meta.set(*txn, key::kExtraSheetViews, crdt::Any(document::write_extra_sheet_views_json(views)));
  }
  auto back = document::read_extra_sheet_views(meta);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].zoom_scale, 75u);
  EXPECT_EQ((*back)[1].selections.at(0).active_cell, "B2");
}

TEST(SheetViewSettings, APeersRecordsCarryOverToACopy) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  edit_meta(*e, [](crdt::Txn& txn, crdt::MapRef& m) { m.set(txn, key::kSheetHidden, crdt::Any(true)); });
  peer.new_doc("p", 83);
  peer.apply("p", e->storage.doc->encode_full_state());
  const std::string path = R"(["map","sheets",")" + base::id_hex(kS1) + R"(","meta"])";
  const std::string update = peer.edit(
      "p", R"([{"op":"map.set","path":)" + path + R"(,"key":"protectionDetails","value":{"$map":[)"
           R"(["isProtected",true],["passwordHash","QUJD"],["spinCount",100000],["deleteRows",true]]}},)"
           R"({"op":"map.set","path":)" + path + R"(,"key":"splitConfig","value":)"
           R"("{\"direction\":\"vertical\",\"horizontalPosition\":0,\"verticalPosition\":7}"},)"
           R"({"op":"map.set","path":)" + path + R"(,"key":"zoomScale","value":80},)"
           R"({"op":"map.set","path":)" + path + R"(,"key":"isProtected","value":true}])");
  ASSERT_TRUE(e->storage.doc->apply_update(update).has_value());
  const model::SheetSettings source = storage::read_sheet_view_options(e->storage, kS1);
  ASSERT_TRUE(source.protection_options.has_value());
  EXPECT_TRUE(source.protection_options->delete_rows);
  EXPECT_EQ(source.zoom_scale, 80u);

  auto copy = storage::copy_sheet_in_document(*e, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  const model::SheetSettings copied = storage::read_sheet_view_options(e->storage, *copy);
  EXPECT_EQ(copied.protection_options, source.protection_options);
  EXPECT_TRUE(copied.is_protected);
  EXPECT_EQ(copied.zoom_scale, 80u);
  EXPECT_EQ(storage::read_split_config(e->storage, *copy), storage::read_split_config(e->storage, kS1));
  auto details = crdt::as_map(meta_of(*e, *copy).get(key::kProtectionDetails));
  ASSERT_TRUE(details.has_value());
  EXPECT_EQ(document::read_protection_details(*details).password_hash, "QUJD");
  EXPECT_FALSE(storage::read_sheet_meta(e->storage, *copy)->hidden);

  peer.apply("p", e->storage.doc->encode_full_state());
  EXPECT_EQ(peer.json("p", R"({"sheets":"map","workbook":"map"})"),
            e->storage.doc->to_canonical_json({"sheets", "workbook"}));
}

}  // namespace
