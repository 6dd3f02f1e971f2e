// The outline in "grouping": creating row groups (levels, parents, the
// eighth-level limit, identities), reading damaged or partial records, the
// derived views (levels with visibility, symbols, buttons), clearing,
// collapsing, imported groups, the copy step, and the record on other
// replicas (an engine after sync, the npm yjs peer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "crdt/peer.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/sheet_records_doc.h"
#include "storage/outline_groups.h"
#include "storage/resync.h"
#include "storage/sheet_copy.h"

namespace {

namespace key = document::key;
using base::SheetId;
using model::OutlineAxis;
using model::OutlineGroup;

const SheetId kS1{0, 1};
const SheetId kS2{0, 2};
constexpr const char* kSnapshot = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":30,"cols":6,"cells":[]},
  {"id":"00000000-0000-0000-0000-000000000002","name":"S2","rows":30,"cols":6,"cells":[]}]})js";

OutlineGroup group(std::string id, std::uint32_t start, std::uint32_t end, std::uint32_t level, bool collapsed = false,
                   std::optional<std::string> parent = std::nullopt) {
  return OutlineGroup{.id = std::move(id), .sheet_id = "s", .axis = OutlineAxis::Row, .start = start, .end = end,
                      .level = level, .collapsed = collapsed, .parent_id = std::move(parent), .hidden = false,
                      .collapsed_on_member = false};
}

void store(storage::StorageEngine& e, SheetId sheet, const model::SheetGroupingConfig& config) {
  auto txn = e.storage.doc->transact();
  ASSERT_TRUE(txn.has_value());
  ASSERT_TRUE(document::write_sheet_grouping(*txn, e.storage.sheets, sheet, config));
}

std::string levels_text(const std::vector<model::OutlineLevelEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    out += fmt::format("{}:{}{}{}", e.index, e.level, e.visible ? "" : "h", e.is_summary ? "s" : "");
    for (const auto& id : e.group_ids) out += "," + id;
    out += " ";
  }
  return out;
}

bool is_group_id(const std::string& id) {
  return id.size() == 38 && id.starts_with("group-") && base::parse_id_hex(std::string_view(id).substr(6));
}

TEST(OutlineGroups, LevelsAndParentsOfNewRowGroups) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  auto g = storage::create_row_group(*e, kS1, 5, 2);
  ASSERT_TRUE(g.has_value()) << g.error().text();
  EXPECT_EQ(g->start, 2u);
  EXPECT_EQ(g->end, 5u);
  EXPECT_EQ(g->level, 1u);
  EXPECT_FALSE(g->parent_id || g->collapsed || g->hidden || g->collapsed_on_member);
  EXPECT_EQ(g->sheet_id, base::id_hex(kS1));
  EXPECT_TRUE(is_group_id(g->id)) << g->id;
  auto stored = document::read_sheet_grouping(e->storage.sheets, kS1);
  ASSERT_EQ(stored.row_groups.size(), 1u);
  EXPECT_EQ(stored.row_groups[0].id, g->id);
  EXPECT_EQ(stored.row_groups[0].start, 2u);

  auto outer = storage::create_row_group(*e, kS2, 1, 10);
  auto inner = storage::create_row_group(*e, kS2, 3, 4);
  auto beside = storage::create_row_group(*e, kS2, 8, 12);
  ASSERT_TRUE(outer && inner && beside);
  EXPECT_EQ(inner->level, 2u);
  EXPECT_EQ(inner->parent_id, outer->id);
  EXPECT_EQ(beside->level, 2u);  // overlaps 1..10, inside no level-1 group
  EXPECT_FALSE(beside->parent_id.has_value());

  const std::vector<OutlineGroup> ones{group("wide", 0, 20, 1), group("narrow", 2, 9, 1)};
  EXPECT_EQ(storage::find_parent_group(ones, 3, 4, 2), "narrow");
  EXPECT_EQ(storage::find_parent_group(ones, 3, 15, 2), "wide");
  EXPECT_EQ(storage::find_parent_group(ones, 3, 4, 1), std::nullopt);
}

