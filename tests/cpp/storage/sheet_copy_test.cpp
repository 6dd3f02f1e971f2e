// Copying a sheet inside the document: placement in the tab order, fresh
// cell identities everywhere the sheet names them, formulas of the copy
// reading the copy's cells, what is left out, and the copy as other replicas
// (an engine after sync, an engine built from the full state, the npm yjs
// peer) read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/engine_fixture.h"
#include "crdt/peer.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/data_validation_doc.h"
#include "document/filters_doc.h"
#include "document/schema_doc.h"
#include "document/slicer_doc.h"
#include "json/record_io.h"
#include "formula/identity_refs.h"
#include "storage/cell_editing.h"
#include "storage/filters.h"
#include "storage/merge_methods.h"
#include "storage/merges.h"
#include "storage/resync.h"
#include "storage/sheet_copy.h"
#include "storage/sheet_meta.h"

namespace {

namespace key = document::key;
using base::SheetId;

const SheetId kS1{0, 1};

// A1 = 2, B1 = A1*3, C1 = Z9 (which gives the empty Z9 an identity), D1 text.
constexpr const char* kOneSheet = R"js({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S",
  "rows":10,"cols":26,"cells":[
  {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":2},
  {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":null,"formula":"=A1*3"},
  {"cellId":"00000000-0000-0000-0000-000000000013","row":0,"col":2,"value":null,"formula":"=Z9"},
  {"cellId":"00000000-0000-0000-0000-000000000014","row":0,"col":3,"value":"x"}]}]})js";

crdt::MapRef sheet_map(const storage::StorageEngine& e, SheetId sheet) {
  return *document::get_sheet_map(e.storage.sheets, base::id_hex(sheet));
}
crdt::MapRef sub(const storage::StorageEngine& e, SheetId sheet, std::string_view k) {
  return *crdt::as_map(sheet_map(e, sheet).get(k));
}
std::string text(const crdt::Out& out) {
  const crdt::Any* v = crdt::as_any(out);
  return v && v->is<std::string>() ? v->as<std::string>() : "";
}
std::set<std::string> key_set(const crdt::MapRef& m) {
  auto k = m.keys();
  return {k.begin(), k.end()};
}
std::vector<std::string> order_texts(const storage::StorageEngine& e) {
  std::vector<std::string> out;
  auto order = storage::read_sheet_order(e.storage);
  for (SheetId s : *order) out.push_back(base::id_hex(s));
  return out;
}
double number_at(const storage::StorageEngine& e, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  const values::CellValue* v = e.mirror->value_at(sheet, row, col);
  return v && v->is_number() ? v->as_number() : -1;
}
template <class F>
void write(storage::StorageEngine& e, F&& f) {
  auto txn = e.storage.doc->transact();
  ASSERT_TRUE(txn.has_value());
  f(*txn);
}

TEST(SheetCopy, PlacedAfterTheSourceOrLastAndUnknownSourcesWriteNothing) {
  std::string snap = R"({"sheets":[)";
  for (int i = 1; i <= 5; ++i)
    snap += fmt::format(R"({}{{"id":"00000000-0000-0000-0000-00000000000{}","name":"S{}","rows":2,"cols":2,"cells":[]}})",
                        i > 1 ? "," : "", i, i);
  auto e = engine_test::from_snapshot(snap + "]}");
  ASSERT_NE(e, nullptr);
  const std::vector<std::string> before = order_texts(*e);

  auto third = storage::copy_sheet_in_document(*e, SheetId{0, 3}, "S3 (2)");
  ASSERT_TRUE(third.has_value()) << third.error().text();
  std::vector<std::string> want = before;
  want.insert(want.begin() + 3, base::id_hex(*third));
  EXPECT_EQ(order_texts(*e), want);

  // A source the tab order does not list: the copy goes last.
  write(*e, [&](crdt::Txn& txn) { ASSERT_TRUE(crdt::as_array(e->storage.workbook.get(key::kSheetOrder))->remove(txn, 4)); });
  auto unlisted = storage::copy_sheet_in_document(*e, SheetId{0, 5}, "S5 (2)");
  ASSERT_TRUE(unlisted.has_value());
  EXPECT_EQ(order_texts(*e).back(), base::id_hex(*unlisted));

  const std::string state = e->storage.doc->encode_full_state();
  const std::uint64_t next = e->client_allocator->next();
  auto unknown = storage::copy_sheet_in_document(*e, SheetId{0, 9}, "X");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().text(), "Sheet not found: 00000000000000000000000000000009");
  EXPECT_EQ(e->storage.doc->encode_full_state(), state);
  // Stored counts beyond a sheet's limits are refused before anything is written.
  write(*e, [&](crdt::Txn& txn) {
    storage::get_sheet_meta_map(e->storage.sheets, SheetId{0, 2})->set(txn, key::kRows, crdt::Any(2e6));
  });
  const std::string with_rows = e->storage.doc->encode_full_state();
  auto too_tall = storage::copy_sheet_in_document(*e, SheetId{0, 2}, "S2 (2)");
  ASSERT_FALSE(too_tall.has_value());
  EXPECT_EQ(too_tall.error().kind, values::ComputeError::Kind::InvalidInput);
  EXPECT_EQ(e->storage.doc->encode_full_state(), with_rows);
  // Without "sheetOrder" the copy cannot be placed: refused before writing.
  write(*e, [&](crdt::Txn& txn) { e->storage.workbook.remove(txn, key::kSheetOrder); });
  const std::string without_order = e->storage.doc->encode_full_state();
  auto unplaced = storage::copy_sheet_in_document(*e, SheetId{0, 1}, "S1 (2)");
  ASSERT_FALSE(unplaced.has_value());
  EXPECT_NE(unplaced.error().text().find(key::kSheetOrderMissing), std::string::npos);
  EXPECT_EQ(e->storage.doc->encode_full_state(), without_order);
  EXPECT_EQ(e->client_allocator->next(), next);
  EXPECT_EQ(e->storage.sheets.size(), 7u);
}

