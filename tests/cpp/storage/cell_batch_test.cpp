// Batch writes and clears: the executor's checks, what the document holds
// after typed writes, removals and rectangle clears, and the identity at a
// grid position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/argument.h"
#include "json/spec.h"
#include "storage/cell_batch.h"
#include "storage/mutation_executor.h"

namespace {

using values::CellValue;

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";
const base::SheetId kSheetId{*base::parse_uuid(kSheet)};

// A1 holds 4 (id 0x11), B1 sums A1:A3 (id 0x12), C1 spills three rows (id 0x13).
std::unique_ptr<storage::StorageEngine> small_book() {
  const std::string text = std::string(R"j({"sheets":[{"id":")j") + kSheet + R"j(","name":"S","rows":5,"cols":4,"cells":[
      {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":4},
      {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":null,"formula":"=SUM(A1:A3)"},
      {"cellId":"00000000-0000-0000-0000-000000000013","row":0,"col":2,"value":null,"formula":"=SEQUENCE(3)"}]}]})j";
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(text);
  EXPECT_TRUE(snap.has_value()) << snap.error();
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value());
  return std::move(built->engine);
}

std::optional<crdt::MapRef> cells_map(storage::StorageEngine& e) {
  return document::get_sheet_cells_map(e.storage.sheets, base::id_hex(kSheetId));
}

// The document's cell id at a position, through the sheet's orders.
std::optional<std::string> grid_entry(storage::StorageEngine& e, std::uint32_t row, std::uint32_t col) {
  auto sm = document::get_sheet_map(e.storage.sheets, base::id_hex(kSheetId));
  auto rows = document::read_string_array(*document::get_row_order_array(*sm));
  auto cols = document::read_string_array(*document::get_col_order_array(*sm));
  if (row >= rows.size() || col >= cols.size()) return std::nullopt;
  auto grid = document::get_sheet_submap(e.storage.sheets, base::id_hex(kSheetId), document::key::kCellGrid);
  return storage::cell_grid_lookup(*grid, rows[row], cols[col]);
}