TEST(OutlineGroups, TheNinthLevelAndUnknownSheetsStoreNothing) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  // A sheet without a "grouping" map gets one.
  {
    auto txn = e->storage.doc->transact();
    document::get_sheet_map(e->storage.sheets, base::id_hex(kS1))->remove(*txn, key::kGrouping);
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    auto g = storage::create_row_group(*e, kS1, 2, 5);
    ASSERT_TRUE(g.has_value()) << i;
    EXPECT_EQ(g->level, i + 1);
  }
  const std::string state = e->storage.doc->encode_full_state();
  const std::uint64_t next = e->client_allocator->next();
  auto ninth = storage::create_row_group(*e, kS1, 4, 9);
  ASSERT_FALSE(ninth.has_value());
  EXPECT_EQ(ninth.error().text(), "Evaluation error: Cannot create group: maximum outline level (8) exceeded");
  auto nowhere = storage::create_row_group(*e, SheetId{0, 9}, 1, 2);
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error().kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_EQ(e->storage.doc->encode_full_state(), state);
  EXPECT_EQ(e->client_allocator->next(), next);
  EXPECT_EQ(document::read_sheet_grouping(e->storage.sheets, kS1).row_groups.size(), 8u);
}

TEST(OutlineGroups, ReadingPartialAndDamagedRecords) {
  crdt::Doc doc(5);
  crdt::MapRef sheets = doc.map("sheets");
  crdt::MapRef grouping;
  {
    auto txn = doc.transact();
    grouping = sheets.set_map(*txn, base::id_hex(kS1)).set_map(*txn, key::kGrouping);
    grouping.set(*txn, key::kShowOutlineSymbols, crdt::Any(false));
  }
  auto only_flag = document::read_sheet_grouping(sheets, kS1);
  EXPECT_TRUE(only_flag.show_outline_symbols && only_flag.summary_rows_below && only_flag.summary_columns_right &&
              only_flag.show_outline_level_buttons);
  EXPECT_TRUE(only_flag.row_groups.empty());
  {
    auto txn = doc.transact();
    crdt::MapRef rows = grouping.set_map(*txn, key::kRowGroups);
    const auto put = [&](std::string k, crdt::PrelimMap entry) { rows.set_map(*txn, k, std::move(entry)); };
    put("10", {{{"id", crdt::Any("ten")}, {"level", crdt::Any(-3.0)}}});
    put("2", {{{"id", crdt::Any("two")}, {"level", crdt::Any(1e12)}, {"axis", crdt::Any("column")}}});
    put("abc", {{{"id", crdt::Any("abc")}, {"start", crdt::Any("7")}, {"collapsed", crdt::Any(1.0)}}});
    put("3", {{{"level", crdt::Any(1.0)}}});  // no id: skipped
    rows.set(*txn, "4", crdt::Any("not a map"));
    grouping.set(*txn, key::kSummaryRowsBelow, crdt::Any("yes"));
  }
  auto read = document::read_sheet_grouping(sheets, kS1);
  ASSERT_EQ(read.row_groups.size(), 3u);
  // "abc" takes the count read before it ("10" and "2" sort first): 2, after "2".
  EXPECT_EQ(read.row_groups[0].id, "two");
  EXPECT_EQ(read.row_groups[1].id, "abc");
  EXPECT_EQ(read.row_groups[2].id, "ten");
  EXPECT_EQ(read.row_groups[2].level, 0u);
  EXPECT_EQ(read.row_groups[0].level, 4294967295u);
  EXPECT_EQ(read.row_groups[0].axis, OutlineAxis::Column);
  EXPECT_EQ(read.row_groups[1].start, 0u);
  EXPECT_FALSE(read.row_groups[1].collapsed);
  EXPECT_TRUE(read.summary_rows_below);
  EXPECT_FALSE(read.show_outline_symbols);
}

