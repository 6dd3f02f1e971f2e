// Defined names through construction: stored by identity in the document,
// read back as A1 text, registered in the graph so their readers recalculate,
// and no undo step left by either construction.
#include <gtest/gtest.h>

#include <string>

#include "crdt/peer.h"
#include "document/defined_name_formulas.h"
#include "document/workbook_records_doc.h"
#include "json/spec.h"
#include "scheduler/name_registration.h"
#include "scheduler/recalc.h"
#include "storage/formula_conversion.h"
#include "storage/storage_engine.h"

namespace {

using base::CellId;
using base::SheetId;
using values::CellValue;

constexpr const char* kSheet = "00000000-0000-0000-0000-000000000001";

SheetId sheet_id() { return SheetId{*base::parse_uuid(kSheet)}; }

// A1 = 3; B1 = Rate*2; C1 = First+1; D1 = Both (A2 is empty); E1 = Both*Rate;
// F1 = SUM(A3:A4), reading no name.
const std::string kSnapshot = std::string(R"({"sheets":[{"id":")") + kSheet + R"(","name":"Sheet1","rows":5,"cols":6,"cells":[)"
    R"({"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":3},)"
    R"({"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":null,"formula":"=Rate*2"},)"
    R"({"cellId":"00000000-0000-0000-0000-000000000013","row":0,"col":2,"value":null,"formula":"=First+1"},)"
    R"({"cellId":"00000000-0000-0000-0000-000000000014","row":0,"col":3,"value":null,"formula":"=Both"},)"
    R"({"cellId":"00000000-0000-0000-0000-000000000015","row":0,"col":4,"value":null,"formula":"=Both*Rate"},)"
    R"J({"cellId":"00000000-0000-0000-0000-000000000016","row":0,"col":5,"value":null,"formula":"=SUM(A3:A4)"}]}],)J"
    R"("namedRanges":[)"
    R"({"name":"Rate","scope":"Workbook","refers_to":{"template":"","refs":[],"is_dynamic_array":false,"is_volatile":false},"raw_expression":"=5"},)"
    R"({"name":"First","scope":{"Sheet":")" + kSheet + R"("},"refers_to":{"template":"{0}","refs":[{"Cell":{"id":"00000000-0000-0000-0000-000000000011","row_absolute":true,"col_absolute":true}}],"is_dynamic_array":false,"is_volatile":false}},)"
    R"({"name":"Both","scope":"Workbook","refers_to":{"template":"","refs":[],"is_dynamic_array":false,"is_volatile":false},"raw_expression":"Sheet1!A1+Sheet1!A2"}]})";

storage::BuiltEngine build() {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(kSnapshot);
  EXPECT_TRUE(snap.has_value());
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().text());
  return std::move(*built);
}

double number_at(storage::StorageEngine& e, std::uint32_t row, std::uint32_t col) {
  const CellValue* v = e.mirror->value_at(sheet_id(), row, col);
  EXPECT_NE(v, nullptr);
  return v && v->is_number() ? v->as_number() : -1;
}

void set_and_recalc(storage::StorageEngine& e, CellId cell, double value) {
  e.mirror->set_value(cell, CellValue::number(value));
  const CellId changed[] = {cell};
  ASSERT_TRUE(scheduler::recalc_incremental(*e.scheduler, *e.mirror, changed).has_value());
}

void expect_row(storage::StorageEngine& e, std::vector<double> want) {
  for (std::uint32_t c = 0; c < want.size(); ++c) EXPECT_EQ(number_at(e, 0, c + 1), want[c]) << "column " << c + 1;
}

TEST(DefinedNames, BothConstructionsStoreIdentityFormsAndLeaveNoUndoStep) {
  auto first = build();
  storage::StorageEngine& a = *first.engine;
  expect_row(a, {10, 4, 3, 15});
  // Every stored definition holds an identity formula now; the empty A2
  // that Both reads got one identity, in the grid and the document alike.
  auto stored = document::read_defined_names(a.storage.workbook);
  ASSERT_EQ(stored.size(), 3u);
  for (const auto& d : stored) EXPECT_TRUE(document::stored_identity_formula(d.refers_to).has_value()) << d.refers_to;
  const auto a2 = a.grid(sheet_id())->cell_at(1, 0);
  ASSERT_TRUE(a2.has_value());
  EXPECT_NE(stored[2].refers_to.find(base::id_hex(*a2)), std::string::npos);
  EXPECT_EQ(a.undo->undo_manager->undo_depth(), 0u);

  auto second = storage::build_from_state(a.storage.doc->encode_full_state());
  ASSERT_TRUE(second.has_value()) << second.error().text();
  storage::StorageEngine& b = *second->engine;
  expect_row(b, {10, 4, 3, 15});
  EXPECT_EQ(b.undo->undo_manager->undo_depth(), 0u);
  EXPECT_EQ(b.grid(sheet_id())->cell_at(1, 0), a2);
  std::vector<std::string> texts;
  for (const auto& n : document::read_named_ranges(b.storage)) texts.push_back(n.name + "=" + n.raw_expression.value_or(""));
  EXPECT_EQ(texts, (std::vector<std::string>{"Rate=5", "First=Sheet1!$A$1", "Both=Sheet1!A1+Sheet1!A2"}));
}

TEST(DefinedNames, ReadersFollowTheNamesPrecedentsAndDefinitions) {
  auto built = build();
  storage::StorageEngine& e = *built.engine;
  scheduler::Scheduler& s = *e.scheduler;
  const CellId a1 = *e.grid(sheet_id())->cell_at(0, 0);
  const CellId a2 = *e.grid(sheet_id())->cell_at(1, 0);
  set_and_recalc(e, a1, 10);
  expect_row(e, {10, 11, 10, 50});
  set_and_recalc(e, a2, 1);  // a position that was empty at construction
  expect_row(e, {10, 11, 11, 55});

  // A name has no place: a change that reaches it (or a volatile name)
  // leaves the formulas reading rectangles alone.
  scheduler::register_defined_name(s, *e.mirror, mirror::NameScope::workbook(), "Clock",
                                   model::NamedRangeDef{.name = "Clock", .raw_expression = "NOW()"});
  e.mirror->set_value(a2, CellValue::number(2));
  const CellId edited[] = {a2};
  auto run = scheduler::recalc_incremental(s, *e.mirror, edited);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->metrics.cells_evaluated, 2u);  // D1 and E1
  expect_row(e, {10, 11, 12, 60});