TEST(MutationExecutor, RectangleCheck) {
  struct Case {
    storage::CellRect rect;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{0, 0, 1'048'576, 16'384}, ""},
      {{0, 0, 1'048'577, 0}, "Invalid input: Range (0,0)..(1048577,0) exceeds sheet bounds (1048576x16384)"},
      {{0, 0, 0, 16'385}, "Invalid input: Range (0,0)..(0,16385) exceeds sheet bounds (1048576x16384)"},
      {{5, 0, 4, 0}, "Invalid input: Invalid range: start (5,0) > end (4,0)"},
      {{0, 3, 0, 2}, "Invalid input: Invalid range: start (0,3) > end (0,2)"},
      // Both rules broken: the bounds are reported.
      {{9, 0, 1'048'577, 0}, "Invalid input: Range (9,0)..(1048577,0) exceeds sheet bounds (1048576x16384)"},
  };
  for (const auto& c : cases) {
    auto r = storage::check_rect(c.rect);
    if (c.error.empty()) EXPECT_TRUE(r.has_value()) << c.rect.end_row;
    else {
      ASSERT_FALSE(r.has_value()) << c.error;
      EXPECT_EQ(r.error().text(), c.error);
    }
  }
  // A refused rectangle changes nothing.
  auto e = small_book();
  auto out = storage::execute_mutation(*e, storage::ClearRangeByPosition{kSheetId, {5, 0, 4, 0}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(out));
  EXPECT_TRUE(e->mirror->value_at(kSheetId, 0, 0)->is_number());
}

TEST(MutationExecutor, PlainResultTakesOnlyThePlainForm) {
  storage::MutationResult named;
  named.undo_description = "x";
  auto r = storage::plain_result(storage::MutationNamesUpdated{named});
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->undo_description.has_value());
  auto failed = storage::plain_result(storage::MutationFailed{values::ComputeError::invalid_input("no")});
  EXPECT_FALSE(failed.has_value());
}

TEST(ClearRange, CellsKeepTheirIdsAndOnlyTheClearByPositionDropsFormats) {
  for (bool by_position : {true, false}) {
    auto e = small_book();
    const std::string a1 = base::id_hex(base::CellId(0, 0x11));
    {
      auto sm = document::get_sheet_map(e->storage.sheets, base::id_hex(kSheetId));
      auto txn = e->storage.doc->transact();
      auto props = crdt::as_map(sm->get(document::key::kProperties));
      if (!props) props = sm->set_map(*txn, document::key::kProperties);
      props->set(*txn, a1, crdt::Any(std::string("bold")));
    }
    // The whole sheet: only its cells are visited.
    storage::CellRect all{0, 0, 1'048'576, 16'384};
    auto out = by_position ? storage::execute_mutation(*e, storage::ClearRangeByPosition{kSheetId, all})
                           : storage::execute_mutation(*e, storage::ClearRangeWithMode{kSheetId, all});
    ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
    const auto& recalc = std::get<storage::MutationPlain>(out).result.recalc;
    ASSERT_TRUE(e->pending_recalc.has_value());
    EXPECT_EQ(e->pending_recalc->changed_cells.size(), recalc.changed_cells.size());
    for (const auto& c : recalc.changed_cells)
      if (c.cell_id == a1) {
        ASSERT_TRUE(c.old_value.has_value());
        EXPECT_EQ(c.old_value->as_number(), 4);
      }
    // Entries stay with no value; the spill is gone.
    auto entry = crdt::as_map(cells_map(*e)->get(a1));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(document::read_cell_value(*entry).is_null());
    EXPECT_FALSE(entry->contains(document::key::kFormula));
    for (std::uint32_t r = 0; r < 3; ++r) {
      const CellValue* v = e->mirror->value_at(kSheetId, r, 2);
      EXPECT_TRUE(v == nullptr || v->is_null()) << r;
    }
    auto props = document::get_sheet_submap(e->storage.sheets, base::id_hex(kSheetId), document::key::kProperties);
    EXPECT_EQ(props->contains(a1), !by_position);
    // Writing the position again reuses the id.
    EXPECT_EQ(grid_entry(*e, 0, 0), a1);
    EXPECT_EQ(storage::resolve_cell_id_at(*e, kSheetId, 0, 0), base::CellId(0, 0x11));
  }
}

TEST(ClearRange, ReturnIdsOfAnEmptyRectangleLeavesThePendingSet) {
  auto e = small_book();
  e->pending_recalc = scheduler::RecalcResult{};
  e->pending_recalc->changed_cells.push_back({.cell_id = "kept"});
  auto empty = storage::plain_result(
      storage::execute_mutation(*e, storage::ClearRangeAndReturnIds{kSheetId, {3, 3, 4, 3}}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(json::to_json(*empty->data), "[]");
  EXPECT_EQ(e->pending_recalc->changed_cells.at(0).cell_id, "kept");

  auto cleared = storage::plain_result(
      storage::execute_mutation(*e, storage::ClearRangeAndReturnIds{kSheetId, {0, 0, 0, 1}}));
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(json::to_json(*cleared->data), "[\"" + base::id_hex(base::CellId(0, 0x11)) + "\",\"" +
                                               base::id_hex(base::CellId(0, 0x12)) + "\"]");
  // The entry leaves the document; "cellGrid" still places the id, so the
  // grid index keeps it there as an empty cell, as a reload would.
  EXPECT_FALSE(cells_map(*e)->contains(base::id_hex(base::CellId(0, 0x11))));
  EXPECT_EQ(e->grid(kSheetId)->pos_of(base::CellId(0, 0x11)), (base::GridPos{0, 0}));
  EXPECT_EQ(grid_entry(*e, 0, 0), base::id_hex(base::CellId(0, 0x11)));
}

TEST(BatchClear, AnUnboundIdRecalculatesAsEmptyAndLeavesTheDocument) {
  auto e = small_book();
  const auto before = e->storage.doc->encode_full_state();
  const base::CellId stranger(0, 0x99);
  auto out = storage::execute_mutation(*e, storage::BatchClearCells{{stranger}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
  EXPECT_EQ(e->storage.doc->encode_full_state(), before);
}

TEST(BatchClear, ManyCellsAreOneUserTransaction) {
  auto e = small_book();
  std::vector<std::string> origins;
  auto sub = e->storage.doc->on_update([&](const std::string&, const crdt::Origin& o) { origins.push_back(o.tag()); });
  auto out = storage::execute_mutation(*e, storage::BatchClearCells{{base::CellId(0, 0x11), base::CellId(0, 0x12)}});
  ASSERT_TRUE(std::holds_alternative<storage::MutationPlain>(out));
  EXPECT_EQ(origins, std::vector<std::string>{std::string(document::key::kOriginUser)});
  EXPECT_FALSE(cells_map(*e)->contains(base::id_hex(base::CellId(0, 0x12))));
}

TEST(TypedWrites, EmptyTextsRemoveEntriesButKeepPositions) {
  auto e = small_book();
  const std::string a1 = base::id_hex(base::CellId(0, 0x11));
  // An empty text removes the entry; the position keeps its identity.
  ASSERT_TRUE(storage::set_cell_value_parsed(*e, kSheetId, 0, 0, "").has_value());
  EXPECT_FALSE(cells_map(*e)->contains(a1));
  EXPECT_EQ(grid_entry(*e, 0, 0), a1);
  // On a position without a cell it changes nothing.
  const auto before = e->storage.doc->encode_full_state();
  ASSERT_TRUE(storage::set_cell_value_as_text(*e, kSheetId, 3, 3, "").has_value());
  EXPECT_EQ(e->storage.doc->encode_full_state(), before);
  EXPECT_FALSE(storage::resolve_cell_id_at(*e, kSheetId, 3, 3).has_value());
  // Only spaces read as nothing: the position gets an identity, the entry none.
  ASSERT_TRUE(storage::set_cell_value_parsed(*e, kSheetId, 3, 3, "   ").has_value());
  auto made = grid_entry(*e, 3, 3);
  ASSERT_TRUE(made.has_value());
  EXPECT_FALSE(cells_map(*e)->contains(*made));
}

TEST(TypedWrites, StoredForms) {
  auto e = small_book();
  auto stored = [&](std::uint32_t row, std::uint32_t col) {
    auto id = grid_entry(*e, row, col);
    EXPECT_TRUE(id.has_value());
    return crdt::as_map(cells_map(*e)->get(*id));
  };
  ASSERT_TRUE(storage::set_cell_value_as_text(*e, kSheetId, 1, 0, "=A1").has_value());
  EXPECT_EQ(document::read_cell_value(*stored(1, 0)).display_text(), "=A1");
  EXPECT_FALSE(stored(1, 0)->contains(document::key::kFormula));
  ASSERT_TRUE(storage::set_cell_value_parsed(*e, kSheetId, 2, 0, "=SUM(A1:A3)").has_value());
  EXPECT_TRUE(document::read_cell_value(*stored(2, 0)).is_null());
  EXPECT_TRUE(stored(2, 0)->contains(document::key::kFormula));

  auto updates = json::read_whole<storage::ImportUpdateList>(
      R"([[3,0,7,null],[3,1,null,"A4*2"],[3,2,null,null]])",
      [](json::Cursor& c) { return read_argument_record(std::type_identity<storage::ImportUpdateList>{}, c); });
  ASSERT_TRUE(updates.has_value());
  ASSERT_TRUE(storage::import_values(*e, kSheetId, *updates).has_value());
  EXPECT_FALSE(stored(3, 0)->contains(document::key::kFormula));
  EXPECT_TRUE(stored(3, 1)->contains(document::key::kFormula));
  EXPECT_EQ(e->mirror->value_at(kSheetId, 3, 1)->as_number(), 14);
  // The empty value is stored as null, not removed.
  EXPECT_TRUE(stored(3, 2).has_value());
}

const scheduler::ChangedCell* changed_at(const scheduler::RecalcResult& r, std::uint32_t row, std::uint32_t col) {
  for (const auto& c : r.changed_cells)
    if (c.row == row && c.col == col) return &c;
  return nullptr;
}

TEST(BatchSetCells, LaterEditsWinAndReportTheEarlierValue) {
  auto e = small_book();
  const base::CellId a1(0, 0x11);
  auto out = storage::plain_result(storage::execute_mutation(
      *e, storage::BatchSetCells{{{kSheetId, a1, 0, 0, "10"}, {kSheetId, a1, 0, 0, " =2*3 "}}, false}));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(e->mirror->value_at(kSheetId, 0, 0)->as_number(), 6);
  EXPECT_EQ(e->mirror->value_at(kSheetId, 0, 1)->as_number(), 6);  // B1 follows
  const auto* c = changed_at(out->recalc, 0, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->old_value.has_value());
  EXPECT_EQ(c->old_value->as_number(), 10);
  ASSERT_TRUE(e->pending_recalc.has_value());
  // A leading U+0000 has no meaning here: it is typed text.
  auto nul = storage::plain_result(storage::execute_mutation(
      *e, storage::BatchSetCells{{{kSheetId, a1, 0, 0, std::string("\0x", 2)}}, true}));
  ASSERT_TRUE(nul.has_value());
  EXPECT_EQ(e->mirror->value_at(kSheetId, 0, 0)->display_text(), std::string("\0x", 2));
}

TEST(BatchSetCells, AnIdNamedAtTwoPositionsIsRefusedBeforeAnyWrite) {
  auto e = small_book();
  const auto before = e->storage.doc->encode_full_state();
  const base::CellId fresh(0, 0x777);
  auto out = storage::execute_mutation(
      *e, storage::BatchSetCells{{{kSheetId, fresh, 3, 3, "1"}, {kSheetId, fresh, 4, 3, "2"}}, false});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(out));
  EXPECT_EQ(e->storage.doc->encode_full_state(), before);
}

TEST(SetCellsByPosition, DuplicatesBlanksAndFreshIds) {
  auto e = small_book();
  auto dup = storage::execute_mutation(
      *e, storage::SetCellsByPosition{{{kSheetId, 1, 2, "a"}, {kSheetId, 3, 3, "b"}, {kSheetId, 1, 2, "c"}}, false});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(dup));
  EXPECT_EQ(std::get<storage::MutationFailed>(dup).error.text(), "Invalid input: Duplicate coordinate (1, 2) in batch write");
  // The same position on another sheet passes the check (and then meets the unknown sheet).
  const base::SheetId other(0, 0x2);
  auto two = storage::execute_mutation(
      *e, storage::SetCellsByPosition{{{kSheetId, 1, 2, "a"}, {other, 1, 2, "a"}}, false});
  ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(two));
  EXPECT_EQ(std::get<storage::MutationFailed>(two).error.text().find("Duplicate"), std::string::npos);

  // Blanks on empty positions make nothing, and the empty answer is still recorded.
  e->pending_recalc.reset();
  const auto before = e->storage.doc->encode_full_state();
  auto blank = storage::plain_result(
      storage::execute_mutation(*e, storage::SetCellsByPosition{{{kSheetId, 4, 3, "  "}, {kSheetId, 4, 2, ""}}, false}));
  ASSERT_TRUE(blank.has_value());
  EXPECT_TRUE(blank->recalc.changed_cells.empty());
  EXPECT_TRUE(e->pending_recalc.has_value());
  EXPECT_EQ(e->storage.doc->encode_full_state(), before);
  EXPECT_FALSE(storage::resolve_cell_id_at(*e, kSheetId, 4, 3).has_value());

  // A blank on a cell clears it and keeps its id; a new position gets a fresh id.
  auto out = storage::plain_result(
      storage::execute_mutation(*e, storage::SetCellsByPosition{{{kSheetId, 0, 0, " "}, {kSheetId, 4, 3, "7"}}, false}));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(storage::resolve_cell_id_at(*e, kSheetId, 0, 0), base::CellId(0, 0x11));
  EXPECT_TRUE(e->mirror->value_at(kSheetId, 0, 0) == nullptr || e->mirror->value_at(kSheetId, 0, 0)->is_null());
  auto made = storage::resolve_cell_id_at(*e, kSheetId, 4, 3);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(grid_entry(*e, 4, 3), base::id_hex(*made));
  EXPECT_EQ(e->mirror->value_at(kSheetId, 4, 3)->as_number(), 7);
}

TEST(BatchSetCells, ASheetWithoutGridIndexIsNotFoundAndNothingIsWritten) {
  // Without a grid index the edit would reach the mirror only and vanish at
  // the next resynchronisation.
  auto e = small_book();
  e->grids.erase(kSheetId);
  const auto before = e->storage.doc->encode_full_state();
  for (storage::StorageMutation m : {storage::StorageMutation{storage::BatchSetCells{{{kSheetId, base::CellId(0, 0x11), 0, 0, "9"}}, false}},
                                     storage::StorageMutation{storage::SetCellsByPosition{{{kSheetId, 0, 0, "9"}}, false}}}) {
    auto out = storage::execute_mutation(*e, std::move(m));
    ASSERT_TRUE(std::holds_alternative<storage::MutationFailed>(out));
    EXPECT_EQ(std::get<storage::MutationFailed>(out).error.text(), "Sheet not found: " + base::id_hex(kSheetId));
  }
  EXPECT_EQ(e->storage.doc->encode_full_state(), before);
  EXPECT_EQ(e->mirror->value_at(kSheetId, 0, 0)->as_number(), 4);
}

TEST(MutationExecutor, KindZeroSetsOneCellLikeSetCell) {
  auto e = small_book();
  auto out = storage::plain_result(
      storage::execute_mutation(*e, storage::SetCellMutation{{kSheetId, base::CellId(0, 0x11), 0, 0, "=5"}}));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(e->mirror->value_at(kSheetId, 0, 1)->as_number(), 5);
  EXPECT_EQ(storage::read_cell_at(*e, kSheetId, 0, 0), "=5");
}

TEST(CellGridLookupOrCreate, FindsRepairsAndMakes) {
  auto e = small_book();
  auto sm = document::get_sheet_map(e->storage.sheets, base::id_hex(kSheetId));
  const std::string r(32, 'a'), c(32, 'b'), bad(32, 'c');
  auto txn = e->storage.doc->transact();
  // A sheet without the two maps gets both.
  sm->remove(*txn, document::key::kCellGrid);
  sm->remove(*txn, document::key::kCellPos);
  auto made = storage::cell_grid_lookup_or_create(*txn, *sm, r, c, *e->id_allocator);
  ASSERT_TRUE(made.has_value());
  auto grid = crdt::as_map(sm->get(document::key::kCellGrid));
  auto pos = crdt::as_map(sm->get(document::key::kCellPos));
  ASSERT_TRUE(grid && pos);
  EXPECT_EQ(storage::cell_grid_lookup(*grid, r, c), base::id_hex(*made));
  EXPECT_TRUE(pos->contains(base::id_hex(*made)));
  // Found again, nothing new.
  EXPECT_EQ(storage::cell_grid_lookup_or_create(*txn, *sm, r, c, *e->id_allocator), made);
  EXPECT_EQ(pos->size(), 1u);
  // An unreadable entry is replaced by a new identity.
  grid->set(*txn, bad + ":" + c, crdt::Any(std::string("not hex")));
  auto repaired = storage::cell_grid_lookup_or_create(*txn, *sm, bad, c, *e->id_allocator);
  ASSERT_TRUE(repaired.has_value());
  EXPECT_NE(*repaired, *made);
  EXPECT_EQ(storage::cell_grid_lookup(*grid, bad, c), base::id_hex(*repaired));
  EXPECT_TRUE(pos->contains(base::id_hex(*repaired)));
  // Texts too long for an identity are no position.
  EXPECT_FALSE(storage::cell_grid_lookup_or_create(*txn, *sm, r + "x", c, *e->id_allocator).has_value());
}

}  // namespace
