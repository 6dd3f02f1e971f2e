// Structure that a peer changes reaches the engine: a replica built from a
// first engine's state receives that engine's raw document edits as an
// update, takes what its observers recorded and applies it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_records_doc.h"
#include "json/spec.h"
#include "model/identity_formula_json.h"
#include "storage/formula_conversion.h"
#include "storage/remote_structure.h"
#include "storage/resync.h"
#include "storage/sheet_meta.h"

namespace {

using base::CellId;
using base::SheetId;
using values::CellValue;
namespace key = document::key;

constexpr const char* kSnapshot = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":20,"cols":8,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000010","row":0,"col":0,"value":5},
    {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":1,"value":null,"formula":"=A1*2"},
    {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":2,"value":null,"formula":"=Snap+1"},
    {"cellId":"00000000-0000-0000-0000-000000000013","row":0,"col":3,"value":null,"formula":"=S2!A1+1"},
    {"cellId":"00000000-0000-0000-0000-000000000014","row":1,"col":0,"value":null,"formula":"=Rate*3"},
    {"cellId":"00000000-0000-0000-0000-000000000015","row":5,"col":5,"value":100},
    {"cellId":"00000000-0000-0000-0000-000000000016","row":0,"col":4,"value":null,"formula":"=SUBTOTAL(109,F1:F7)"}]},
  {"id":"00000000-0000-0000-0000-000000000002","name":"S2","rows":10,"cols":5,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000020","row":0,"col":0,"value":7}]}],
 "namedRanges":[{"name":"Snap","scope":"Workbook","refers_to":{"template":"{0}","refs":[
    {"Cell":{"id":"00000000-0000-0000-0000-000000000010","row_absolute":true,"col_absolute":true}}],
    "is_dynamic_array":false,"is_volatile":false}}],
 "tables":[{"name":"Old","sheet":"00000000000000000000000000000002","start_row":0,"start_col":0,"end_row":3,
    "end_col":1,"columns":["A","B"],"has_headers":true,"has_totals":false}]})js";

const SheetId kS1{0, 1};
const SheetId kS2{0, 2};
const CellId kA1{0, 0x10};
const CellId kB1{0, 0x11};
const CellId kC1{0, 0x12};
const CellId kD1{0, 0x13};
const CellId kA2{0, 0x14};

struct Replicas : ::testing::Test {
  std::unique_ptr<storage::StorageEngine> origin = [] {
    auto snap = json::read_argument_as<model::WorkbookSnapshot>(kSnapshot);
    EXPECT_TRUE(snap.has_value()) << snap.error();
    auto built = storage::build_from_snapshot(std::move(*snap));
    EXPECT_TRUE(built.has_value()) << built.error().text();
    return std::move(built->engine);
  }();
  std::unique_ptr<storage::StorageEngine> replica = [this] {
    auto built = storage::build_from_state(origin->storage.doc->encode_full_state());
    EXPECT_TRUE(built.has_value()) << built.error().text();
    return std::move(built->engine);
  }();
  std::vector<document::CellChange> cells_passed_on;

  // Edits the first engine's document as a peer would, without origin.
  template <class F>
  void peer_edit(F&& f) {
    {
      auto txn = origin->storage.doc->transact();
      ASSERT_TRUE(txn.has_value());
      f(*txn);
    }
    auto update = origin->storage.doc->encode_diff(replica->storage.doc->encode_state_vector());
    ASSERT_TRUE(update.has_value());
    ASSERT_TRUE(replica->storage.doc->apply_update(*update).has_value());
  }
  // A peer adds sheet S3 of 4 x 4 cells with one formula at A1.
  void add_sheet_s3(const char* formula) {
    peer_edit([&](crdt::Txn& t) {
      model::SheetSnapshot added;
      added.id = model::IdText(base::id_hex(SheetId{0, 3}));
      added.name = "S3";
      added.rows = 4;
      added.cols = 4;
      model::CellData c;
      c.cell_id = model::IdText(base::id_hex(CellId{0, 0x30}));
      c.formula = base::SharedStr(formula);
      added.cells.push_back(std::move(c));
      ASSERT_TRUE(document::write_snapshot_sheets(t, origin->storage, std::span(&added, 1), 1ull << 40).has_value());
    });
  }
  crdt::MapRef sheet_sub(SheetId sheet, std::string_view sub) {
    auto map = document::get_sheet_submap(origin->storage.sheets, base::id_hex(sheet), sub);
    EXPECT_TRUE(map.has_value()) << sub;
    return *map;
  }
  std::string row_id(SheetId sheet, std::uint32_t row) { return base::id_hex(origin->grid(sheet)->row_ids()[row]); }
  std::string col_id(SheetId sheet, std::uint32_t col) { return base::id_hex(origin->grid(sheet)->col_ids()[col]); }