  // A new definition: the name's node is the changed cell.
  const auto wb = mirror::NameScope::workbook();
  model::NamedRangeDef rate;
  rate.name = "Rate";
  rate.raw_expression = "Sheet1!A1";
  scheduler::register_defined_name(s, *e.mirror, wb, "rate", rate);
  const CellId node = *e.mirror->names().node_id_of(wb, "Rate");
  const CellId changed[] = {node};
  ASSERT_TRUE(scheduler::recalc_incremental(s, *e.mirror, changed).has_value());
  expect_row(e, {20, 11, 12, 120});
  set_and_recalc(e, a1, 2);
  expect_row(e, {4, 3, 4, 8});

  // A rebuilt graph keeps the names' edges.
  ASSERT_TRUE(scheduler::rebuild_graph_and_recalc(s, *e.mirror).has_value());
  set_and_recalc(e, a1, 7);
  expect_row(e, {14, 8, 9, 63});

  // Text that does not parse changes nothing; a volatile one marks the node.
  scheduler::register_defined_name_formula(s, *e.mirror, wb, "Rate", "1+*");
  ASSERT_TRUE(s.graph.precedents(node).has_value());
  EXPECT_FALSE(s.graph.precedents(node)->empty());
  scheduler::register_defined_name_formula(s, *e.mirror, wb, "RATE", "=NOW()");
  EXPECT_TRUE(s.graph.is_volatile(node));

