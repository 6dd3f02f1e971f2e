// A sheet's compute side: added from a snapshot, removed with its readers
// elsewhere recalculated, the identity at a place, rows marked hidden.
#include <gtest/gtest.h>

#include "document/keys.h"
#include "document/reads.h"
#include "json/spec.h"
#include "storage/cell_editing.h"
#include "storage/compute_sheets.h"
#include "storage/storage_engine.h"

namespace {

using base::CellId;
using base::SheetId;

constexpr const char* kA = "00000000-0000-0000-0000-000000000001";
constexpr const char* kB = "00000000-0000-0000-0000-000000000002";

SheetId sid(const char* text) { return SheetId{*base::parse_uuid(text)}; }

// A: A1 = 2. B: A1 = A!A1*10, A2 = 7 (read by nobody).
storage::BuiltEngine build() {
  const std::string json = std::string(R"({"sheets":[{"id":")") + kA + R"(","name":"A","rows":4,"cols":4,"cells":[)"
      R"({"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":2}]},)"
      R"({"id":")" + kB + R"(","name":"B","rows":4,"cols":4,"cells":[)"
      R"({"cellId":"00000000-0000-0000-0000-000000000021","row":0,"col":0,"value":null,"formula":"=A!A1*10"},)"
      R"({"cellId":"00000000-0000-0000-0000-000000000022","row":1,"col":0,"value":7}]}]})";
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(json);
  EXPECT_TRUE(snap.has_value());
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().text());
  return std::move(*built);
}

TEST(ComputeSheets, AddedSheetJoinsTheGraphAndRemovedSheetsRecalculateTheirReaders) {
  auto built = build();
  storage::StorageEngine& e = *built.engine;
  scheduler::Scheduler& s = *e.scheduler;
  model::SheetSnapshot c;
  c.id = model::IdText("00000000-0000-0000-0000-000000000003");
  c.name = "C";
  c.rows = c.cols = 3;
  model::CellData f;
  f.cell_id = model::IdText("00000000-0000-0000-0000-000000000031");
  f.formula = base::SharedStr("=SUM(B!A1:A2)");
  c.cells.push_back(f);
  ASSERT_TRUE(storage::add_compute_sheet(s, e, c).has_value());
  ASSERT_TRUE(scheduler::recalc_full(s, *e.mirror).has_value());
  EXPECT_EQ(e.mirror->value_at(SheetId{c.id.get().value()}, 0, 0)->as_number(), 27.0);
  model::SheetSnapshot bad = c;
  bad.id = model::IdText("nope");
  EXPECT_EQ(storage::add_compute_sheet(s, e, bad).error().kind, values::ComputeError::Kind::UuidParse);

  // Nobody reads A through C: an empty report.
  auto removed = storage::remove_compute_sheet(s, e, SheetId{c.id.get().value()});
  ASSERT_TRUE(removed.has_value());
  EXPECT_TRUE(removed->changed_cells.empty());
  // B!A1 reads A!A1: recalculated once, with A gone.
  removed = storage::remove_compute_sheet(s, e, sid(kA));
  ASSERT_TRUE(removed.has_value());
  ASSERT_EQ(removed->changed_cells.size(), 1u);
  EXPECT_EQ(removed->changed_cells[0].cell_id, "00000000000000000000000000000021");
  EXPECT_EQ(e.mirror->sheet(sid(kA)), nullptr);
  EXPECT_TRUE(graph::check_graph(s.graph).empty());
}

TEST(ComputeSheets, IdentityAtAPlaceAndHiddenRows) {
  auto built = build();
  storage::StorageEngine& e = *built.engine;
  EXPECT_EQ(storage::resolve_cell_id_at(e, sid(kB), 1, 0), CellId(0, 0x22));
  EXPECT_FALSE(storage::resolve_cell_id_at(e, sid(kB), 3, 3).has_value());
  EXPECT_FALSE(storage::resolve_cell_id_at(e, sid(kB), 99, 0).has_value());
  // A binding only the document knows (a peer's, say) is found there.
  const std::string b_hex = base::id_hex(sid(kB));
  auto map = document::get_sheet_map(e.storage.sheets, b_hex);
  const std::string r2 = document::read_string_array(*document::get_row_order_array(*map))[2];
  const std::string c1 = document::read_string_array(*document::get_col_order_array(*map))[1];
  {
    auto txn = e.storage.doc->transact();
    crdt::as_map(map->get(document::key::kCellGrid))->set(*txn, r2 + ":" + c1, crdt::Any(base::id_hex(CellId(0, 0x99))));
    txn->commit();
  }
  EXPECT_EQ(storage::resolve_cell_id_at(e, sid(kB), 2, 1), CellId(0, 0x99));

  const std::uint32_t rows[] = {3, 3, 1};
  document::mark_rows_hidden(*e.storage.doc, e.storage.sheets, sid(kB), rows);
  auto hidden = document::get_sheet_submap(e.storage.sheets, b_hex, document::key::kHiddenRows);
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->keys().size(), 2u);
  const std::string before = e.storage.doc->encode_state_vector();
  document::mark_rows_hidden(*e.storage.doc, e.storage.sheets, sid(kB), rows);
  EXPECT_EQ(e.storage.doc->encode_state_vector(), before);  // nothing written again
  EXPECT_EQ(e.undo->undo_manager->undo_depth(), 1u);

  auto cells = document::get_sheet_cells_map(e.storage.sheets, b_hex);
  EXPECT_EQ(document::read_cell_formula(*cells, base::id_hex(CellId(0, 0x21))), "=A!A1*10");  // as stored
  EXPECT_FALSE(document::read_cell_formula(*cells, base::id_hex(CellId(0, 0x22))).has_value());
  auto sheet = document::read_sheet_from_document(e.storage, sid(kB));
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(sheet->name, "B");
  // The identity "cellGrid" alone names stays bound as an empty cell.
  EXPECT_EQ(sheet->cells.size(), 3u);
  EXPECT_FALSE(document::read_sheet_from_document(e.storage, SheetId(0, 77)).has_value());
}

}  // namespace