  document::ObservedChanges take() { return document::take_observed_changes(*replica->undo->change_log); }

  // The order in which the engine applies a batch; the cell path is a
  // recorder here.
  scheduler::RecalcResult apply(const document::ObservedChanges& changes) {
    storage::RemoteCellApplier record = [this](std::vector<document::CellChange> c) -> scheduler::RecalcOutcome {
      for (auto& x : c) cells_passed_on.push_back(std::move(x));
      return scheduler::RecalcResult{};
    };
    scheduler::RecalcOutcome r;
    if (!changes.sheets_added.empty() || !changes.sheets_removed.empty()) {
      r = storage::rebuild_after_sheet_set_change(*replica, changes.sheets_removed);
    } else {
      const std::vector<SheetId> reload = storage::sheets_to_reload(*replica, changes);
      r = storage::apply_cell_and_order_changes(*replica, changes, reload, record);
    }
    EXPECT_TRUE(r.has_value()) << r.error().text();
    auto done = storage::apply_observed_structure(*replica, changes, *r);
    EXPECT_TRUE(done.has_value()) << done.error().text();
    return std::move(*r);
  }
  double number_at(SheetId sheet, std::uint32_t row, std::uint32_t col) {
    const CellValue* v = replica->mirror->value_at(sheet, row, col);
    return v && v->is_number() ? v->as_number() : -1.0;
  }
};

