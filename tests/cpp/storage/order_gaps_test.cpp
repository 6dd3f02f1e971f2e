// A row order holding entries that are no ids (a number, an empty text, a
// malformed text): the rows after them keep their places when the engine is
// built from the document and when it follows a peer's edit.
#include <gtest/gtest.h>

#include <string>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/cell_editing.h"
#include "storage/remote_structure.h"
#include "storage/resync.h"
#include "storage/storage_engine.h"

namespace {

namespace key = document::key;
using base::SheetId;

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";
const std::string kSheetHex = "00000000000000000000000000000001";

SheetId sheet_id() { return SheetId{*base::parse_uuid(kSheet)}; }
base::CellId cell_id(std::uint64_t n) { return base::CellId{base::Id128{0, n}}; }

crdt::MapRef sheet_map(storage::StorageEngine& e) { return *document::get_sheet_map(e.storage.sheets, kSheetHex); }
crdt::MapRef sub(storage::StorageEngine& e, std::string_view name) { return *crdt::as_map(sheet_map(e).get(name)); }

double number_at(storage::StorageEngine& e, std::uint32_t row, std::uint32_t col) {
  const values::CellValue* v = e.mirror->value_at(sheet_id(), row, col);
  return v && v->is_number() ? v->as_number() : -1;
}

// A1 = 1, A5 = 5, B5 = 7, A6 = A5*2 on a 6 x 3 sheet; then rows 2 to 4 of the
// order are replaced by unreadable entries and row 5 gets a height.
struct Damaged {
  std::string state;
  std::string row5_hex;
};

Damaged damaged_state() {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(
      std::string(R"({"sheets":[{"id":")") + kSheet + R"(","name":"S","rows":6,"cols":3,"cells":[)"
      R"({"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":1},)"
      R"({"cellId":"00000000-0000-0000-0000-000000000015","row":4,"col":0,"value":5},)"
      R"({"cellId":"00000000-0000-0000-0000-000000000025","row":4,"col":1,"value":7},)"
      R"({"cellId":"00000000-0000-0000-0000-000000000016","row":5,"col":0,"value":null,"formula":"=A5*2"}]}]})");
  EXPECT_TRUE(snap.has_value());
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().text());
  storage::StorageEngine& e = *built->engine;
  Damaged out;
  out.row5_hex = base::id_hex(e.grid(sheet_id())->row_ids()[4]);
  {
    auto txn = e.storage.doc->transact();
    auto order = *document::get_row_order_array(sheet_map(e));
    EXPECT_TRUE(order.remove(*txn, 1, 3).has_value());
    EXPECT_TRUE(order.insert(*txn, 1, {crdt::Any(7.0), crdt::Any(std::string()), crdt::Any(std::string("00zz"))})
                    .has_value());
    sub(e, key::kRowHeights).set(*txn, out.row5_hex, crdt::Any(30.0));
  }
  out.state = e.storage.doc->encode_full_state();
  return out;
}

// What both roads must agree on: every cell, size and identity in its row.
void expect_rows_in_place(storage::StorageEngine& e, const std::string& row5_hex, double a5) {
  const base::GridIndex* grid = e.grid(sheet_id());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->row_ids().size(), 6u);
  EXPECT_EQ(base::id_hex(grid->row_ids()[4]), row5_hex);
  EXPECT_EQ(grid->row_of(base::RowId{*base::parse_id_hex(row5_hex)}), 4u);
  EXPECT_EQ(number_at(e, 0, 0), 1.0);
  EXPECT_EQ(number_at(e, 4, 0), a5);
  EXPECT_EQ(number_at(e, 4, 1), 7.0);
  EXPECT_EQ(number_at(e, 5, 0), a5 * 2);
  EXPECT_EQ(grid->cell_at(4, 0), cell_id(0x15));
  EXPECT_EQ(storage::resolve_cell_id_at(e, sheet_id(), 4, 1), cell_id(0x25));
  EXPECT_EQ(storage::read_row_height(e.storage, sheet_id(), 4, grid), 30.0);
  // The unreadable entries are rows without cells, each with an identity of its own.
  for (std::uint32_t r : {1u, 3u}) {
    EXPECT_EQ(e.mirror->value_at(sheet_id(), r, 0), nullptr) << r;
    EXPECT_EQ(grid->row_of(grid->row_ids()[r]), r);
  }
}

TEST(OrderGaps, BuildingAndFollowingAPeerKeepLaterRowsInPlace) {
  const Damaged d = damaged_state();
  auto built = storage::build_from_state(d.state);
  ASSERT_TRUE(built.has_value()) << built.error().text();
  storage::StorageEngine& e = *built->engine;
  expect_rows_in_place(e, d.row5_hex, 5.0);
  // Reading did not write the held identities back.
  auto order = *document::get_row_order_array(sheet_map(e));
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(document::read_id_order(order)[2], "");
  EXPECT_EQ(document::read_id_order(order)[3], "00zz");

  // A cell typed into such a row shows, but no grid key is made from the
  // unreadable entries, so none of them can come to name a row.
  ASSERT_TRUE(storage::set_cell(e, sheet_id(), cell_id(0x40), 2, 0, "4").has_value());
  EXPECT_EQ(number_at(e, 2, 0), 4.0);
  for (const std::string& k : sub(e, key::kCellGrid).keys()) EXPECT_FALSE(k.starts_with(":") || k.starts_with("00zz")) << k;

  // A peer changes A5 and places a new cell at C5 by its row's id.
  const std::string c5 = d.row5_hex + ":" + base::id_hex(e.grid(sheet_id())->col_ids()[2]);
  const std::string fresh = base::id_hex(cell_id(0x35));
  {
    auto txn = e.storage.doc->transact();
    crdt::as_map(sub(e, key::kCells).get(base::id_hex(cell_id(0x15))))->set(*txn, key::kValue, crdt::Any(50.0));
    sub(e, key::kCells).set_map(*txn, fresh, crdt::PrelimMap{{{std::string(key::kValue), crdt::Any(9.0)}}});
    sub(e, key::kCellGrid).set(*txn, c5, crdt::Any(fresh));
    sub(e, key::kCellPos).set(*txn, fresh, crdt::Any(c5));
  }
  auto reply = storage::resync_from_document(e);
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  expect_rows_in_place(e, d.row5_hex, 50.0);
  EXPECT_EQ(number_at(e, 4, 2), 9.0);

  // A fresh build from the same document agrees.
  auto again = storage::build_from_state(e.storage.doc->encode_full_state());
  ASSERT_TRUE(again.has_value()) << again.error().text();
  expect_rows_in_place(*again->engine, d.row5_hex, 50.0);
  EXPECT_EQ(number_at(*again->engine, 4, 2), 9.0);
}

}  // namespace