  // Removed in every scope: its readers answer #NAME? on their next run.
  scheduler::unregister_defined_name_by_name(s, *e.mirror, "RATE");
  EXPECT_FALSE(e.mirror->names().node_id_of(wb, "Rate").has_value());
  EXPECT_FALSE(s.graph.is_volatile(node));
  EXPECT_FALSE(s.name_formulas.contains(node));
  ASSERT_TRUE(scheduler::recalc_incremental(s, *e.mirror, changed).has_value());
  const CellValue* b1 = e.mirror->value_at(sheet_id(), 0, 1);
  ASSERT_NE(b1, nullptr);
  EXPECT_TRUE(b1->is_error());
}

TEST(IdentityFormulaText, BindsThroughTheGridAndReportsParseFailures) {
  auto built = build();
  storage::StorageEngine& e = *built.engine;
  auto f = storage::to_identity_formula(e, sheet_id(), "=SUM(A1:B1)+$C$4");
  ASSERT_TRUE(f.has_value()) << f.error().text();
  EXPECT_EQ(f->template_text, "SUM({0})+{1}");
  ASSERT_EQ(f->refs.size(), 2u);
  // C4 was empty: its new identity is bound in the grid.
  const auto c4 = e.grid(sheet_id())->cell_at(3, 2);
  ASSERT_TRUE(c4.has_value());
  EXPECT_EQ(std::get<formula::IdentityCellRef>(f->refs[1]), (formula::IdentityCellRef{*c4, true, true}));
  EXPECT_EQ(document::identity_formula_json(*f).substr(0, 34), R"({"template":"SUM({0})+{1}","refs":)");
  // A place on a sheet the workbook lacks cannot be bound.
  EXPECT_FALSE(storage::to_identity_formula(e, SheetId(0, 0x77), "=A1").has_value());
  auto bad = storage::to_identity_formula(e, sheet_id(), "=1+*");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().text().starts_with("Parse error")) << bad.error().text();
}

