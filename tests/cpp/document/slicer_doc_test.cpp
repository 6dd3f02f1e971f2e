// Slicers as nested maps under two-letter keys: the written members, the
// read-back, and each member's fallback when damaged.
#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "crdt/peer.h"
#include "document/keys.h"
#include "document/slicer_doc.h"
#include "document/workbook_document.h"
#include "json/spec.h"
#include "values/cell_value_json.h"

namespace {

using model::StoredSlicer;
using values::CellValue;

const char* kSource = R"({"type":"table","tableId":"t1","columnCellId":"c1"})";

class SlicerDocTest : public ::testing::Test {
 protected:
  void SetUp() override { storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(43)); }
  crdt::MapRef slicers() { return *crdt::as_map(storage_.workbook.get(document::key::kSlicers)); }
  // Stores an entry list under "s1" and reads it back.
  std::optional<StoredSlicer> round(crdt::PrelimMap m) {
    auto txn = storage_.doc->transact();
    slicers().set(*txn, "s1", std::move(m));
    txn->commit();
    return document::read_slicer_entry(slicers().get("s1"));
  }
  static crdt::PrelimMap entries(std::vector<std::pair<std::string, crdt::Any>> members) {
    crdt::PrelimMap m;
    for (auto& [k, v] : members) m.entries.emplace_back(k, crdt::Input(std::move(v)));
    return m;
  }
  document::WorkbookStorage storage_;
};

