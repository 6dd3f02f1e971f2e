// Change records from the npm yjs peer's edits applied here; muted writes
// and "formula" transactions give none.
#include <gtest/gtest.h>

#include "crdt/peer.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/workbook_document.h"

namespace {

using values::CellErrorKind;
using values::CellValue;

std::string hex(std::uint64_t lo, std::uint64_t hi = 0) {
  auto b = base::encode_id_hex(base::Id128{hi, lo});
  return std::string(b.data(), b.size());
}

const base::SheetId kSheet(0, 100);

class ObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(21));
    model::SheetSnapshot sheet;
    sheet.id = model::IdText(hex(100));
    sheet.name = "S";
    sheet.rows = 3;
    sheet.cols = 2;
    for (std::uint64_t id : {1, 2}) {
      model::CellData c;
      c.cell_id = model::IdText(hex(id));
      c.row = static_cast<std::uint32_t>(id);
      c.value = id == 1 ? CellValue::number(5) : CellValue::text("#n/a");
      sheet.cells.push_back(std::move(c));
    }
    model::WorkbookSnapshot snap;
    snap.sheets.push_back(std::move(sheet));
    ASSERT_TRUE(document::write_snapshot(storage_, snap).has_value());
    subs_ = document::register_document_observers(storage_, mute_, buffer_);
  }

  crdt::MapRef sheet_map(std::string_view key) {
    auto sheet = crdt::as_map(storage_.sheets.get(hex(100)));
    return *crdt::as_map(sheet->get(key));
  }

  document::WorkbookStorage storage_;
  document::ObserverMute mute_ = document::make_observer_mute();
  document::SharedChangeBuffer buffer_ = std::make_shared<document::ChangeBuffer>();
  document::DocumentObservers subs_;
};

TEST_F(ObserverTest, MutedAndFormulaWritesGiveNothing) {
  {
    auto w = document::transact_muted(*storage_.doc, mute_, crdt::Origin("user"));
    ASSERT_TRUE(w.has_value());
    document::write_cell_entry(**w, sheet_map(document::key::kCells), hex(1), CellValue::number(9), std::nullopt);
  }  // commits while muted
  EXPECT_EQ(mute_->load(), 0u);
  {
    auto txn = storage_.doc->transact(crdt::Origin("formula"));
    sheet_map(document::key::kMerges).set(*txn, "m", crdt::Any("A1:B2"));
  }
  EXPECT_TRUE(document::take_observed_changes(*buffer_).empty());
  {
    auto txn = storage_.doc->transact(crdt::Origin("user"));
    sheet_map(document::key::kMerges).set(*txn, "m", crdt::Any("A1:B3"));
  }
  auto changes = document::take_observed_changes(*buffer_);
  ASSERT_EQ(changes.merges.size(), 1u);
  EXPECT_EQ(changes.merges[0].key, "m");
  EXPECT_TRUE(document::take_observed_changes(*buffer_).empty());
}

TEST_F(ObserverTest, UndoOfAMutedEditIsReported) {
  crdt::UndoManager undo(*storage_.doc, {storage_.sheets, storage_.workbook});
  undo.add_tracked_origin(crdt::Origin(std::string(document::key::kOriginUser)));
  {
    auto w = document::transact_muted(*storage_.doc, mute_, crdt::Origin(std::string(document::key::kOriginUser)));
    auto entry = crdt::as_map(sheet_map(document::key::kCells).get(hex(1)));
    entry->set(**w, document::key::kValue, crdt::Any(8.0));
  }
  EXPECT_TRUE(document::take_observed_changes(*buffer_).empty());
  ASSERT_EQ(undo.undo(), true);
  auto c = document::take_observed_changes(*buffer_);
  ASSERT_EQ(c.cells.size(), 1u);
  ASSERT_TRUE(c.cells[0].previous_value.has_value());
  EXPECT_EQ(c.cells[0].previous_value->as_number(), 8.0);
}

class PeerObserverTest : public ObserverTest {
 protected:
  void SetUp() override {
    if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
    peer_ = std::make_unique<crdt_test::YjsPeer>();
    if (!peer_->error().empty()) GTEST_SKIP() << peer_->error();
    ObserverTest::SetUp();
    peer_->new_doc("p", 99);
    peer_->apply("p", storage_.doc->encode_full_state());
  }
  // Runs the peer's actions as one transaction and applies its update here.
  document::ObservedChanges remote(const std::string& actions) {
    const std::string update = peer_->edit("p", "[" + actions + "]");
    EXPECT_TRUE(storage_.doc->apply_update(update).has_value());
    return document::take_observed_changes(*buffer_);
  }
  std::string in_sheet(const std::string& rest) { return R"(["map","sheets",")" + hex(100) + "\"" + rest + "]"; }
  std::unique_ptr<crdt_test::YjsPeer> peer_;
};