TEST(SheetCopy, EveryCellIdentityIsFreshAndFormulasNameTheCopysCells) {
  auto e = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(e, nullptr);
  const std::string a1 = "00000000000000000000000000000011", c1 = "00000000000000000000000000000013",
                    d1 = "00000000000000000000000000000014";
  crdt::MapRef cells = sub(*e, kS1, key::kCells);
  write(*e, [&](crdt::Txn& txn) {
    // References in the stored form, the ids one level below the kind's tag.
    formula::IdentityFormula f{.template_text = "{0}*3+SUM({1})",
                               .refs = {formula::IdentityCellRef{base::CellId{0, 0x11}},
                                        formula::IdentityRangeRef{base::CellId{0, 0x11}, base::CellId{0, 0x13}}}};
    document::write_identity_members(txn, *crdt::as_map(cells.get("00000000000000000000000000000012")), f);
    crdt::as_map(cells.get(d1))->set(txn, key::kFormulaRefs, crdt::Any("[not json"));
    crdt::MapRef meta = sub(*e, kS1, key::kMeta);
    meta.set(txn, key::kSheetHidden, crdt::Any(true));
    meta.set(txn, key::kRows, crdt::Any(nullptr));  // no number: the default counts
    crdt::MapRef(meta).set(txn, "dataValidations", crdt::PrelimArray{{crdt::Any("rule")}});
  });
  const std::size_t undo_before = e->undo->undo_manager->undo_depth();

  auto copy = storage::copy_sheet_in_document(*e, kS1, "Copy");
  ASSERT_TRUE(copy.has_value()) << copy.error().text();
  EXPECT_EQ(e->undo->undo_manager->undo_depth(), undo_before + 1);

  // Grid keys and orders equal; every identity new.
  crdt::MapRef src_grid = sub(*e, kS1, key::kCellGrid), grid = sub(*e, *copy, key::kCellGrid);
  EXPECT_EQ(key_set(grid), key_set(src_grid));
  EXPECT_EQ(key_set(grid).size(), 5u);  // A1..D1 and Z9
  std::set<std::string> src_ids = key_set(sub(*e, kS1, key::kCellPos));
  for (const auto& k : key_set(src_grid)) src_ids.insert(text(src_grid.get(k)));
  std::set<std::string> copy_ids;
  for (const auto& k : key_set(grid)) copy_ids.insert(text(grid.get(k)));
  EXPECT_EQ(copy_ids, key_set(sub(*e, *copy, key::kCellPos)));
  EXPECT_EQ(copy_ids.size(), 5u);
  std::vector<std::string> shared;
  std::set_intersection(copy_ids.begin(), copy_ids.end(), src_ids.begin(), src_ids.end(), std::back_inserter(shared));
  EXPECT_TRUE(shared.empty());
  crdt::MapRef copy_cells = sub(*e, *copy, key::kCells);
  EXPECT_EQ(copy_cells.size(), 4u);
  for (const auto& k : key_set(copy_cells)) EXPECT_TRUE(copy_ids.contains(k)) << k;
  for (std::string_view order : {key::kRowOrder, key::kColOrder}) {
    auto a = crdt::as_array(sheet_map(*e, kS1).get(order)), b = crdt::as_array(sheet_map(*e, *copy).get(order));
    EXPECT_EQ(document::read_id_order(*a), document::read_id_order(*b)) << order;
  }

  // The copy's formula names the copy's A1 and C1.
  const auto copy_at = [&](std::string_view src_id) {
    return text(grid.get(text(sub(*e, kS1, key::kCellPos).get(src_id))));
  };
  auto entry = crdt::as_map(copy_cells.get(copy_at("00000000000000000000000000000012")));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(text(entry->get(key::kFormula)), "=A1*3");
  auto refs = formula::read_identity_refs(text(entry->get(key::kFormulaRefs)));
  ASSERT_TRUE(refs.has_value()) << refs.error();
  ASSERT_EQ(refs->size(), 2u);
  EXPECT_EQ(base::id_hex(std::get<formula::IdentityCellRef>((*refs)[0]).id), copy_at(a1));
  const auto& range = std::get<formula::IdentityRangeRef>((*refs)[1]);
  EXPECT_EQ(base::id_hex(range.start_id), copy_at(a1));
  EXPECT_EQ(base::id_hex(range.end_id), copy_at(c1));
  EXPECT_EQ(text(crdt::as_map(copy_cells.get(copy_at(d1)))->get(key::kFormulaRefs)), "[not json");

  // Named, shown, validations copied by their own step; registered at 100 x 26.
  auto meta = storage::read_sheet_meta(e->storage, *copy);
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(meta->name, "Copy");
  EXPECT_FALSE(meta->hidden);
  EXPECT_EQ(crdt::as_array(sub(*e, *copy, key::kMeta).get("dataValidations"))->size(), 1u);
  EXPECT_TRUE(sub(*e, kS1, key::kMeta).contains("dataValidations"));
  const mirror::SheetMirror* registered = e->mirror->sheet(*copy);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->name, "Copy");
  EXPECT_EQ(registered->cell_rows, 100u);
  EXPECT_EQ(registered->cell_cols, 26u);
}

