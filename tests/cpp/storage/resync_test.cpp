// Following document changes the engine did not write: the cell-grid lookup,
// stored merges, remote cell changes and the report of the other change kinds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/cell_format_doc.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/cell_editing.h"
#include "storage/merges.h"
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

// A1 = 2, B1 = A1*3 on a 10 x 5 sheet.
std::unique_ptr<storage::StorageEngine> engine() {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(
      std::string(R"({"sheets":[{"id":")") + kSheet +
      R"(","name":"S","rows":10,"cols":5,"cells":[)"
      R"({"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":2},)"
      R"({"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":null,"formula":"=A1*3"}]}]})");
  EXPECT_TRUE(snap.has_value());
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().text());
  return std::move(built->engine);
}

crdt::MapRef sheet_map(storage::StorageEngine& e) { return *document::get_sheet_map(e.storage.sheets, kSheetHex); }
crdt::MapRef sub(storage::StorageEngine& e, std::string_view name) { return *crdt::as_map(sheet_map(e).get(name)); }

// A write as a peer's update lands: no origin, observers listening.
template <class F>
void remote(storage::StorageEngine& e, F&& f) {
  auto txn = e.storage.doc->transact();
  ASSERT_TRUE(txn.has_value());
  f(*txn);
}

double number_at(storage::StorageEngine& e, std::uint32_t row, std::uint32_t col) {
  const values::CellValue* v = e.mirror->value_at(sheet_id(), row, col);
  return v && v->is_number() ? v->as_number() : -1;
}

TEST(CellGridLookup, ReadsLenientHexadecimalOnly) {
  crdt::Doc doc(1);
  auto grid = doc.map("g");
  const std::string r = "r", c = "c";
  struct Case {
    crdt::Any stored;
    std::optional<std::uint64_t> low;
  };
  const std::vector<Case> cases = {
      {crdt::Any(std::string("+00ff")), 255},
      {crdt::Any(std::string("+")), std::nullopt},
      {crdt::Any(std::string("-")), std::nullopt},
      {crdt::Any(std::string("-1")), std::nullopt},
      {crdt::Any(std::string("")), std::nullopt},
      {crdt::Any(std::string("12g")), std::nullopt},
      {crdt::Any(std::string("0") + std::string(31, '0') + "a"), 10},  // 33 digits, leading 0
      {crdt::Any(std::string("1") + std::string(32, '0')), std::nullopt},
      {crdt::Any(5.0), std::nullopt},
  };
  for (const Case& k : cases) {
    {
      auto txn = doc.transact();
      grid.set(*txn, r + ":" + c, k.stored);
    }
    auto got = storage::cell_grid_lookup_id(grid, r, c);
    ASSERT_EQ(got.has_value(), k.low.has_value()) << crdt::to_canonical_json(crdt::Out(k.stored));
    if (got) {
      EXPECT_EQ(got->value(), (base::Id128{0, *k.low}));
    }
  }
  // Texts too long for a key find nothing.
  EXPECT_FALSE(storage::cell_grid_lookup_id(grid, std::string(65, 'a'), "").has_value());
  EXPECT_FALSE(storage::cell_grid_lookup_id(grid, std::string(40, 'a'), std::string(40, 'b')).has_value());
}

TEST(MergeRecalcResults, ListsAppendCountersAddMaximaStay) {
  scheduler::RecalcResult a, b;
  a.changed_cells.emplace_back().cell_id = "a";
  b.changed_cells.emplace_back().cell_id = "b";
  b.errors.emplace_back().cell_id = "b";
  a.metrics.cells_evaluated = 2;
  b.metrics.cells_evaluated = 3;
  a.metrics.max_deps_per_cell = 7;
  b.metrics.max_deps_per_cell = 4;
  b.metrics.range_scan_max_cells = 9;
  b.metrics.has_circular_refs = true;
  storage::merge_recalc_results(a, std::move(b));
  ASSERT_EQ(a.changed_cells.size(), 2u);
  EXPECT_EQ(a.changed_cells[1].cell_id, "b");
  EXPECT_EQ(a.errors.size(), 1u);
  EXPECT_EQ(a.metrics.cells_evaluated, 5u);
  EXPECT_EQ(a.metrics.max_deps_per_cell, 7u);
  EXPECT_EQ(a.metrics.range_scan_max_cells, 9u);
  EXPECT_TRUE(a.metrics.has_circular_refs);
}