TEST(OutlineGroups, LevelsVisibilitySymbolsAndButtons) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  model::SheetGroupingConfig config;
  EXPECT_TRUE(storage::outline_level_buttons(e->storage, kS1).empty());
  config.row_groups = {group("c", 2, 6, 1, true)};
  store(*e, kS1, config);
  EXPECT_EQ(levels_text(storage::row_outline_levels(e->storage, kS1, 1, 7)),
            "1:0 2:1h,c 3:1h,c 4:1h,c 5:1h,c 6:1s,c 7:0 ");
  config.summary_rows_below = false;
  store(*e, kS1, config);
  EXPECT_EQ(levels_text(storage::row_outline_levels(e->storage, kS1, 2, 3)), "2:1s,c 3:1h,c ");
  EXPECT_TRUE(storage::row_outline_levels(e->storage, kS1, 5, 4).empty());

  // A collapsed outer group hides rows of an expanded inner one, but not its own summary row.
  config = {};
  config.row_groups = {group("outer", 0, 10, 1, true), group("inner", 2, 10, 2, false, "outer")};
  store(*e, kS1, config);
  EXPECT_EQ(levels_text(storage::row_outline_levels(e->storage, kS1, 9, 10)), "9:2h,inner,outer 10:2s,inner,outer ");
  config.column_groups = {group("col", 1, 3, 1)};
  store(*e, kS1, config);
  const auto buttons = storage::outline_level_buttons(e->storage, kS1);
  std::string b;
  for (const auto& x : buttons) b += fmt::format("{}{} ", x.axis == OutlineAxis::Row ? "r" : "c", x.level);
  EXPECT_EQ(b, "r1 r2 r3 c1 c2 ");
  EXPECT_EQ(levels_text(storage::column_outline_levels(e->storage, kS1, 3, 4)), "3:1s,col 4:0 ");

  const auto symbols = storage::outline_symbols_in_viewport(e->storage, kS1, {.start_row = 0, .end_row = 9,
                                                                              .start_col = 0, .end_col = 5});
  ASSERT_EQ(symbols.size(), 1u);  // both row summaries sit on row 10, outside; the column one on 3
  EXPECT_EQ(symbols[0].group_id, "col");
  EXPECT_EQ(symbols[0].axis, OutlineAxis::Column);
  EXPECT_EQ(symbols[0].index, 3u);
  EXPECT_EQ(storage::outline_symbols_in_viewport(e->storage, kS1, {0, 10, 0, 0}).size(), 2u);
}

TEST(OutlineGroups, ClearingCollapsingAndImportedGroups) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  model::SheetGroupingConfig config;
  config.row_groups = {group("a", 0, 20, 1), group("b", 2, 4, 2, false, "a"), group("c", 10, 12, 2, false, "a"),
                       group("d", 11, 11, 3, false, "c")};
  store(*e, kS1, config);
  ASSERT_TRUE(storage::clear_row_groups_in_range(*e, kS1, 4, 4).has_value());
  auto left = document::read_sheet_grouping(e->storage.sheets, kS1).row_groups;
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].id, "c");
  EXPECT_EQ(left[0].parent_id, "a");  // parents are left as they were
  EXPECT_EQ(left[1].id, "d");

  const std::string hidden_before = e->storage.doc->to_canonical_json({"sheets"});
  EXPECT_EQ(storage::set_outline_group_collapsed(*e, kS1, "d", true), true);
  EXPECT_EQ(storage::set_outline_group_collapsed(*e, kS1, "d", true), false);
  EXPECT_EQ(storage::set_outline_group_collapsed(*e, kS1, "zz", true), false);
  EXPECT_TRUE(storage::find_outline_group(e->storage, kS1, "d")->collapsed);
  EXPECT_FALSE(storage::find_outline_group(e->storage, kS1, "zz").has_value());
  // Only the flag changed: no hidden rows are written.
  EXPECT_TRUE(document::get_sheet_submap_by_id(e->storage.sheets, kS1, key::kHiddenRows)->keys().empty());
  EXPECT_NE(e->storage.doc->to_canonical_json({"sheets"}), hidden_before);

  auto linked = storage::link_imported_outline_groups(
      {group("in", 3, 4, 2, false, "stale"), group("top", 0, 9, 1, false, "kept"), group("mid", 2, 8, 1),
       group("deep", 3, 3, 3)});
  std::string got;
  for (const auto& g : linked) got += g.id + ":" + g.parent_id.value_or("-") + " ";
  EXPECT_EQ(got, "top:kept mid:- in:mid deep:in ");
}