TEST(RemoteStructureReaders, AxisKeysResolveThroughTheGrid) {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(kSnapshot);
  auto built = storage::build_from_snapshot(std::move(*snap));
  ASSERT_TRUE(built.has_value());
  auto& e = *built->engine;
  const base::Id128 row3 = e.grid(kS1)->row_ids()[3].v;
  const std::string hex = base::id_hex(row3);
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string key;
    SheetId sheet;
    storage::ChangeAxis axis;
    std::optional<std::uint32_t> index;
  };
  const Case cases[] = {
      {hex, kS1, storage::ChangeAxis::Row, 3},
      {"+" + upper, kS1, storage::ChangeAxis::Row, 3},
      {"0" + hex, kS1, storage::ChangeAxis::Row, 3},  // 33 digits, still 128 bits
      {hex, kS1, storage::ChangeAxis::Col, std::nullopt},
      {hex, kS2, storage::ChangeAxis::Row, std::nullopt},
      {hex, SheetId{0, 99}, storage::ChangeAxis::Row, std::nullopt},
      {"", kS1, storage::ChangeAxis::Row, std::nullopt},
      {"+", kS1, storage::ChangeAxis::Row, std::nullopt},
      {"-1", kS1, storage::ChangeAxis::Row, std::nullopt},
      {"1" + hex, kS1, storage::ChangeAxis::Row, std::nullopt},  // overflow
      {hex + "g", kS1, storage::ChangeAxis::Row, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(storage::resolve_axis_id_key(e.grids, c.sheet, c.key, c.axis), c.index) << c.key;

  // Stored sizes in points and characters; the pixel rules.
  EXPECT_EQ(storage::read_row_height(e.storage, kS1, 3, e.grid(kS1)), 15.0);
  EXPECT_EQ(storage::read_row_height(e.storage, kS1, 99, e.grid(kS1)), 15.0);
  EXPECT_EQ(storage::read_row_height(e.storage, kS1, 3, nullptr), 15.0);
  EXPECT_EQ(storage::read_col_width(e.storage, kS1, 2, e.grid(kS1)), 8.43);
  EXPECT_EQ(storage::row_height_px(0), 0.0);
  EXPECT_EQ(storage::row_height_px(15), 20.0);
  EXPECT_EQ(storage::col_width_px(0), 0.0);
  EXPECT_EQ(storage::col_width_px(-3), 0.0);
  EXPECT_EQ(storage::col_width_px(8.43), 72.0);
  EXPECT_EQ(storage::col_width_px(10), 85.0);
}

TEST_F(Replicas, SizesAndHiddenRowsAndColumnsArrive) {
  peer_edit([&](crdt::Txn& t) {
    sheet_sub(kS1, key::kRowHeights).set(t, row_id(kS1, 2), crdt::Any(45.0));
    sheet_sub(kS1, key::kRowHeights).set(t, row_id(kS1, 4), crdt::Any(std::string("tall")));  // not a number
    sheet_sub(kS1, key::kColWidths).set(t, col_id(kS1, 1), crdt::Any(10.0));
    sheet_sub(kS1, key::kHiddenRows).set(t, "5", crdt::Any(true));
    sheet_sub(kS1, key::kHiddenRows).set(t, "+6", crdt::Any(true));  // the key reads as 6, the document asks "6"
    sheet_sub(kS1, key::kHiddenCols).set(t, "3", crdt::Any(true));
  });
  EXPECT_EQ(number_at(kS1, 0, 4), 100.0);
  auto hid = apply(take());
  EXPECT_EQ(number_at(kS1, 0, 4), 0.0);  // SUBTOTAL skips the row hidden now
  ASSERT_EQ(hid.changed_cells.size(), 1u);
  EXPECT_EQ(hid.changed_cells[0].cell_id, base::id_hex(CellId(0, 0x16)));
  const auto& layout = replica->layouts.at(kS1);
  EXPECT_EQ(layout.rows.size_of(2), 60.0);
  EXPECT_EQ(layout.rows.size_of(4), 20.0);
  EXPECT_EQ(layout.cols.size_of(1), 85.0);
  EXPECT_TRUE(layout.rows.is_hidden(5));
  EXPECT_FALSE(layout.rows.is_hidden(6));
  EXPECT_TRUE(layout.cols.is_hidden(3));
  EXPECT_TRUE(replica->mirror->row_hidden(kS1, 5));
  EXPECT_EQ(storage::read_row_height(replica->storage, kS1, 5, replica->grid(kS1)), 0.0);
  EXPECT_EQ(storage::read_row_height(replica->storage, kS1, 2, replica->grid(kS1)), 45.0);
  // An engine built from this state starts with the same layout and hidden rows.
  auto third = storage::build_from_state(replica->storage.doc->encode_full_state());
  ASSERT_TRUE(third.has_value());
  EXPECT_TRUE(third->engine->mirror->row_hidden(kS1, 5));
  EXPECT_EQ(third->engine->layouts.at(kS1).rows.size_of(2), 60.0);

  // Removed sizes fall back; a removed hidden entry shows the row again.
  peer_edit([&](crdt::Txn& t) {
    sheet_sub(kS1, key::kRowHeights).remove(t, row_id(kS1, 2));
    sheet_sub(kS1, key::kColWidths).remove(t, col_id(kS1, 1));
    sheet_sub(kS1, key::kHiddenRows).remove(t, "5");
  });
  apply(take());
  EXPECT_EQ(replica->layouts.at(kS1).rows.size_of(2), 20.0);
  EXPECT_EQ(replica->layouts.at(kS1).cols.size_of(1), 72.0);
  EXPECT_FALSE(replica->layouts.at(kS1).rows.is_hidden(5));
  EXPECT_FALSE(replica->mirror->row_hidden(kS1, 5));
  EXPECT_EQ(number_at(kS1, 0, 4), 100.0);
}

TEST_F(Replicas, MergesAreReadInStoredOrderAtTheirCornersPlaces) {
  // Corners: A1 (0x10) to A2 (0x14) in map form, B1 (0x11) to F6 (0x15) as
  // text; the stored numbers are stale on purpose.
  const std::string a1 = base::id_hex(CellId{0, 0x10}), a2 = base::id_hex(CellId{0, 0x14});
  const std::string b1 = base::id_hex(CellId{0, 0x11}), f6 = base::id_hex(CellId{0, 0x15});
  peer_edit([&](crdt::Txn& t) {
    auto merges = sheet_sub(kS1, key::kMerges);
    crdt::PrelimMap m;
    m.entries.emplace_back("sr", crdt::Any(2.0));
    m.entries.emplace_back("sc", crdt::Any(0.0));
    m.entries.emplace_back("er", crdt::Any(3.0));
    m.entries.emplace_back("ec", crdt::Any(1.0));
    m.entries.emplace_back("tl", crdt::Any(a1));
    m.entries.emplace_back("br", crdt::Any(a2));
    m.entries.emplace_back("ord", crdt::Any(1.0));
    merges.set_map(t, a1, std::move(m));
    merges.set(t, b1, crdt::Any(R"({"topLeftId":")" + b1 + R"(","bottomRightId":")" + f6 +
                                R"(","ord":0,"sr":9,"sc":9,"er":9,"ec":9})"));
    merges.set(t, "zz", crdt::Any(std::string("not json")));
  });
  auto changes = take();
  EXPECT_EQ(changes.merges.size(), 3u);
  apply(changes);
  ASSERT_TRUE(replica->merge_cache.contains(kS1));
  const auto& list = replica->merge_cache.at(kS1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, b1);
  EXPECT_EQ(list[0].start_col, 1u);
  EXPECT_EQ(list[0].end_row, 5u);
  EXPECT_EQ(list[0].end_col, 5u);
  EXPECT_EQ(list[1].id, a1);
  EXPECT_EQ(list[1].start_row, 0u);
  EXPECT_EQ(list[1].end_row, 1u);

  peer_edit([&](crdt::Txn& t) { sheet_sub(kS1, key::kMerges).remove(t, b1); });
  apply(take());
  EXPECT_EQ(replica->merge_cache.at(kS1).size(), 1u);
}