TEST(StoredMerges, BothFormsSortedByOrd) {
  auto e = engine();
  remote(*e, [&](crdt::Txn& t) {
    auto merges = sub(*e, key::kMerges);
    // JSON text with members in another order and no "ord".
    merges.set(t, "a", crdt::Any(std::string(R"({"sr":1,"sc":0,"er":2,"ec":3,"topLeftId":"x","bottomRightId":"y"})")));
    merges.set(t, "b", crdt::Any(std::string(R"({"topLeftId":"b","bottomRightId":"y","ord":1,"sr":4,"sc":4,"er":4,"ec":5})")));
    // Map form: negative and huge bounds clamp; a text "ord" counts as none; no "tl" reads as empty.
    merges.set_map(t, "c", crdt::PrelimMap{{{"sr", crdt::Any(-1.0)}, {"sc", crdt::Any(0.0)}, {"er", crdt::Any(5e9)},
                                              {"ec", crdt::Any(1.0)}, {"ord", crdt::Any(0.0)}}});
    merges.set_map(t, "d", crdt::PrelimMap{{{"sr", crdt::Any(1.0)}, {"sc", crdt::Any(1.0)}, {"er", crdt::Any(1.0)},
                                              {"ec", crdt::Any(1.0)}, {"ord", crdt::Any(std::string("2"))}}});
    // Unreadable: a JSON entry without "sr", a map whose bound is text, a number.
    merges.set(t, "e", crdt::Any(std::string(R"({"topLeftId":"x","bottomRightId":"y","sc":0,"er":2,"ec":3})")));
    merges.set_map(t, "f", crdt::PrelimMap{{{"sr", crdt::Any(std::string("1"))}, {"sc", crdt::Any(1.0)},
                                              {"er", crdt::Any(1.0)}, {"ec", crdt::Any(1.0)}}});
    merges.set(t, "g", crdt::Any(3.0));
  });
  auto list = storage::read_sheet_merges(e->storage, sheet_id());
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].merge.top_left_id, "");
  EXPECT_EQ(list[0].start_row, 0u);
  EXPECT_EQ(list[0].end_row, 4294967295u);
  EXPECT_EQ(list[1].merge.top_left_id, "b");
  EXPECT_EQ(list[1].col_span, 2u);
  // The two without an "ord" come last.
  EXPECT_EQ(list[2].row_span + list[3].row_span, 3u);
  EXPECT_TRUE(storage::read_sheet_merges(e->storage, SheetId{base::Id128{9, 9}}).empty());
  auto short_array = storage::parse_stored_merge(R"(["x","y",null,1,2])");
  ASSERT_FALSE(short_array.has_value());
  EXPECT_NE(short_array.error().text().find("invalid length 5, expected struct StoredMerge with 7 elements"),
            std::string::npos);
}

TEST(RemoteCells, ValuesRecalculateAndFollowTheDocument) {
  auto e = engine();
  remote(*e, [&](crdt::Txn& t) {
    crdt::as_map(sub(*e, key::kCells).get(base::id_hex(cell_id(0x11))))->set(t, key::kValue, crdt::Any(5.0));
  });
  auto reply = storage::resync_from_document(*e);
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  EXPECT_EQ(number_at(*e, 0, 1), 15.0);
  ASSERT_EQ(reply->result.recalc.changed_cells.size(), 2u);
  // Nothing observed: an empty report.
  auto again = storage::resync_from_document(*e);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->result.recalc.changed_cells.empty());
  EXPECT_EQ(again->patches, (std::vector<std::uint8_t>{0, 0}));
}

TEST(RemoteCells, UnknownCellIsPlacedFromItsGridEntry) {
  auto e = engine();
  auto* grid = e->grid(sheet_id());
  const std::string row = base::id_hex(grid->row_ids()[3]), col = base::id_hex(grid->col_ids()[2]);
  const std::string fresh = base::id_hex(cell_id(0x55));
  remote(*e, [&](crdt::Txn& t) {
    sub(*e, key::kCells).set_map(t, fresh, crdt::PrelimMap{{{std::string(key::kValue), crdt::Any(true)}}});
    sub(*e, key::kCellGrid).set(t, row + ":" + col, crdt::Any(fresh));
    sub(*e, key::kCellPos).set(t, fresh, crdt::Any(row + ":" + col));
  });
  ASSERT_TRUE(storage::resync_from_document(*e).has_value());
  const values::CellValue* v = e->mirror->value_at(sheet_id(), 3, 2);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->is_boolean() && v->as_boolean());
  EXPECT_EQ(grid->cell_at(3, 2), cell_id(0x55));
  // Removed again: gone from the mirror and the grid, as the document dropped it.
  remote(*e, [&](crdt::Txn& t) {
    sub(*e, key::kCells).remove(t, fresh);
    sub(*e, key::kCellGrid).remove(t, row + ":" + col);
    sub(*e, key::kCellPos).remove(t, fresh);
  });
  ASSERT_TRUE(storage::resync_from_document(*e).has_value());
  EXPECT_EQ(e->mirror->value_at(sheet_id(), 3, 2), nullptr);
  EXPECT_FALSE(grid->cell_at(3, 2).has_value());
}