// Not names, but read at the same step of construction from a state.
TEST(ConstructionFromState, SettingsThemeAndCellStylesAreRead) {
  auto first = build();
  auto& doc = *first.engine->storage.doc;
  {
    auto txn = doc.transact();
    auto settings = crdt::as_map(first.engine->storage.workbook.get("workbookSettings"));
    settings->set(*txn, "culture", crdt::Any("de-DE"));
    crdt::MapRef styles = first.engine->storage.workbook.set_map(*txn, "custom_cell_styles");
    styles.set(*txn, "s1", crdt::Any(R"({"id":"s1","name":"Good","format":{}})"));
    first.engine->storage.workbook.set_map(*txn, "theme", crdt::PrelimMap{{{"data", crdt::Input(crdt::Any(
        R"({"colors":[{"name":"accent1","color":"#112233"}]})"))}}});
    txn->commit();
  }
  auto built = storage::build_from_state(doc.encode_full_state());
  ASSERT_TRUE(built.has_value()) << built.error().text();
  EXPECT_EQ(built->engine->locale.tag, "de-DE");
  ASSERT_TRUE(built->engine->custom_cell_styles.contains("s1"));
  EXPECT_EQ(built->engine->custom_cell_styles.at("s1").name, "Good");
  EXPECT_EQ(built->engine->theme_colors.at("accent1"), "#112233");
}

TEST(DefinedNames, PlainTextNamesOfAPeerAreMovedToIdentityFormWithoutAnUndoStep) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  const std::string sheet = "00000000000000000000000000000001";
  const std::string r0 = "000000000000000000000000000000a0", c0 = "000000000000000000000000000000b0",
                    c1 = "000000000000000000000000000000b1";
  const std::string x = "000000000000000000000000000000c0", y = "000000000000000000000000000000c1";
  peer.new_doc("p", 78);
  const std::string sheet_map = R"({"$map":[["meta",{"$map":[["name","Peer Sheet"]]}],)"
                                R"(["rowOrder",{"$array":[")" + r0 + R"("]}],)"
                                R"(["colOrder",{"$array":[")" + c0 + R"(",")" + c1 + R"("]}],)"
                                R"(["cellGrid",{"$map":[[")" + r0 + ":" + c0 + R"(",")" + x + R"("],[")" + r0 + ":" + c1 + R"(",")" + y + R"("]]}],)"
                                R"(["cellPos",{"$map":[[")" + x + R"(",")" + r0 + ":" + c0 + R"("],[")" + y + R"(",")" + r0 + ":" + c1 + R"("]]}],)"
                                R"(["cells",{"$map":[[")" + x + R"(",{"$map":[["v",5]]}],[")" + y + R"(",{"$map":[["v",0],["f","=Twice+Local"]]}]]}]]})";
  const std::string names = R"({"$map":[["TWICE",{"$map":[["id","n1"],["name","Twice"],["refersTo","='Peer Sheet'!A1*2"]]}],)"
                            R"([")" + std::string("LOCAL:") + sheet + R"(",{"$map":[["id","n2"],["name","Local"],["refersTo","$A$1"],["scope",")" + sheet + R"("]]}]]})";
  peer.edit("p", R"([{"op":"map.set","path":["map","workbook"],"key":"sheetOrder","value":{"$array":[")" + sheet +
                     R"("]}},{"op":"map.set","path":["map","workbook"],"key":"namedRanges","value":)" + names +
                     R"(},{"op":"map.set","path":["map","sheets"],"key":")" + sheet + R"(","value":)" + sheet_map + "}]");
  auto built = storage::build_from_state(peer.state("p"));
  ASSERT_TRUE(built.has_value()) << built.error().text();
  storage::StorageEngine& e = *built->engine;
  EXPECT_EQ(number_at(e, 0, 1), 15.0);
  EXPECT_EQ(e.undo->undo_manager->undo_depth(), 0u);
  // Stored back under the peer's own keys, now by identity.
  auto map = crdt::as_map(e.storage.workbook.get("namedRanges"));
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->keys().size(), 2u);
  auto twice = document::read_defined_name(map->get("TWICE"));
  ASSERT_TRUE(twice.has_value());
  auto identity = document::stored_identity_formula(twice->refers_to);
  ASSERT_TRUE(identity.has_value()) << twice->refers_to;
  EXPECT_EQ(identity->template_text, "{0}*2");
  set_and_recalc(e, CellId{*base::parse_id_hex(x)}, 1);
  EXPECT_EQ(number_at(e, 0, 1), 3.0);
}

}  // namespace

namespace {

// A state whose sheets are partly written: no map (left out), no name (a
// derived one), no order arrays (the default size).
TEST(ConstructionFromState, PartlyWrittenSheetsAreLeftOutNamedOrSizedByDefault) {
  crdt::Doc doc(31);
  const std::string full = "00000000000000000000000000000001", missing = "00000000000000000000000000000002",
                    nameless = "00000000000000000000000000000003";
  {
    auto txn = doc.transact();
    doc.map("workbook").set(*txn, "sheetOrder", crdt::PrelimArray{{crdt::Any(missing), crdt::Any(nameless), crdt::Any(full)}});
    doc.map("sheets").set_map(*txn, full, crdt::PrelimMap{{{"meta", crdt::Input(crdt::PrelimMap{{{"name", crdt::Input(crdt::Any("Only"))}}})}}});
    doc.map("sheets").set_map(*txn, nameless, crdt::PrelimMap{{{"meta", crdt::Input(crdt::PrelimMap{})}}});
    txn->commit();
  }
  auto built = storage::build_from_state(doc.encode_full_state());
  ASSERT_TRUE(built.has_value()) << built.error().text();
  storage::StorageEngine& e = *built->engine;
  EXPECT_EQ(e.grids.size(), 2u);
  ASSERT_NE(e.mirror->sheet(SheetId(0, 3)), nullptr);
  EXPECT_EQ(e.mirror->sheet(SheetId(0, 3))->name, "Sheet1");
  const base::GridIndex* g = e.grid(sheet_id());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::pair(g->row_ids().size(), g->col_ids().size()), std::pair(std::size_t{100}, std::size_t{26}));
  EXPECT_EQ(g->row_ids()[0].v.hi, e.storage.doc->client_id());
}

}  // namespace