TEST_F(Replicas, TablesAreUpsertedAndRemovedByName) {
  ASSERT_NE(replica->mirror->find_table_def("old"), nullptr);
  peer_edit([&](crdt::Txn& t) {
    auto tables = crdt::as_map(origin->storage.workbook.get(key::kTables));
    ASSERT_TRUE(tables.has_value());
    crdt::PrelimMap m;
    m.entries.emplace_back("id", crdt::Any(std::string("t-1")));
    m.entries.emplace_back("name", crdt::Any(std::string("Sales")));
    m.entries.emplace_back("displayName", crdt::Any(std::string("Sales")));
    m.entries.emplace_back("sheetId", crdt::Any(base::id_hex(kS2)));
    m.entries.emplace_back("startRow", crdt::Any(0.0));
    m.entries.emplace_back("startCol", crdt::Any(0.0));
    m.entries.emplace_back("endRow", crdt::Any(4.0));
    m.entries.emplace_back("endCol", crdt::Any(1.0));
    m.entries.emplace_back("columns", crdt::Any(std::string(
        R"([{"id":"1","name":"Item","index":0,"totalsFunction":null,"totalsLabel":null},)"
        R"({"id":"2","name":"Amount","index":1,"totalsFunction":"sum","totalsLabel":null}])")));
    m.entries.emplace_back("hasHeaderRow", crdt::Any(true));
    m.entries.emplace_back("hasTotalsRow", crdt::Any(false));
    m.entries.emplace_back("styleName", crdt::Any(std::string("TableStyleLight1")));
    tables->set_map(t, "Sales", std::move(m));
    tables->remove(t, "Old");
  });
  apply(take());
  EXPECT_EQ(replica->mirror->find_table_def("Old"), nullptr);
  const model::TableDef* sales = replica->mirror->find_table_def("SALES");
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->sheet, kS2);
  EXPECT_EQ(sales->columns, (std::vector<std::string>{"Item", "Amount"}));
  EXPECT_EQ(sales->end_row, 4u);
  ASSERT_EQ(replica->mirror->table_records().size(), 1u);
  EXPECT_EQ(replica->mirror->table_records()[0].columns[1].totals_function, "sum");
}

TEST_F(Replicas, DefinedNamesAreRegisteredFromTextOrIdentityForm) {
  EXPECT_TRUE(replica->mirror->value_at(kS1, 1, 0)->is_error());  // Rate is not defined yet
  formula::IdentityFormula a1_ref{"{0}", {formula::IdentityCellRef{kA1, true, true}}, false, false};
  peer_edit([&](crdt::Txn& t) {
    auto names = crdt::as_map(origin->storage.workbook.get(key::kNamedRanges));
    ASSERT_TRUE(names.has_value());
    auto put = [&](std::string name, std::string refers_to, std::optional<std::string> scope) {
      model::DefinedName d;
      d.id = name;
      d.name = name;
      d.refers_to = std::move(refers_to);
      d.scope = std::move(scope);
      document::put_defined_name_entry(t, *names, document::defined_name_key(d.name, d.scope), d);
    };
    put("Rate", "S2!$A$1", std::nullopt);              // text without "=": read on the tab order's first sheet
    put("Ident", json::to_json(a1_ref), std::nullopt);  // identity form
    put("Broken", "1+", base::id_hex(kS2));           // does not convert: kept as written
  });
  auto result = apply(take());
  EXPECT_EQ(number_at(kS1, 1, 0), 21.0);  // =Rate*3 with S2!A1 = 7
  bool reported = false;
  for (const auto& c : result.changed_cells) reported |= c.cell_id == base::id_hex(kA2);
  EXPECT_TRUE(reported);

  // In memory a name is its A1 text, read from the document's stored form.
  const auto& names = replica->mirror->names();
  const mirror::NameScope wb = mirror::NameScope::workbook();
  const mirror::NameEntry* rate = names.resolve_defined_name("RATE", std::span(&wb, 1));
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->raw_expression, "S2!$A$1");
  const mirror::NameEntry* ident = names.resolve_defined_name("ident", std::span(&wb, 1));
  ASSERT_NE(ident, nullptr);
  EXPECT_EQ(ident->raw_expression, "S1!$A$1");
  const mirror::NameScope s2 = mirror::NameScope::of_sheet(kS2);
  const mirror::NameEntry* broken = names.resolve_defined_name("Broken", std::span(&s2, 1));
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->raw_expression, "1+");
  // The snapshot's own name stays.
  EXPECT_NE(names.resolve_defined_name("Snap", std::span(&wb, 1)), nullptr);

  // A new definition reaches the formulas that use the name.
  peer_edit([&](crdt::Txn& t) {
    auto names = crdt::as_map(origin->storage.workbook.get(key::kNamedRanges));
    model::DefinedName d;
    d.id = "Rate";
    d.name = "Rate";
    d.refers_to = "S2!$A$1*2";
    document::put_defined_name_entry(t, *names, document::defined_name_key(d.name, d.scope), d);
  });
  apply(take());
  EXPECT_EQ(number_at(kS1, 1, 0), 42.0);

  peer_edit([&](crdt::Txn& t) {
    auto names = crdt::as_map(origin->storage.workbook.get(key::kNamedRanges));
    names->remove(t, document::defined_name_key("Rate", std::nullopt));
  });
  apply(take());
  EXPECT_EQ(names.resolve_defined_name("Rate", std::span(&wb, 1)), nullptr);
  ASSERT_TRUE(replica->mirror->value_at(kS1, 1, 0)->is_error());
  EXPECT_EQ(replica->mirror->value_at(kS1, 1, 0)->error_kind(), values::CellErrorKind::Name);
}