TEST_F(SlicerDocTest, WrittenSlicerReadsBackWhole) {
  StoredSlicer s;
  s.id = "s1";
  s.sheet_id = "00000000000000000000000000000007";
  s.source = model::SlicerPivotSource{"p1", "Region", model::SlicerPivotFieldArea::Column};
  s.caption = "Region";
  s.name = "Slicer_Region";
  s.style.preset = model::SlicerStylePreset::Other2;
  s.style.custom = model::SlicerCustomStyle{};
  s.style.custom->border_width = 2;
  s.position = json::read_text<json::Value>(R"({"x":1})").value();
  s.z_index = -3;
  s.locked = true;
  s.show_header = false;
  s.start_item = 4;
  s.multi_select = false;
  s.selected_values = {CellValue::number(1.5), CellValue::text("East"), CellValue::boolean(true),
                       CellValue::error(values::CellErrorKind::Na)};
  s.created_at = 10;
  s.updated_at = 11.5;
  auto back = round(document::slicer_to_doc_entries(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(json::to_json(*back), json::to_json(s));

  // Fifteen members always, absent ones null; the texts in their compact forms.
  StoredSlicer bare;
  bare.id = "s2";
  bare.source = model::SlicerTableSource{"t", "c"};
  auto texts = [](const crdt::PrelimMap& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m.entries) {
      const auto& a = std::get<crdt::Any>(v.value);
      out.push_back(k + "=" + (a.is<std::string>() ? a.as<std::string>() : a.is<double>() ? std::to_string(a.as<double>())
                                                       : a.is<bool>() ? (a.as<bool>() ? "true" : "false") : "null"));
    }
    return out;
  };
  EXPECT_EQ(texts(document::slicer_to_doc_entries(bare)),
            (std::vector<std::string>{
                "id=s2", "si=", "ca=", "nm=null", "zi=0.000000", "lk=false", "sh=true", "ms=true", "ti=null",
                "ct=null", "ut=null", R"(sr={"type":"table","tableId":"t","columnCellId":"c"})",
                R"(sy={"columnCount":1,"buttonHeight":20,"showSelectionIndicator":true,)"
                R"("crossFilter":"showItemsWithDataAtTop","customListSort":false,"showItemsWithNoData":false,)"
                R"("sortOrder":"ascending"})",
                "po=null", "sv=null"}));
  struct Selection {
    std::vector<CellValue> values;
    const char* text;
  };
  const std::vector<Selection> selections = {
      {{CellValue::number(std::numeric_limits<double>::infinity())}, "[null]"},
      {{CellValue::number(3), CellValue::text("a"), CellValue::error(values::CellErrorKind::Na)},
       R"([3.0,"a",{"type":"error","value":"Na"}])"},
  };
  for (const auto& sel : selections) {
    bare.selected_values = sel.values;
    const auto m = document::slicer_to_doc_entries(bare);
    EXPECT_EQ(std::get<crdt::Any>(m.entries.back().second.value), crdt::Any(std::string(sel.text)));
  }
}

TEST_F(SlicerDocTest, DamagedMembersTakeTheirFallbacks) {
  auto bare = round(entries({{"id", crdt::Any(std::string("s1"))}, {"sr", crdt::Any(std::string(kSource))}}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->sheet_id, "");
  EXPECT_EQ(bare->caption, "");
  EXPECT_EQ(json::to_json(bare->style), json::to_json(model::default_slicer_style()));
  EXPECT_EQ(bare->style.column_count, 1);
  EXPECT_EQ(bare->style.button_height, 20);
  EXPECT_FALSE(bare->name || bare->position || bare->start_item || bare->created_at || bare->updated_at);
  EXPECT_EQ(bare->z_index, 0);
  EXPECT_FALSE(bare->locked);
  EXPECT_TRUE(bare->show_header && bare->multi_select);
  EXPECT_TRUE(bare->selected_values.empty());

  // Not a slicer: no id, no source, an unreadable source, a text entry.
  EXPECT_FALSE(round(entries({{"sr", crdt::Any(std::string(kSource))}})));
  EXPECT_FALSE(round(entries({{"id", crdt::Any(std::string("s1"))}, {"ca", crdt::Any(std::string("c"))}})));
  EXPECT_FALSE(round(entries({{"id", crdt::Any(std::string("s1"))}, {"sr", crdt::Any(std::string("{nope"))}})));
  EXPECT_FALSE(round(entries({{"id", crdt::Any(std::string("s1"))},
                              {"sr", crdt::Any(std::string(kSource) + " {}")}})));
  {
    auto txn = storage_.doc->transact();
    slicers().set(*txn, "s9", crdt::Any(std::string("{}")));
  }
  EXPECT_FALSE(document::read_slicer_entry(slicers().get("s9")));

  auto with = [&](const char* k, crdt::Any v) {
    auto r = round(entries({{"id", crdt::Any(std::string("s1"))}, {"sr", crdt::Any(std::string(kSource))}, {k, v}}));
    EXPECT_TRUE(r) << k;
    return r ? *r : StoredSlicer{};
  };
  EXPECT_EQ(with("zi", crdt::Any(3.9)).z_index, 3);
  EXPECT_EQ(with("zi", crdt::Any(-2.5)).z_index, -2);
  EXPECT_EQ(with("zi", crdt::Any(1e12)).z_index, 2147483647);
  EXPECT_EQ(with("zi", crdt::Any(-1e12)).z_index, -2147483647 - 1);
  EXPECT_EQ(with("zi", crdt::Any(std::numeric_limits<double>::quiet_NaN())).z_index, 0);
  EXPECT_EQ(with("ti", crdt::Any(7.7)).start_item, 7);
  EXPECT_FALSE(with("sh", crdt::Any(false)).show_header);
  EXPECT_TRUE(with("sh", crdt::Any(0.0)).show_header);
  EXPECT_TRUE(with("sh", crdt::Any(std::string("false"))).show_header);
  EXPECT_TRUE(with("ms", crdt::Any(1.0)).multi_select);
  EXPECT_TRUE(with("lk", crdt::Any(true)).locked);
  EXPECT_FALSE(with("lk", crdt::Any(std::string("true"))).locked);
  EXPECT_EQ(with("sy", crdt::Any(std::string("not json"))).style.button_height, 20);
  EXPECT_EQ(with("sy", crdt::Any(std::string(R"({"columnCount":3})"))).style.column_count, 1);
  EXPECT_TRUE(with("sv", crdt::Any(std::string("[1.0] x"))).selected_values.empty());
  EXPECT_TRUE(with("sv", crdt::Any(std::string("[1.0"))).selected_values.empty());
  EXPECT_EQ(with("sv", crdt::Any(std::string("[1.0,\"a\"]"))).selected_values.size(), 2u);
  EXPECT_FALSE(with("po", crdt::Any(std::string("{x"))).position);
  auto null_position = with("po", crdt::Any(std::string("null"))).position;
  ASSERT_TRUE(null_position);
  EXPECT_EQ(json::to_json(*null_position), "null");
  EXPECT_FALSE(with("ct", crdt::Any(std::string("5"))).created_at);
  EXPECT_EQ(with("ut", crdt::Any(5.25)).updated_at, 5.25);
  EXPECT_FALSE(with("nm", crdt::Any(3.0)).name);
}

// The peer sees our entry as written, and an entry the peer writes reads here.
TEST_F(SlicerDocTest, PeerSharesTheNestedForm) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  StoredSlicer s;
  s.id = "s1";
  s.source = model::SlicerTableSource{"t", "c"};
  s.z_index = -3;
  ASSERT_TRUE(round(document::slicer_to_doc_entries(s)));
  peer.new_doc("p", 97);
  peer.apply("p", storage_.doc->encode_full_state());
  const std::string dump = peer.json("p", R"({"workbook":"map"})");
  EXPECT_NE(dump.find(R"("nm":null)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(R"("zi":-3)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(R"("sr":"{\"type\":\"table\",\"tableId\":\"t\",\"columnCellId\":\"c\"}")"),
            std::string::npos)
      << dump;

  peer.edit("p", R"([{"op":"map.set","path":["map","workbook","slicers"],"key":"s2","value":{"$map":[["id","s2"],)"
                 R"(["sr","[\"pivot\",\"p\",\"F\",\"row\"]"],["zi",2.5],["sh",false],["sv","[1,\"x\"]"]]}}])");
  ASSERT_TRUE(storage_.doc->apply_update(peer.diff("p", storage_.doc->encode_state_vector())).has_value());
  auto theirs = document::read_slicer_entry(slicers().get("s2"));
  ASSERT_TRUE(theirs);
  EXPECT_EQ(std::get<model::SlicerPivotSource>(theirs->source).field_name, "F");
  EXPECT_EQ(theirs->z_index, 2);
  EXPECT_FALSE(theirs->show_header);
  EXPECT_EQ(json::to_json(theirs->selected_values), R"([1.0,"x"])");
}

}  // namespace