TEST(RemoteChanges, ReportOtherKindsFromTheDocument) {
  auto e = engine();
  const std::string row2 = base::id_hex(e->grid(sheet_id())->row_ids()[2]);
  remote(*e, [&](crdt::Txn& t) { sub(*e, key::kRowHeights).set(t, row2, crdt::Any(30.0)); });
  ASSERT_TRUE(storage::resync_from_document(*e).has_value());
  remote(*e, [&](crdt::Txn& t) {
    sub(*e, key::kRowHeights).remove(t, row2);
    sub(*e, key::kColWidths).set(t, base::id_hex(e->grid(sheet_id())->col_ids()[1]), crdt::Any(10.0));
    sub(*e, key::kMeta).set(t, key::kName, crdt::Any(std::string("Renamed")));
    sub(*e, key::kMeta).set(t, key::kDefaultRowHeight, crdt::Any(18.0));
    sub(*e, key::kHiddenRows).set(t, "5", crdt::Any(true));
    // From A1 to B1: the stored numbers are not where the corners stand.
    sub(*e, key::kMerges).set_map(t, base::id_hex(cell_id(0x11)), crdt::PrelimMap{{{"sr", crdt::Any(1.0)}, {"sc", crdt::Any(1.0)},
                                                             {"er", crdt::Any(2.0)}, {"ec", crdt::Any(3.0)},
                                                             {"tl", crdt::Any(base::id_hex(cell_id(0x11)))},
                                                             {"br", crdt::Any(base::id_hex(cell_id(0x12)))}}});
  });
  auto reply = storage::resync_from_document(*e);
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  const storage::MutationResult& m = reply->result;
  ASSERT_EQ(m.dimension_changes.size(), 2u);
  EXPECT_EQ(m.dimension_changes[0].index, 2u);
  EXPECT_EQ(m.dimension_changes[0].kind, storage::ChangeKind::Removed);
  EXPECT_FALSE(m.dimension_changes[0].size.has_value());
  EXPECT_EQ(m.dimension_changes[1].axis, storage::ChangeAxis::Col);
  EXPECT_EQ(m.dimension_changes[1].size, 85.0);  // 10 characters
  ASSERT_EQ(m.sheet_changes.size(), 2u);
  std::set<storage::SheetChangeField> fields{m.sheet_changes[0].field, m.sheet_changes[1].field};
  EXPECT_EQ(fields, (std::set{storage::SheetChangeField::Name, storage::SheetChangeField::Sheet}));
  ASSERT_EQ(m.visibility_changes.size(), 1u);
  EXPECT_TRUE(m.visibility_changes[0].hidden);
  EXPECT_EQ(m.visibility_changes[0].index, 5u);
  ASSERT_EQ(m.merge_changes.size(), 1u);
  EXPECT_EQ(m.merge_changes[0].end_row, 0u);
  EXPECT_EQ(m.merge_changes[0].end_col, 1u);
  EXPECT_TRUE(m.recalc.changed_cells.empty());
  // A deleted merge reports zero bounds.
  remote(*e, [&](crdt::Txn& t) { sub(*e, key::kMerges).remove(t, base::id_hex(cell_id(0x11))); });
  auto removed = storage::resync_from_document(*e);
  ASSERT_TRUE(removed.has_value());
  ASSERT_EQ(removed->result.merge_changes.size(), 1u);
  EXPECT_EQ(removed->result.merge_changes[0].kind, storage::ChangeKind::Removed);
  EXPECT_EQ(removed->result.merge_changes[0].end_col, 0u);
  EXPECT_TRUE(e->merge_cache.at(sheet_id()).empty());
}

TEST(RemoteChanges, FormatChangeIsListedWithTheResolvedFormat) {
  auto e = engine();
  model::CellFormat bold;
  bold.bold = true;
  remote(*e, [&](crdt::Txn& t) {
    sub(*e, key::kProperties).set_map(t, base::id_hex(cell_id(0x12)), document::cell_format_to_doc_entries(bold));
  });
  auto reply = storage::resync_from_document(*e);
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  const auto& p = reply->result.property_changes;
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ((std::pair{p[0].row, p[0].col}), (std::pair{0u, 1u}));
  ASSERT_TRUE(p[0].format.has_value());
  // The resolved format: the workbook's defaults under the cell's own bold.
  const std::string text = reply->result.serialize();
  EXPECT_NE(text.find(R"("bold":true)", text.find(R"("format":{)")), std::string::npos) << text;
  EXPECT_TRUE(reply->result.recalc.changed_cells.empty());
}

TEST(RemoteChanges, RemovedSheetRebuildsTheComputeState) {
  auto e = engine();
  remote(*e, [&](crdt::Txn& t) {
    e->storage.sheets.remove(t, kSheetHex);
    auto order = crdt::as_array(e->storage.workbook.get(key::kSheetOrder));
    ASSERT_TRUE(order.has_value());
    ASSERT_TRUE(order->remove(t, 0).has_value());
  });
  auto reply = storage::resync_from_document(*e);
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  EXPECT_EQ(e->mirror->sheet(sheet_id()), nullptr);
  EXPECT_EQ(e->grid(sheet_id()), nullptr);
}

// A row order holding entries that are no ids (a number, an empty text, a
// malformed text): the rows after them keep their places when the engine is
// built from the document and when it follows a peer's edit.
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