TEST_F(Replicas, ARowOrderChangeReloadsTheSheetWithItsCellChanges) {
  peer_edit([&](crdt::Txn& t) {
    auto sheet = document::get_sheet_map(origin->storage.sheets, base::id_hex(kS1));
    auto rows = document::get_row_order_array(*sheet);
    ASSERT_TRUE(rows->insert(t, 0, {crdt::Any(base::id_hex(base::Id128{0, 0xABCDEF}))}).has_value());
    auto cells = sheet_sub(kS1, key::kCells);
    document::write_cell_entry(t, cells, base::id_hex(kA1), CellValue::number(6), std::nullopt, nullptr);
    // The peer's new text is read where the cells stand now.
    document::write_cell_entry(t, cells, base::id_hex(kD1), CellValue{}, std::string_view("=A2*3"), nullptr);
    // A cell change elsewhere takes the cell path.
    document::write_cell_entry(t, sheet_sub(kS2, key::kCells), base::id_hex(CellId(0, 0x20)), CellValue::number(8),
                               std::nullopt, nullptr);
  });
  auto changes = take();
  EXPECT_EQ(storage::sheets_to_reload(*replica, changes), (std::vector<SheetId>{kS1}));
  auto result = apply(changes);
  ASSERT_EQ(cells_passed_on.size(), 1u);
  EXPECT_EQ(cells_passed_on[0].sheet_id, kS2);
  EXPECT_EQ(replica->grid(kS1)->pos_of(kA1), (base::GridPos{1, 0}));
  EXPECT_EQ(number_at(kS1, 1, 0), 6.0);
  EXPECT_EQ(number_at(kS1, 1, 1), 12.0);  // =A1*2 followed its cell
  EXPECT_EQ(number_at(kS1, 1, 2), 7.0);   // so did the name it reads
  EXPECT_EQ(number_at(kS1, 1, 3), 18.0);
  EXPECT_EQ(replica->layouts.at(kS1).rows.count(), 21u);
  EXPECT_EQ(storage::to_a1_display(*replica, kS1, *replica->mirror->formula_of(kB1)), "=A2*2");
}

TEST_F(Replicas, ACellMovedThroughTheGridAloneIsFollowed) {
  peer_edit([&](crdt::Txn& t) {
    auto grid = sheet_sub(kS1, key::kCellGrid);
    auto pos = sheet_sub(kS1, key::kCellPos);
    const std::string to = row_id(kS1, 0) + ":" + col_id(kS1, 6);
    grid.remove(t, row_id(kS1, 0) + ":" + col_id(kS1, 0));
    grid.set(t, to, crdt::Any(base::id_hex(kA1)));
    pos.set(t, base::id_hex(kA1), crdt::Any(to));
  });
  auto changes = take();
  EXPECT_FALSE(changes.cell_pos.empty());
  EXPECT_FALSE(changes.cell_grid.empty());
  EXPECT_TRUE(changes.cells.empty());
  apply(changes);
  EXPECT_EQ(replica->grid(kS1)->pos_of(kA1), (base::GridPos{0, 6}));
  EXPECT_EQ(number_at(kS1, 0, 6), 5.0);
  EXPECT_EQ(replica->mirror->cell_id_at(kS1, 0, 0), std::nullopt);
  EXPECT_EQ(storage::to_a1_display(*replica, kS1, *replica->mirror->formula_of(kB1)), "=G1*2");
}

TEST_F(Replicas, GridEntriesThatAgreeOrPlaceNewCellsReloadNothing) {
  const CellId fresh{0, 0x77};
  peer_edit([&](crdt::Txn& t) {
    const std::string at = row_id(kS1, 4) + ":" + col_id(kS1, 4);
    sheet_sub(kS1, key::kCellGrid).set(t, at, crdt::Any(base::id_hex(fresh)));
    sheet_sub(kS1, key::kCellPos).set(t, base::id_hex(fresh), crdt::Any(at));
    document::write_cell_entry(t, sheet_sub(kS1, key::kCells), base::id_hex(fresh), CellValue::number(1), std::nullopt,
                               nullptr);
    // The same place written again for a known cell.
    const std::string b1 = row_id(kS1, 0) + ":" + col_id(kS1, 1);
    sheet_sub(kS1, key::kCellPos).set(t, base::id_hex(kB1), crdt::Any(b1));
  });
  auto changes = take();
  EXPECT_TRUE(storage::sheets_to_reload(*replica, changes).empty());
  apply(changes);
  EXPECT_EQ(cells_passed_on.size(), 1u);  // the new cell goes the cell path
}