TEST_F(PeerObserverTest, CellChangesCarryThePreviousValue) {
  const std::string cell1 = in_sheet(R"(,"cells",")" + hex(1) + "\"");
  auto c = remote(R"({"op":"map.set","path":)" + cell1 + R"(,"key":"v","value":7})");
  ASSERT_EQ(c.cells.size(), 1u);
  EXPECT_EQ(c.cells[0].sheet_id, kSheet);
  EXPECT_EQ(c.cells[0].cell_id, base::CellId(0, 1));
  ASSERT_TRUE(c.cells[0].previous_value.has_value());
  EXPECT_EQ(c.cells[0].previous_value->as_number(), 5.0);
  EXPECT_FALSE(c.cells[0].removed);

  const std::string cell2 = in_sheet(R"(,"cells",")" + hex(2) + "\"");
  c = remote(R"({"op":"map.set","path":)" + cell2 + R"(,"key":"v","value":1})");
  ASSERT_EQ(c.cells.size(), 1u);
  ASSERT_TRUE(c.cells[0].previous_value && c.cells[0].previous_value->is_error());
  EXPECT_EQ(c.cells[0].previous_value->error_kind(), CellErrorKind::Na);

  c = remote(R"({"op":"map.set","path":)" + cell2 + R"(,"key":"f","value":"=A1"})");
  ASSERT_EQ(c.cells.size(), 1u);
  EXPECT_FALSE(c.cells[0].previous_value.has_value());

  const std::string cells = in_sheet(R"(,"cells")");
  c = remote(R"({"op":"map.set","path":)" + cells + R"(,"key":")" + hex(9) + R"(","value":{"$map":[["v",3]]}},)" +
             R"({"op":"map.delete","path":)" + cells + R"(,"key":")" + hex(1) + R"("},)" +
             R"({"op":"map.set","path":)" + cells + R"(,"key":"not-hex","value":1})");
  ASSERT_EQ(c.cells.size(), 2u);
  std::sort(c.cells.begin(), c.cells.end(), [](auto& a, auto& b) { return a.cell_id.v < b.cell_id.v; });
  EXPECT_TRUE(c.cells[0].removed);
  EXPECT_EQ(c.cells[1].cell_id, base::CellId(0, 9));
  EXPECT_FALSE(c.cells[1].previous_value.has_value());
  EXPECT_FALSE(c.cells[1].removed);
}

TEST_F(PeerObserverTest, SheetsOrdersAndFeatureMaps) {
  auto c = remote(R"({"op":"array.insert","path":)" + in_sheet(R"(,"rowOrder")") +
                  R"(,"index":1,"values":["a","b"]})");
  EXPECT_EQ(c.order_changed, std::vector{kSheet});

  c = remote(R"({"op":"map.set","path":)" + in_sheet(R"(,"filters")") +
             R"(,"key":"f1","value":{"$map":[["cols",{"$map":[]}]]}})");
  ASSERT_EQ(c.filters.size(), 1u);
  EXPECT_EQ(c.filters[0].key, "f1");
  c = remote(R"({"op":"map.set","path":)" + in_sheet(R"(,"filters","f1","cols")") + R"(,"key":"0","value":"x"})");
  ASSERT_EQ(c.filters.size(), 1u);
  EXPECT_EQ(c.filters[0].key, "f1");
  EXPECT_FALSE(c.filters[0].removed);

  c = remote(R"({"op":"map.set","path":)" + in_sheet(R"(,"properties")") + R"(,"key":")" + hex(1) +
             R"(","value":"{}"},{"op":"map.set","path":)" + in_sheet(R"(,"meta")") + R"(,"key":"hidden","value":true})");
  ASSERT_EQ(c.properties.size(), 1u);
  EXPECT_EQ(c.properties[0].cell_id, base::CellId(0, 1));
  ASSERT_EQ(c.meta.size(), 1u);
  EXPECT_EQ(c.meta[0].key, "hidden");

  c = remote(R"({"op":"map.set","path":["map","workbook","tables"],"key":"T","value":"{}"},)"
             R"({"op":"map.set","path":["map","workbook","namedRanges"],"key":"N","value":"{}"},)"
             R"({"op":"map.set","path":["map","workbook","slicers"],"key":"S","value":"{}"})");
  ASSERT_EQ(c.tables.size(), 1u);
  EXPECT_EQ(c.tables[0].name, "T");
  ASSERT_EQ(c.named_ranges.size(), 1u);
  EXPECT_EQ(c.named_ranges[0].sheet_id, base::SheetId());

  c = remote(R"({"op":"map.delete","path":["map","sheets"],"key":")" + hex(100) +
             R"("},{"op":"map.set","path":["map","sheets"],"key":"zz","value":{"$map":[]}})");
  EXPECT_EQ(c.sheets_removed, std::vector{kSheet});
  EXPECT_TRUE(c.sheets_added.empty());
}

}  // namespace