TEST(SheetCopy, TheCopyComputesFromItsOwnCellsOnEveryReplica) {
  auto a = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(a, nullptr);
  auto b_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(b_built.has_value());
  storage::StorageEngine& b = *b_built->engine;
  const crdt::StateVector b_state = b.storage.doc->state_vector();

  auto copy = storage::copy_sheet_in_document(*a, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  // Stands in for the copy mutation, which builds the copy's engine state.
  ASSERT_TRUE(storage::rebuild_from_document(*a).has_value());
  auto edited = storage::set_cell(*a, *copy, base::CellId{}, 0, 0, "10");
  ASSERT_TRUE(edited.has_value()) << edited.error().text();
  EXPECT_EQ(number_at(*a, *copy, 0, 1), 30.0);
  EXPECT_EQ(number_at(*a, kS1, 0, 1), 6.0);
  // The copy's A1 is its own identity, not the source's.
  EXPECT_NE(a->mirror->cell_id_at(*copy, 0, 0), a->mirror->cell_id_at(kS1, 0, 0));

  ASSERT_TRUE(b.storage.doc->apply_update(a->storage.doc->encode_diff(b_state)).has_value());
  ASSERT_TRUE(storage::resync_from_document(b).has_value());
  auto c_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(c_built.has_value());
  for (const storage::StorageEngine* r : {&b, c_built->engine.get()}) {
    EXPECT_EQ(order_texts(*r), order_texts(*a));
    EXPECT_EQ(number_at(*r, *copy, 0, 0), 10.0);
    EXPECT_EQ(number_at(*r, *copy, 0, 1), 30.0);
    EXPECT_EQ(number_at(*r, kS1, 0, 1), 6.0);
    EXPECT_EQ(r->mirror->sheet(*copy)->name, "Copy");
  }
}

TEST(SheetCopy, MergesFollowTheCopysCornersOnEveryReplica) {
  auto a = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(storage::merge_range(*a, kS1, storage::CellRect{1, 1, 2, 3}).has_value());
  auto copy = storage::copy_sheet_in_document(*a, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  ASSERT_TRUE(storage::rebuild_from_document(*a).has_value());
  auto c_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(c_built.has_value());
  for (storage::StorageEngine* r : {a.get(), c_built->engine.get()}) {
    auto source = storage::read_sheet_merges(r->storage, kS1);
    auto copied = storage::read_sheet_merges(r->storage, *copy);
    ASSERT_EQ(copied.size(), 1u);
    ASSERT_EQ(source.size(), 1u);
    EXPECT_NE(copied[0].merge.top_left_id, source[0].merge.top_left_id);
    EXPECT_TRUE(storage::is_merge_origin(*r, *copy, 1, 1));
    EXPECT_FALSE(storage::is_merge_origin(*r, *copy, 0, 0));
    auto found = storage::merges_in_range(*r, *copy, storage::CellRect{0, 0, 5, 5});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::tuple(found[0].start_row, found[0].start_col, found[0].end_row, found[0].end_col),
              std::tuple(1u, 1u, 2u, 3u));
  }
}

TEST(SheetCopy, APeersSheetCopiesAndThePeerReadsTheCopyAsWeDo) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  const std::string sheet = "00000000000000000000000000000001";
  const std::string r0 = "000000000000000000000000000000a0", c0 = "000000000000000000000000000000b0",
                    c1 = "000000000000000000000000000000b1";
  const std::string x = "000000000000000000000000000000c0", y = "000000000000000000000000000000c1";
  const std::string fr = R"([{\"Cell\":{\"id\":\")" + x + R"(\",\"row_absolute\":false,\"col_absolute\":false}}])";
  peer.new_doc("p", 79);
  const std::string sheet_map =
      R"({"$map":[["meta",{"$map":[["name","Peer"],["hidden",true]]}],)"
      R"(["rowOrder",{"$array":[")" + r0 + R"("]}],)"
      R"(["colOrder",{"$array":[")" + c0 + R"(",")" + c1 + R"("]}],)"
      R"(["cellGrid",{"$map":[[")" + r0 + ":" + c0 + R"(",")" + x + R"("],[")" + r0 + ":" + c1 + R"(",")" + y + R"("]]}],)"
      R"(["cellPos",{"$map":[[")" + x + R"(",")" + r0 + ":" + c0 + R"("],[")" + y + R"(",")" + r0 + ":" + c1 + R"("]]}],)"
      R"(["cells",{"$map":[[")" + x + R"(",{"$map":[["v",5]]}],[")" + y +
      R"(",{"$map":[["v",0],["f","=A1+1"],["ft","{0}+1"],["fr",")" + fr + R"("]]}]]}]]})";
  peer.edit("p", R"([{"op":"map.set","path":["map","workbook"],"key":"sheetOrder","value":{"$array":[")" + sheet +
                     R"("]}},{"op":"map.set","path":["map","sheets"],"key":")" + sheet + R"(","value":)" + sheet_map + "}]");
  auto built = storage::build_from_state(peer.state("p"));
  ASSERT_TRUE(built.has_value()) << built.error().text();
  storage::StorageEngine& e = *built->engine;
  const crdt::StateVector before = e.storage.doc->state_vector();
  auto copy = storage::copy_sheet_in_document(e, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());

  const std::string new_x = text(sub(e, *copy, key::kCellGrid).get(r0 + ":" + c0));
  const std::string new_y = text(sub(e, *copy, key::kCellGrid).get(r0 + ":" + c1));
  ASSERT_FALSE(new_x.empty() || new_x == x);
  auto entry = crdt::as_map(sub(e, *copy, key::kCells).get(new_y));
  ASSERT_TRUE(entry.has_value());
  auto refs = formula::read_identity_refs(text(entry->get(key::kFormulaRefs)));
  ASSERT_TRUE(refs.has_value());
  EXPECT_EQ(base::id_hex(std::get<formula::IdentityCellRef>(refs->at(0)).id), new_x);

  peer.apply("p", e.storage.doc->encode_diff(before));
  const std::string roots = R"({"workbook":"map","sheets":"map"})";
  EXPECT_EQ(peer.json("p", roots), e.storage.doc->to_canonical_json({"workbook", "sheets"}));
}