TEST(OutlineGroups, IdentitiesDifferAcrossReplicasAndGroupsSyncAndCopy) {
  auto a = engine_test::from_snapshot(kSnapshot);
  auto b = engine_test::from_snapshot(kSnapshot);
  ASSERT_TRUE(a && b);
  auto ga = storage::create_row_group(*a, kS1, 1, 3);
  auto gb = storage::create_row_group(*b, kS1, 1, 3);
  ASSERT_TRUE(ga && gb);
  EXPECT_NE(ga->id, gb->id);
  EXPECT_NE(ga->id, "group-1");

  // A replica that syncs reads the same record.
  auto peer_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(peer_built.has_value());
  storage::StorageEngine& c = *peer_built->engine;
  const crdt::StateVector before = c.storage.doc->state_vector();
  auto inner = storage::create_row_group(*a, kS1, 2, 2);
  ASSERT_TRUE(inner.has_value());
  ASSERT_TRUE(storage::set_outline_group_collapsed(*a, kS1, ga->id, true).has_value());
  ASSERT_TRUE(c.storage.doc->apply_update(a->storage.doc->encode_diff(before)).has_value());
  ASSERT_TRUE(storage::resync_from_document(c).has_value());
  EXPECT_EQ(levels_text(storage::row_outline_levels(c.storage, kS1, 0, 4)),
            levels_text(storage::row_outline_levels(a->storage, kS1, 0, 4)));
  EXPECT_EQ(storage::find_outline_group(c.storage, kS1, inner->id)->parent_id, ga->id);

  // The copy's groups: fresh ids, its own sheet, parents following the new ids.
  auto copy = storage::copy_sheet_in_document(*a, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  auto copied = document::read_sheet_grouping(a->storage.sheets, *copy).row_groups;
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_TRUE(is_group_id(copied[0].id));
  EXPECT_NE(copied[0].id, ga->id);
  EXPECT_NE(copied[1].id, inner->id);
  EXPECT_EQ(copied[1].parent_id, copied[0].id);
  EXPECT_TRUE(copied[0].collapsed);
  EXPECT_EQ(copied[0].sheet_id, base::id_hex(*copy));
  EXPECT_EQ(document::read_sheet_grouping(a->storage.sheets, kS1).row_groups[0].id, ga->id);
}

TEST(OutlineGroups, GroupsWrittenByTheYjsPeerRead) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  peer.new_doc("p", 81);
  peer.apply("p", e->storage.doc->encode_full_state());
  const std::string path = R"(["map","sheets",")" + base::id_hex(kS1) + R"(","grouping"])";
  const std::string update = peer.edit(
      "p", R"([{"op":"map.set","path":)" + path + R"(,"key":"rowGroups","value":{"$map":[)"
           R"(["1",{"$map":[["id","group-7"],["axis","row"],["start",3],["end",4],["level",2],["collapsed",true],["parentId","group-3"]]}],)"
           R"(["0",{"$map":[["id","group-3"],["axis","row"],["start",0],["end",9],["level",1],["collapsed",false]]}]]}},)"
           R"({"op":"map.set","path":)" + path + R"(,"key":"summaryRowsBelow","value":false}])");
  ASSERT_TRUE(e->storage.doc->apply_update(update).has_value());
  auto read = document::read_sheet_grouping(e->storage.sheets, kS1);
  ASSERT_EQ(read.row_groups.size(), 2u);
  EXPECT_EQ(read.row_groups[0].id, "group-3");
  EXPECT_EQ(read.row_groups[1].parent_id, "group-3");
  EXPECT_FALSE(read.summary_rows_below);
  EXPECT_EQ(levels_text(storage::row_outline_levels(e->storage, kS1, 3, 5)),
            "3:2s,group-7,group-3 4:2h,group-7,group-3 5:1,group-3 ");

  // A group created here reads the same on the peer.
  auto g = storage::create_row_group(*e, kS1, 5, 6);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->level, 2u);
  EXPECT_EQ(g->parent_id, "group-3");
  peer.apply("p", e->storage.doc->encode_full_state());
  EXPECT_EQ(peer.json("p", R"({"sheets":"map"})"), e->storage.doc->to_canonical_json({"sheets"}));
}

}  // namespace