TEST_F(Replicas, AFreePlaceReloadsNothingAContestedOneReloadsAndCellsWithContentKeepTheirPlace) {
  // Identities without content: one at an empty place, one named at A1's place.
  const CellId bare{0, 0x78}, loser{0, 0x79};
  const std::string empty_place = row_id(kS1, 4) + ":" + col_id(kS1, 4);
  const std::string a1 = row_id(kS1, 0) + ":" + col_id(kS1, 0);
  peer_edit([&](crdt::Txn& t) {
    sheet_sub(kS1, key::kCellGrid).set(t, empty_place, crdt::Any(base::id_hex(bare)));
    sheet_sub(kS1, key::kCellPos).set(t, base::id_hex(bare), crdt::Any(empty_place));
    sheet_sub(kS1, key::kCellGrid).set(t, a1, crdt::Any(base::id_hex(loser)));
    sheet_sub(kS1, key::kCellPos).set(t, base::id_hex(loser), crdt::Any(a1));
  });
  auto changes = take();
  EXPECT_EQ(storage::sheets_to_reload(*replica, changes), std::vector<SheetId>{kS1});
  apply(changes);
  EXPECT_EQ(replica->grid(kS1)->pos_of(kA1), (base::GridPos{0, 0}));
  EXPECT_EQ(replica->unplaced.at(loser), kA1);

  // A reload places both as the document does: A1 keeps its place, the bare
  // identity stays bound as an empty cell.
  peer_edit([&](crdt::Txn& t) {
    auto rows = document::get_row_order_array(*document::get_sheet_map(origin->storage.sheets, base::id_hex(kS1)));
    ASSERT_TRUE(rows->insert(t, 0, {crdt::Any(base::id_hex(base::Id128{0, 0xABCDEF}))}).has_value());
  });
  apply(take());
  EXPECT_EQ(replica->grid(kS1)->pos_of(kA1), (base::GridPos{1, 0}));
  EXPECT_EQ(replica->grid(kS1)->cell_at(5, 4), bare);
  EXPECT_EQ(replica->mirror->cell_id_at(kS1, 5, 4), bare);
  EXPECT_EQ(replica->grid(kS1)->pos_of(loser), std::nullopt);
  EXPECT_EQ(number_at(kS1, 1, 1), 10.0);  // =A1*2 still reads A1
}

TEST_F(Replicas, ASheetAddedRemotelyRebuildsAndKeepsSettingsAndNames) {
  replica->scheduler->iterative = true;
  replica->scheduler->max_iterations = 7;
  replica->scheduler->recalc_time_limit = std::chrono::seconds(5);
  // A name in the stored defined-name form, which snapshots leave out.
  peer_edit([&](crdt::Txn& t) {
    model::DefinedName d{.id = "r", .name = "Rate", .refers_to = "=S2!$A$1"};
    auto names = crdt::as_map(origin->storage.workbook.get(key::kNamedRanges));
    document::put_defined_name_entry(t, *names, document::defined_name_key(d.name, d.scope), d);
  });
  apply(take());
  ASSERT_EQ(number_at(kS1, 1, 0), 21.0);
  add_sheet_s3("=Snap*10");
  auto changes = take();
  ASSERT_EQ(changes.sheets_added, (std::vector<SheetId>{SheetId{0, 3}}));
  apply(changes);
  EXPECT_TRUE(replica->scheduler->iterative);
  EXPECT_EQ(replica->scheduler->max_iterations, 7u);
  EXPECT_EQ(replica->scheduler->recalc_time_limit, std::chrono::seconds(5));
  EXPECT_NE(replica->grid(SheetId{0, 3}), nullptr);
  EXPECT_TRUE(replica->layouts.contains(SheetId{0, 3}));
  EXPECT_EQ(number_at(SheetId{0, 3}, 0, 0), 50.0);  // the snapshot's name still works
  EXPECT_EQ(number_at(kS1, 0, 2), 6.0);
  EXPECT_EQ(number_at(kS1, 1, 0), 21.0);  // and the stored one too
}