TEST(SheetCopy, SlicersFollowTheCopyWithFreshIdsAndUniqueNames) {
  auto a = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(a, nullptr);
  const std::string s1 = base::id_hex(kS1), a1 = "00000000000000000000000000000011";
  auto slicer = [&](std::string id, std::string sheet, std::string name, model::SlicerSource source) {
    model::StoredSlicer s;
    s.id = std::move(id);
    s.sheet_id = std::move(sheet);
    s.name = std::move(name);
    s.source = std::move(source);
    s.caption = "Cap";
    return s;
  };
  crdt::MapRef slicers = *crdt::as_map(a->storage.workbook.get(key::kSlicers));
  write(*a, [&](crdt::Txn& txn) {
    document::put_slicer_entry(txn, slicers, slicer("t", s1, "Slicer_A", model::SlicerTableSource{"tbl", a1}));
    // Another sheet's slicer already holds the first free name.
    document::put_slicer_entry(txn, slicers,
                               slicer("o", std::string(32, 'f'), "slicer_a (2)", model::SlicerTableSource{"x", a1}));
    auto imported = slicer("j", s1, "Slicer_B", model::SlicerPivotSource{"p", "F", model::SlicerPivotFieldArea::Row});
    slicers.set(txn, "j", crdt::Any(json::to_json(imported)));
  });
  auto copy = storage::copy_sheet_in_document(*a, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  ASSERT_TRUE(storage::rebuild_from_document(*a).has_value());
  const std::string copy_a1 = base::id_hex(*a->mirror->cell_id_at(*copy, 0, 0));
  ASSERT_NE(copy_a1, a1);

  auto c_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(c_built.has_value());
  for (storage::StorageEngine* r : {a.get(), c_built->engine.get()}) {
    crdt::MapRef m = *crdt::as_map(r->storage.workbook.get(key::kSlicers));
    ASSERT_EQ(m.keys().size(), 5u);
    std::set<std::string> copied_names;
    for (const std::string& k : m.keys()) {
      std::optional<model::StoredSlicer> s = document::read_slicer_entry(m.get(k));
      bool as_text = false;
      if (!s) {
        s = document::read_slicer_text_entry(m.get(k));
        ASSERT_TRUE(s.has_value()) << k;
        as_text = true;
      }
      EXPECT_EQ(s->id, k);
      if (s->sheet_id != base::id_hex(*copy)) continue;
      EXPECT_EQ(k.size(), 32u);  // minted, not counted
      copied_names.insert(*s->name);
      if (auto* t = std::get_if<model::SlicerTableSource>(&s->source)) {
        EXPECT_FALSE(as_text);
        EXPECT_EQ(t->column_cell_id, copy_a1);
      } else {
        EXPECT_TRUE(as_text);
      }
    }
    EXPECT_EQ(copied_names, (std::set<std::string>{"Slicer_A (3)", "Slicer_B (2)"}));
  }
  // An edit of a copied slicer leaves the source's alone.
  for (const std::string& k : slicers.keys()) {
    auto s = document::read_slicer_entry(slicers.get(k));
    if (!s || s->sheet_id != base::id_hex(*copy)) continue;
    s->caption = "Edited";
    write(*a, [&](crdt::Txn& txn) { document::put_slicer_entry(txn, slicers, *s); });
  }
  EXPECT_EQ(document::read_slicer_entry(slicers.get("t"))->caption, "Cap");
}

TEST(SheetCopy, FiltersFollowTheCopyWithFreshIdsAndTheCopysCells) {
  auto a = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(a, nullptr);
  const std::string s1 = base::id_hex(kS1);
  auto made = storage::create_filter(*a, kS1, json::read_text<json::Value>(R"({"endRow":3,"endCol":1})").value());
  ASSERT_TRUE(made.has_value());
  const std::string fid(made->data->find("id")->as_string());
  ASSERT_TRUE(storage::set_column_filter(*a, kS1, fid, 0,
                                         json::read_text<model::ColumnFilter>(R"({"type":"dynamic","rule":"today"})").value())
                  .has_value());
  const std::string a1 = "00000000000000000000000000000011";
  ASSERT_TRUE(storage::set_filter_sort_state(*a, kS1, fid, model::FilterSortState{a1}).has_value());
  auto copy = storage::copy_sheet_in_document(*a, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  ASSERT_TRUE(storage::rebuild_from_document(*a).has_value());
  const std::string copy_a1 = base::id_hex(*a->mirror->cell_id_at(*copy, 0, 0));
  const std::string copy_b4 = base::id_hex(*a->mirror->cell_id_at(*copy, 3, 1));

  auto c_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(c_built.has_value());
  for (storage::StorageEngine* r : {a.get(), c_built->engine.get()}) {
    auto copied = document::read_sheet_filters(r->storage.sheets, base::id_hex(*copy));
    ASSERT_EQ(copied.size(), 1u);
    const model::StoredFilter& f = copied[0];
    EXPECT_NE(f.id, fid);
    EXPECT_EQ(f.id.size(), 32u);
    EXPECT_EQ(f.header_start_cell_id, copy_a1);
    EXPECT_EQ(f.data_end_cell_id, copy_b4);
    ASSERT_EQ(f.column_filters.size(), 1u);
    EXPECT_EQ(f.column_filters.begin()->first, copy_a1);
    EXPECT_EQ(f.sort_state->column_cell_id, copy_a1);
    EXPECT_EQ(document::read_sheet_filters(r->storage.sheets, s1).size(), 1u);
  }
  // An edit on the copy leaves the source's filter alone.
  const std::string copied_id = document::read_sheet_filters(a->storage.sheets, base::id_hex(*copy))[0].id;
  ASSERT_TRUE(storage::clear_all_column_filters(*a, *copy, copied_id).has_value());
  EXPECT_TRUE(document::read_stored_filter(a->storage.sheets, base::id_hex(*copy), copied_id)->column_filters.empty());
  EXPECT_EQ(document::read_stored_filter(a->storage.sheets, s1, fid)->column_filters.size(), 1u);
}

TEST(SheetCopy, DataValidationsAndTheirSchemasFollowTheCopy) {
  auto a = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(a, nullptr);
  model::ValidationSpec v;
  v.ranges = {"A1:A3"};
  v.rule = model::validation_rule::List{"\"a,b\"", true};
  v.error_title = "t";
  write(*a, [&](crdt::Txn& txn) {
    crdt::MapRef meta = sub(*a, kS1, key::kMeta);
    crdt::MapRef schemas = sub(*a, kS1, key::kRangeSchemas);
    document::hydrate_data_validations(txn, meta, schemas, std::vector<model::ValidationSpec>{v}, true, 3, std::nullopt);
  });
  auto copy = storage::copy_sheet_in_document(*a, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  auto c_built = storage::build_from_state(a->storage.doc->encode_full_state());
  ASSERT_TRUE(c_built.has_value());
  auto validation_maps = [](const storage::StorageEngine& e, SheetId sheet) {
    std::vector<crdt::MapRef> out;
    if (auto arr = crdt::as_array(sub(e, sheet, key::kMeta).get(key::kDataValidations)))
      for (const crdt::Out& x : arr->to_vector())
        if (auto m = crdt::as_map(x)) out.push_back(*m);
    return out;
  };
  for (storage::StorageEngine* r : {a.get(), c_built->engine.get()}) {
    auto maps = validation_maps(*r, *copy);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(text(maps[0].get(key::kDvFormula1)), "\"a,b\"");
    EXPECT_EQ(text(maps[0].get(key::kDvErrorTitle)), "t");
    EXPECT_TRUE(sub(*r, *copy, key::kMeta).contains(key::kDvDisablePrompts));
    EXPECT_TRUE(sub(*r, *copy, key::kMeta).contains(key::kDvXWindow));
    EXPECT_TRUE(document::read_range_schema_entry(sub(*r, *copy, key::kRangeSchemas).get("dv-import-0")));
  }
  // An edit on the copy leaves the source's records alone.
  write(*a, [&](crdt::Txn& txn) { validation_maps(*a, *copy)[0].set(txn, key::kDvFormula1, crdt::Any(std::string("x"))); });
  EXPECT_EQ(text(validation_maps(*a, kS1)[0].get(key::kDvFormula1)), "\"a,b\"");
}

TEST(SheetName, SetInMetaOrNothingWithoutIt) {
  auto e = engine_test::from_snapshot(kOneSheet);
  ASSERT_NE(e, nullptr);
  storage::set_sheet_name(*e->storage.doc, e->storage.sheets, kS1, "Renamed");
  EXPECT_EQ(storage::read_sheet_meta(e->storage, kS1)->name, "Renamed");
  write(*e, [&](crdt::Txn& txn) { sheet_map(*e, kS1).remove(txn, key::kMeta); });
  const std::string state = e->storage.doc->encode_full_state();
  storage::set_sheet_name(*e->storage.doc, e->storage.sheets, kS1, "Again");
  storage::set_sheet_name(*e->storage.doc, e->storage.sheets, SheetId{0, 9}, "Nowhere");
  EXPECT_EQ(e->storage.doc->encode_full_state(), state);
}

}  // namespace