TEST_F(Replicas, ASheetRemovedRemotelyLeavesRefErrorsAndDropsItsCaches) {
  EXPECT_EQ(number_at(kS1, 0, 3), 8.0);
  replica->merge_cache.insert_or_assign(kS2, std::vector<storage::MergedRect>{{"x", 0, 0, 1, 1}});
  replica->cf_caches.insert_or_assign(kS2, storage::CfSheetResults{});
  peer_edit([&](crdt::Txn& t) {
    auto order = document::sheet_order_array(origin->storage.workbook);
    ASSERT_TRUE(order.has_value());
    ASSERT_EQ(document::read_string_array(*order)[1], base::id_hex(kS2));
    order->remove(t, 1, 1);
    origin->storage.sheets.remove(t, base::id_hex(kS2));
  });
  auto changes = take();
  ASSERT_EQ(changes.sheets_removed, (std::vector<SheetId>{kS2}));
  apply(changes);
  const CellValue* d1 = replica->mirror->value_at(kS1, 0, 3);
  ASSERT_NE(d1, nullptr);
  ASSERT_TRUE(d1->is_error());
  EXPECT_EQ(d1->error_kind(), values::CellErrorKind::Ref);
  EXPECT_EQ(replica->grid(kS2), nullptr);
  EXPECT_FALSE(replica->layouts.contains(kS2));
  EXPECT_FALSE(replica->merge_cache.contains(kS2));
  EXPECT_FALSE(replica->cf_caches.contains(kS2));
  EXPECT_EQ(number_at(kS1, 0, 1), 10.0);
}

TEST_F(Replicas, FormulaTextsConvertBothWays) {
  auto plain = storage::to_identity_formula(*replica, kS1, "SUM(A1:B2)");
  auto prefixed = storage::to_identity_formula(*replica, kS1, "=SUM(A1:B2)");
  ASSERT_TRUE(plain.has_value()) << plain.error().text();
  ASSERT_TRUE(prefixed.has_value());
  EXPECT_EQ(*plain, *prefixed);
  EXPECT_EQ(storage::to_a1_display(*replica, kS1, *plain), "=SUM(A1:B2)");
  EXPECT_EQ(storage::to_a1_display(*replica, kS2, *plain), "=SUM(S1!A1:B2)");
  // B2 was empty: its identity is bound in the grid and the document, unobserved.
  auto b2 = replica->grid(kS1)->cell_at(1, 1);
  ASSERT_TRUE(b2.has_value());
  EXPECT_TRUE(document::get_sheet_submap(replica->storage.sheets, base::id_hex(kS1), key::kCellPos)
                  ->contains(base::id_hex(*b2)));
  EXPECT_TRUE(take().empty());

  auto bad = storage::to_identity_formula(*replica, kS1, "=1+");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text().rfind("Parse error: ", 0), 0u) << bad.error().text();
  EXPECT_FALSE(storage::to_identity_formula(*replica, SheetId{0, 42}, "=1").has_value());
}

}  // namespace

TEST_F(Replicas, SizesOfAnyNumberKeepTheLayoutSound) {
  peer_edit([&](crdt::Txn& t) {
    sheet_sub(kS1, key::kRowHeights).set(t, row_id(kS1, 2), crdt::Any(std::numeric_limits<double>::infinity()));
    sheet_sub(kS1, key::kRowHeights).set(t, row_id(kS1, 3), crdt::Any(-50.0));
    sheet_sub(kS1, key::kRowHeights).set(t, row_id(kS1, 4), crdt::Any(std::numeric_limits<double>::quiet_NaN()));
    sheet_sub(kS1, key::kColWidths).set(t, col_id(kS1, 1), crdt::Any(1e308));
    sheet_sub(kS1, key::kColWidths).set(t, col_id(kS1, 2), crdt::Any(1e308));
  });
  apply(take());
  auto check = [](const storage::StorageEngine& e) {
    const auto& layout = e.layouts.at(kS1);
    // The largest sizes a sheet allows: 409 points, 255 characters.
    EXPECT_DOUBLE_EQ(layout.rows.size_of(2), 409.0 * 96.0 / 72.0);
    EXPECT_EQ(layout.rows.size_of(3), 0.0);
    EXPECT_EQ(layout.rows.size_of(4), 0.0);
    EXPECT_EQ(layout.cols.size_of(1), storage::col_width_px(255));
    EXPECT_DOUBLE_EQ(layout.rows.offset_of(10), 7 * 20.0 + 409.0 * 96.0 / 72.0);
    EXPECT_DOUBLE_EQ(layout.cols.offset_of(4), 72.0 + 2 * storage::col_width_px(255) + 72.0);
  };
  check(*replica);
  // Construction reads the same sizes the same way.
  auto third = storage::build_from_state(replica->storage.doc->encode_full_state());
  ASSERT_TRUE(third.has_value());
  check(*third->engine);
}

TEST_F(Replicas, OrdersPastTheLargestSheetAreRefusedAndChangeNothing) {
  const CellId far{0, 0x77};
  peer_edit([&](crdt::Txn& t) {
    auto sheet = document::get_sheet_map(origin->storage.sheets, base::id_hex(kS1));
    std::vector<crdt::Input> more;
    for (std::uint64_t i = 0; i <= model::kMaxCols; ++i) more.emplace_back(crdt::Any(base::id_hex(base::Id128{7, i})));
    document::get_col_order_array(*sheet)->push_back(t, std::move(more));
    const std::string place = row_id(kS1, 0) + ":" + base::id_hex(base::Id128{7, model::kMaxCols});
    sheet_sub(kS1, key::kCellGrid).set(t, place, crdt::Any(base::id_hex(far)));
    sheet_sub(kS1, key::kCellPos).set(t, base::id_hex(far), crdt::Any(place));
    auto cells = sheet_sub(kS1, key::kCells);
    document::write_cell_entry(t, cells, base::id_hex(far), CellValue::number(3), std::nullopt, nullptr);
    document::write_cell_entry(t, cells, base::id_hex(kA1), CellValue::number(9), std::nullopt, nullptr);
  });
  auto r = storage::resync_from_document(*replica);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, values::ComputeError::Kind::InvalidInput);
  // The sheet is still computed as it was.
  ASSERT_NE(replica->mirror->sheet(kS1), nullptr);
  EXPECT_EQ(number_at(kS1, 0, 0), 5.0);
  EXPECT_EQ(number_at(kS1, 0, 1), 10.0);
  EXPECT_EQ(replica->grid(kS1)->col_ids().size(), 8u);
}

TEST_F(Replicas, ARebuildKeepsTablesStoredAsMapsWithTheirDetails) {
  peer_edit([&](crdt::Txn& t) {
    auto tables = crdt::as_map(origin->storage.workbook.get(key::kTables));
    crdt::PrelimMap m;
    m.entries.emplace_back("name", crdt::Any(std::string("Sales")));
    m.entries.emplace_back("sheetId", crdt::Any(base::id_hex(kS2)));
    m.entries.emplace_back("startRow", crdt::Any(0.0));
    m.entries.emplace_back("startCol", crdt::Any(0.0));
    m.entries.emplace_back("endRow", crdt::Any(4.0));
    m.entries.emplace_back("endCol", crdt::Any(1.0));
    m.entries.emplace_back("columns", crdt::Any(std::string(
        R"([{"id":"1","name":"Item","index":0},{"id":"2","name":"Amount","index":1,"totalsFunction":"sum"}])")));
    m.entries.emplace_back("styleName", crdt::Any(std::string("TableStyleLight1")));
    tables->set_map(t, "Sales", std::move(m));
  });
  apply(take());
  add_sheet_s3("=ROWS(Sales)*10+COLUMNS(Sales[Amount])");
  apply(take());
  // As an engine built from the same document reads it.
  auto third = storage::build_from_state(replica->storage.doc->encode_full_state());
  ASSERT_TRUE(third.has_value());
  const CellValue* built = third->engine->mirror->value_at(SheetId{0, 3}, 0, 0);
  ASSERT_TRUE(built && built->is_number());
  EXPECT_EQ(number_at(SheetId{0, 3}, 0, 0), built->as_number());
  ASSERT_EQ(replica->mirror->table_records().size(), 2u);  // "Old" from the snapshot, "Sales" from its map
  const mirror::TableRecord* sales = nullptr;
  for (const auto& r : replica->mirror->table_records())
    if (r.name == "Sales") sales = &r;
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->style, "TableStyleLight1");
  EXPECT_EQ(sales->columns[1].totals_function, "sum");
}

TEST_F(Replicas, ARemovedRowHeightFallsBackToTheSheetsDefault) {
  {
    auto txn = origin->storage.doc->transact();
    sheet_sub(kS1, key::kMeta).set(*txn, key::kDefaultRowHeight, crdt::Any(30.0));
  }
  auto built = storage::build_from_state(origin->storage.doc->encode_full_state());
  ASSERT_TRUE(built.has_value());
  replica = std::move(built->engine);
  ASSERT_EQ(replica->layouts.at(kS1).rows.size_of(2), 40.0);
  peer_edit([&](crdt::Txn& t) { sheet_sub(kS1, key::kRowHeights).set(t, row_id(kS1, 2), crdt::Any(45.0)); });
  apply(take());
  EXPECT_EQ(replica->layouts.at(kS1).rows.size_of(2), 60.0);
  peer_edit([&](crdt::Txn& t) { sheet_sub(kS1, key::kRowHeights).remove(t, row_id(kS1, 2)); });
  apply(take());
  EXPECT_EQ(replica->layouts.at(kS1).rows.size_of(2), 40.0);
  EXPECT_TRUE(replica->layouts.at(kS1).rows.custom_sizes().empty());
}
