// The snapshot writer, cell entries and typed reads, on documents built
// here and read or written by the npm yjs peer.
#include <gtest/gtest.h>

#include <cmath>

#include "crdt/peer.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_records_doc.h"
#include "document/workbook_document.h"
#include "json/spec.h"

namespace {

using document::WorkbookStorage;
using values::CellErrorKind;
using values::CellValue;

constexpr const char* kSheetA = "00000000-0000-0000-0000-00000000000A";
constexpr const char* kSheetB = "00000000-0000-0000-0000-00000000000b";

std::string hex(std::uint64_t lo, std::uint64_t hi = 0) {
  auto b = base::encode_id_hex(base::Id128{hi, lo});
  return std::string(b.data(), b.size());
}

model::CellData cell(std::uint64_t id, std::uint32_t row, std::uint32_t col, CellValue v) {
  model::CellData c;
  c.cell_id = model::IdText(hex(id, 7));
  c.row = row;
  c.col = col;
  c.value = std::move(v);
  return c;
}

model::SheetSnapshot sheet(const char* id, std::uint32_t rows, std::uint32_t cols, std::vector<model::CellData> cells = {}) {
  model::SheetSnapshot s;
  s.id = model::IdText(id);
  s.name = id;
  s.rows = rows;
  s.cols = cols;
  s.cells = std::move(cells);
  return s;
}

model::WorkbookSnapshot snap_of(std::vector<model::SheetSnapshot> sheets) {
  model::WorkbookSnapshot s;
  s.sheets = std::move(sheets);
  return s;
}

WorkbookStorage fresh() { return document::init_workbook_document(std::make_unique<crdt::Doc>(11)); }

std::vector<std::string> order(const WorkbookStorage& s, const std::string& sheet_hex, bool rows) {
  auto map = document::get_sheet_map(s.sheets, sheet_hex);
  auto arr = rows ? document::get_row_order_array(*map) : document::get_col_order_array(*map);
  return document::read_string_array(*arr);
}

TEST(SnapshotWriter, CountersRunAcrossSheetsAndIdsAreLowerHex) {
  auto s = fresh();
  model::WorkbookSnapshot snap;
  snap.sheets = {sheet(kSheetA, 2, 3), sheet(kSheetB, 2, 3)};
  auto written = document::write_snapshot(s, snap);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->final_counter, 11u);
  EXPECT_EQ(order(s, hex(10), true), (std::vector{hex(1), hex(2)}));
  EXPECT_EQ(order(s, hex(10), false), (std::vector{hex(3), hex(4), hex(5)}));
  EXPECT_EQ(order(s, hex(11), true), (std::vector{hex(6), hex(7)}));
  EXPECT_EQ(order(s, hex(11), false), (std::vector{hex(8), hex(9), hex(10)}));
  auto sheet_order = document::sheet_order_array(s.workbook);
  EXPECT_EQ(document::read_string_array(*sheet_order), (std::vector{hex(10), hex(11)}));
  auto sheet_map = document::get_sheet_map(s.sheets, hex(10));
  for (auto k : document::key::kSnapshotFeatureMaps) EXPECT_TRUE(crdt::as_map(sheet_map->get(k))) << k;
}

TEST(SnapshotWriter, CellsOutsideTheGridDuplicatesAndBadIdsAreRefused) {
  struct Case {
    const char* what;
    model::WorkbookSnapshot snap;
  };
  std::vector<Case> cases;
  cases.push_back({"outside", snap_of({sheet(kSheetA, 5, 2, {cell(1, 5, 0, CellValue::number(1))})})});
  cases.push_back({"zero size", snap_of({sheet(kSheetA, 0, 0, {cell(1, 0, 0, CellValue::number(1))})})});
  cases.push_back({"duplicate cell", snap_of({sheet(kSheetA, 5, 5, {cell(1, 0, 0, CellValue::null())}),
                                                  sheet(kSheetB, 5, 5, {cell(1, 1, 1, CellValue::null())})})});
  cases.push_back({"one position", snap_of({sheet(kSheetA, 5, 5, {cell(1, 0, 0, CellValue::null()),
                                                                      cell(2, 0, 0, CellValue::null())})})});
  cases.push_back({"duplicate sheet", snap_of({sheet(kSheetA, 1, 1), sheet(kSheetA, 1, 1)})});
  cases.push_back({"bad id", snap_of({sheet("not-a-uuid", 1, 1)})});
  for (auto& c : cases) {
    auto s = fresh();
    const std::string before = s.doc->encode_full_state();
    auto written = document::write_snapshot(s, c.snap);
    EXPECT_FALSE(written.has_value()) << c.what;
    EXPECT_EQ(s.doc->encode_full_state(), before) << c.what;
  }
}

TEST(SnapshotWriter, IdentityFormulaMembersAndReadBack) {
  auto s = fresh();
  auto c = cell(1, 1, 1, CellValue::number(3));
  c.formula = base::SharedStr("SUM(A1)");
  formula::IdentityFormula f{.template_text = "SUM({0})",
                             .refs = {formula::IdentityCellRef{base::CellId(7, 1), true, false}},
                             .is_dynamic_array = false,
                             .is_volatile = true};
  c.identity_formula = f;
  auto snap = snap_of({sheet(kSheetA, 3, 3, {c})});
  ASSERT_TRUE(document::write_snapshot(s, snap).has_value());
  auto cells = document::get_sheet_cells_map(s.sheets, hex(10));
  auto entry = crdt::as_map(cells->get(hex(1, 7)));
  EXPECT_TRUE(entry->contains(document::key::kFormulaVolatile));
  EXPECT_FALSE(entry->contains(document::key::kFormulaDynamicArray));
  auto stored = document::read_cell_snapshot(s, base::SheetId(0, 10), base::CellId(7, 1));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->formula, "=SUM(A1)");
  EXPECT_EQ(stored->identity, f);
  EXPECT_EQ(stored->value.as_number(), 3.0);
  auto grid = document::get_sheet_submap(s.sheets, hex(10), document::key::kCellGrid);
  EXPECT_EQ(document::grid_cell_id_text(*grid, hex(2), hex(5)), hex(1, 7));

  // Rewriting the entry drops every identity member.
  auto txn = s.doc->transact(crdt::Origin("user"));
  document::write_cell_entry(*txn, *cells, hex(1, 7), CellValue::text("=x"), std::nullopt);
  txn->commit();
  stored = document::read_cell_snapshot(s, base::SheetId(0, 10), base::CellId(7, 1));
  EXPECT_FALSE(stored->identity.has_value());
  EXPECT_FALSE(stored->formula.has_value());
  EXPECT_EQ(stored->value.text_view(), "=x");  // text stays text
}

TEST(SnapshotWriter, ExtrasAreKeptInTheDocument) {
  auto s = fresh();
  auto snap = snap_of({sheet(kSheetA, 3, 3, {cell(1, 1, 2, CellValue::number(4))})});
  snap.tables.push_back(model::TableDef{.name = "T1", .sheet = base::SheetId(0, 10), .end_row = 2, .end_col = 1,
                                        .columns = {"a", "b"}, .has_headers = true});
  model::NamedRangeDef name;
  name.name = "Rate";
  name.scope = model::WorkbookScope{};
  name.refers_to.template_text = "0.5";
  snap.named_ranges.push_back(name);
  // Kept by identity, shown through the grid on read (its sheet is named
  // after its id in this fixture).
  model::NamedRangeDef by_cell;
  by_cell.name = "Twice";
  by_cell.scope = base::SheetId(0, 10);
  by_cell.refers_to.template_text = "={0}*2+{1}";
  by_cell.refers_to.refs = {formula::IdentityCellRef{base::CellId(7, 1), true, false},
                            formula::IdentityCellRef{base::CellId(7, 99), false, false}};
  snap.named_ranges.push_back(by_cell);
  model::NamedRangeDef typed;
  typed.name = "Typed";
  typed.scope = model::WorkbookScope{};
  typed.refers_to = by_cell.refers_to;
  typed.raw_expression = "=SUM(1,2)";
  snap.named_ranges.push_back(typed);
  model::DataTableRegionDef region;
  region.sheet = "S";
  region.end_row = 3;
  region.row_input_ref = "A1";
  snap.data_table_regions.push_back(region);
  snap.iterative_calc = true;
  snap.max_iterations = 7;
  snap.calculation_settings = model::CalculationSettings{.max_iterations = 9};
  ASSERT_TRUE(document::write_snapshot(s, snap).has_value());
  // A peer rebuilding from the encoded state reads the same.
  WorkbookStorage other;
  other.doc = std::make_unique<crdt::Doc>(12);
  other.workbook = other.doc->map(document::key::kWorkbook);
  other.sheets = other.doc->map(document::key::kSheets);
  ASSERT_TRUE(other.doc->apply_update(s.doc->encode_full_state()).has_value());
  auto back = document::read_snapshot_extras(other);
  EXPECT_EQ(json::to_json(back.tables), json::to_json(snap.tables));
  // Listed order; a definition as A1 text without "=", "#REF!" where an
  // identity has no place; the expression as written wins over its refs.
  ASSERT_EQ(back.named_ranges.size(), 3u);
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& n : back.named_ranges) {
    names.emplace_back(n.name, n.raw_expression.value_or("<none>"));
    EXPECT_TRUE(n.refers_to.refs.empty() && n.refers_to.template_text.empty());
  }
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Rate", "0.5"}, {"Twice", "'00000000-0000-0000-0000-00000000000A'!C$2*2+#REF!"}, {"Typed", "SUM(1,2)"}};
  EXPECT_EQ(names, want);
  EXPECT_TRUE(std::holds_alternative<model::WorkbookScope>(back.named_ranges[0].scope));
  EXPECT_EQ(std::get<base::SheetId>(back.named_ranges[1].scope), base::SheetId(0, 10));
  // The stored records: identity JSON, or the expression without "=".
  auto stored = document::read_defined_names(other.workbook);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].refers_to, R"({"template":"0.5","refs":[],"is_dynamic_array":false,"is_volatile":false})");
  EXPECT_EQ(stored[1].scope, hex(10));
  EXPECT_EQ(stored[1].refers_to, R"({"template":"{0}*2+{1}","refs":[{"Cell":{"id":")" + hex(1, 7) +
                                     R"(","row_absolute":true,"col_absolute":false}},{"Cell":{"id":")" + hex(99, 7) +
                                     R"(","row_absolute":false,"col_absolute":false}}],"is_dynamic_array":false,"is_volatile":false})");
  EXPECT_EQ(stored[2].refers_to, "SUM(1,2)");
  EXPECT_NE(stored[0].id, stored[1].id);
  EXPECT_EQ(json::to_json(back.data_table_regions), json::to_json(snap.data_table_regions));
  EXPECT_TRUE(back.iterative_calc);
  EXPECT_EQ(back.max_iterations, 7u);
  // The stored record keeps its other fields and takes the iteration
  // settings the engine follows.
  ASSERT_TRUE(back.calculation_settings.has_value());
  EXPECT_EQ(back.calculation_settings->max_iterations, 7u);
  EXPECT_TRUE(back.calculation_settings->enable_iterative_calculation);
}

TEST(CellEntries, ValuesRoundTripThroughV) {
  struct Case {
    CellValue in;
    crdt::Any stored;
    CellValue back;
  };
  const double nan = std::nan("");
  std::vector<Case> cases = {
      {CellValue::number(-0.0), crdt::Any(-0.0), CellValue::number(0.0)},
      {CellValue::number(nan), crdt::Any(nan), CellValue::error(CellErrorKind::Num)},
      {CellValue::number(INFINITY), crdt::Any(INFINITY), CellValue::error(CellErrorKind::Num)},
      {CellValue::error(CellErrorKind::Circ, "loop"), crdt::Any("#REF!"), CellValue::error(CellErrorKind::Ref)},
      {CellValue::text("#N/A"), crdt::Any("#N/A"), CellValue::error(CellErrorKind::Na)},
      {CellValue::text("=1+1"), crdt::Any("=1+1"), CellValue::text("=1+1")},
      {CellValue::array_from_rows({{CellValue::number(1), CellValue::number(2)}}), crdt::Any("{1,2}"), CellValue::text("{1,2}")},
      {CellValue::null(), crdt::Any(nullptr), CellValue::null()},
      {CellValue::boolean(true), crdt::Any(true), CellValue::boolean(true)},
  };
  for (auto& c : cases) {
    const crdt::Any stored = document::cell_value_to_doc_any(c.in);
    EXPECT_EQ(stored, c.stored) << crdt::to_canonical_json(c.stored);
    const CellValue back = document::doc_any_to_cell_value(stored);
    EXPECT_EQ(back.display_text(), c.back.display_text());
    EXPECT_EQ(back.is_error(), c.back.is_error());
    if (c.in.is_number() && c.in.as_number() == 0) {
      EXPECT_FALSE(std::signbit(back.as_number()));
    }
  }
  EXPECT_TRUE(document::doc_any_to_cell_value(crdt::Any(crdt::BigInt{5})).is_null());
  EXPECT_TRUE(document::doc_any_to_cell_value(crdt::Any(crdt::AnyList{crdt::Any(1)})).is_null());
  EXPECT_TRUE(document::doc_any_to_cell_value(crdt::Any("#n/a")).is_error());
  EXPECT_EQ(document::build_cell_entry(CellValue::null(), std::nullopt).entries.size(), 1u);
  EXPECT_EQ(document::build_cell_entry(CellValue::null(), "").entries.size(), 2u);
}

TEST(Reads, GridKeysAndArrays) {
  using P = std::pair<std::string, std::string>;
  EXPECT_FALSE(document::split_grid_key("abc"));
  EXPECT_FALSE(document::split_grid_key(":abc"));
  EXPECT_FALSE(document::split_grid_key("abc:"));
  EXPECT_EQ(document::split_grid_key("a:b:c"), (P{"a", "b:c"}));
  EXPECT_EQ(document::find_id_text_index({"x", "y", "y"}, "y"), 1u);
  EXPECT_FALSE(document::find_id_text_index({"x"}, "z"));
}

// An order read as runs places each identity text where the plain texts
// do, first match, with repeats, gaps and stray texts.
TEST(Reads, OrderIndexOfRunsMatchesTheTexts) {
  crdt::Doc doc(1);
  auto order = doc.array("rowOrder");
  {
    auto txn = doc.transact();
    order.push_back(*txn, {crdt::Input(crdt::IdTextRun{base::Id128{0, 10}, 1000})});
    order.push_back(*txn, {crdt::Any(hex(500)), crdt::Any("not an id"), crdt::Any(7)});
    order.push_back(*txn, {crdt::Input(crdt::IdTextRun{base::Id128{0, 900}, 300})});  // overlaps the first
    order.push_back(*txn, {crdt::Input(crdt::IdTextRun{base::Id128{0, 5000}, 50})});
    order.push_back(*txn, {crdt::Any(std::string(32, 'A'))});
  }
  std::vector<std::string> texts = document::read_id_order(order);
  const document::IdTextIndex by_text = document::index_id_texts(texts);
  const document::IdTextIndex by_run = document::index_id_order(order);
  for (const std::string& t : {hex(10), hex(500), hex(999), hex(1009), hex(1010), hex(1199), hex(1200), hex(5000),
                               hex(5049), hex(5050), hex(9), std::string("not an id"), std::string(32, 'A'),
                               std::string(32, 'a')}) {
    EXPECT_EQ(by_run.find(t), by_text.find(t)) << t;
    if (base::parse_id_hex(t))  // only identity texts are indexed
      EXPECT_EQ(by_run.find(t), document::find_id_text_index(texts, t).transform([](std::size_t i) {
        return static_cast<std::uint32_t>(i);
      })) << t;
  }
}

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
    peer_ = std::make_unique<crdt_test::YjsPeer>();
    if (!peer_->error().empty()) GTEST_SKIP() << peer_->error();
  }
  std::unique_ptr<crdt_test::YjsPeer> peer_;
};

TEST_F(PeerTest, PeerSeesTheSchema) {
  auto s = fresh();
  auto snap = snap_of({sheet(kSheetA, 1, 2, {cell(1, 0, 1, CellValue::text("hi")),
                                                                  cell(2, 0, 0, CellValue::number(2))})});
  ASSERT_TRUE(document::write_snapshot(s, snap).has_value());
  peer_->new_doc("p", 99);
  peer_->apply("p", s.doc->encode_full_state());
  const std::string dump = peer_->json("p", R"({"workbook":"map","sheets":"map"})");
  const std::string expected_grid = "\"cellGrid\":{\"$map\":{\"" + hex(1) + ":" + hex(2) + "\":\"" + hex(2, 7) + "\",\"" +
                                    hex(1) + ":" + hex(3) + "\":\"" + hex(1, 7) + "\"}}";
  EXPECT_NE(dump.find(expected_grid), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"rowOrder\":{\"$array\":[\"" + hex(1) + "\"]}"), std::string::npos);
  EXPECT_NE(dump.find("\"" + hex(2, 7) + "\":{\"$map\":{\"v\":2}}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"meta\":{\"$map\":{\"name\":"), std::string::npos);
  EXPECT_NE(dump.find("\"sheetOrder\":{\"$array\":[\"" + hex(10) + "\"]}"), std::string::npos);
  for (auto k : document::key::kSetUpWorkbookMaps) EXPECT_NE(dump.find("\"" + std::string(k) + "\":{\"$map\""), std::string::npos) << k;
}

TEST_F(PeerTest, CellsWrittenByThePeerReadBack) {
  auto s = fresh();
  auto snap = snap_of({sheet(kSheetA, 2, 2)});
  ASSERT_TRUE(document::write_snapshot(s, snap).has_value());
  peer_->new_doc("p", 99);
  peer_->apply("p", s.doc->encode_full_state());
  const std::string cells = R"(["map","sheets",")" + hex(10) + R"(","cells"])";
  auto set = [&](std::uint64_t id, const std::string& entry) {
    return R"({"op":"map.set","path":)" + cells + R"(,"key":")" + hex(id) + R"(","value":{"$map":)" + entry + "}}";
  };
  const std::string update = peer_->edit(
      "p", "[" + set(1, R"([["v",{"$num":"-0"}],["f","A1"]])") + "," + set(2, R"([["v","#div/0!"],["f","=B1"],["ft","x"],["fda",1]])") +
               "," + set(3, R"([["v",{"$big":"5"}],["ft","T"],["fr","[]"],["fda",true]])") + "," +
               set(4, R"([["v",true],["f",""]])") + "]");
  ASSERT_TRUE(s.doc->apply_update(update).has_value());
  auto read = [&](std::uint64_t id) { return document::read_cell_snapshot(s, base::SheetId(0, 10), base::CellId(0, id)); };
  auto c1 = read(1);
  EXPECT_EQ(c1->formula, "=A1");
  EXPECT_EQ(c1->value.as_number(), 0.0);
  EXPECT_FALSE(std::signbit(c1->value.as_number()));
  auto c2 = read(2);
  EXPECT_EQ(c2->formula, "=B1");
  EXPECT_EQ(c2->value.error_kind(), CellErrorKind::Div0);
  EXPECT_FALSE(c2->identity.has_value());  // "ft" without "fr"
  auto c3 = read(3);
  EXPECT_TRUE(c3->value.is_null());
  ASSERT_TRUE(c3->identity.has_value());
  EXPECT_TRUE(c3->identity->is_dynamic_array);
  EXPECT_EQ(read(4)->formula, "=");
  EXPECT_FALSE(read(5).has_value());
  auto cells_map = document::get_sheet_cells_map(s.sheets, hex(10));
  EXPECT_EQ(document::cell_value_text(*cells_map, hex(4)), "TRUE");
  EXPECT_EQ(document::cell_value_text(*cells_map, hex(9)), "");
}

TEST(RecordGridCell, WritesBothHalvesAndRefusesMissingPositions) {
  auto s = fresh();
  auto snap = snap_of({sheet(kSheetA, 2, 2)});
  ASSERT_TRUE(document::write_snapshot(s, snap).has_value());
  auto txn = s.doc->transact(crdt::Origin("user"));
  EXPECT_TRUE(document::record_grid_cell(*txn, s.sheets, base::SheetId(0, 10), 1, 0, base::CellId(0, 77)));
  EXPECT_FALSE(document::record_grid_cell(*txn, s.sheets, base::SheetId(0, 10), 2, 0, base::CellId(0, 78)));
  EXPECT_FALSE(document::record_grid_cell(*txn, s.sheets, base::SheetId(0, 99), 0, 0, base::CellId(0, 79)));
  txn->commit();
  auto grid = document::get_sheet_submap(s.sheets, hex(10), document::key::kCellGrid);
  auto pos = document::get_sheet_submap(s.sheets, hex(10), document::key::kCellPos);
  EXPECT_EQ(document::grid_cell_id_text(*grid, hex(2), hex(3)), hex(77));
  EXPECT_EQ(grid->size(), 1u);
  EXPECT_EQ(pos->size(), 1u);

  // The binder's hook: in the caller's transaction when one is open.
  auto hook = document::grid_document_hook(s);
  hook(base::SheetId(0, 10), 0, 0, base::CellId(0, 80));
  EXPECT_EQ(document::grid_cell_id_text(*grid, hex(1), hex(3)), hex(80));
  std::string update;
  auto sub = s.doc->on_update([&](const std::string& u, const crdt::Origin&) { update = u; });
  {
    auto user = s.doc->transact(crdt::Origin("user"));
    hook(base::SheetId(0, 10), 0, 1, base::CellId(0, 81));
    EXPECT_TRUE(s.doc->in_transaction());
  }
  EXPECT_FALSE(update.empty());
  EXPECT_EQ(pos->size(), 3u);
}

}  // namespace

namespace {

TEST(SnapshotFromDocument, ReadsBackWhatTheWriterWroteAndSkipsUnplacedCells) {
  auto s = fresh();
  auto c = cell(1, 1, 2, CellValue::number(3));
  c.formula = base::SharedStr("=A1+1");
  auto snap = snap_of({sheet(kSheetA, 2, 3, {c, cell(2, 0, 0, CellValue::text("x"))}), sheet(kSheetB, 1, 1)});
  snap.iterative_calc = true;
  ASSERT_TRUE(document::write_snapshot(s, snap).has_value());
  auto back = document::snapshot_from_document(s);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  ASSERT_EQ(back->sheets.size(), 2u);
  const auto& a = back->sheets[0];
  EXPECT_EQ(a.id.text(), hex(10));
  EXPECT_EQ(a.name, kSheetA);
  EXPECT_EQ(std::pair(a.rows, a.cols), std::pair(2u, 3u));
  ASSERT_EQ(a.cells.size(), 2u);  // ordered by cell id
  EXPECT_EQ(a.cells[0].cell_id.text(), hex(1, 7));
  EXPECT_EQ(std::pair(a.cells[0].row, a.cells[0].col), std::pair(1u, 2u));
  EXPECT_EQ(a.cells[0].formula->view(), "=A1+1");
  EXPECT_EQ(a.cells[1].value.display_text(), "x");
  EXPECT_TRUE(back->iterative_calc);

  // A cell whose row is gone from the row order is left out, not misplaced.
  {
    auto txn = s.doc->transact();
    auto rows = document::get_row_order_array(*document::get_sheet_map(s.sheets, hex(10)));
    ASSERT_TRUE(rows->remove(*txn, 1).has_value());
    txn->commit();
  }
  back = document::snapshot_from_document(s);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->sheets[0].cells.size(), 1u);
  EXPECT_EQ(back->sheets[0].cells[0].cell_id.text(), hex(2, 7));

  WorkbookStorage bare;
  bare.doc = std::make_unique<crdt::Doc>(3);
  bare.workbook = bare.doc->map(document::key::kWorkbook);
  bare.sheets = bare.doc->map(document::key::kSheets);
  auto refused = document::snapshot_from_document(bare);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().text().find("sheetOrder array missing"), std::string::npos);
}

}  // namespace

namespace {

// Cells are made ready in blocks on the pool and written in order, in bulk:
// the document is byte for byte the one written a cell at a time through
// ordinary sets, across block edges, off-grid cells, formulas, identity
// forms and several sheets.
TEST(SnapshotWriter, BlocksWriteTheSameDocumentAsOneCellAtATime) {
  auto many = [](const char* id, std::uint32_t n, std::uint64_t first_id) {
    std::vector<model::CellData> cells;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Rows out of order; every ninth cell off the grid.
      const std::uint32_t row = (i * 7919u) % (n + n / 9);
      auto c = cell(first_id + i, row, i % 3, i % 4 == 0 ? CellValue::text("t" + std::to_string(i))
                                             : i % 4 == 1 ? CellValue::error(CellErrorKind::Div0)
                                                          : CellValue::number(i));
      if (i % 5 == 0) c.formula = base::SharedStr("=A" + std::to_string(i % 50 + 1) + "*2");
      if (i % 10 == 0)
        c.identity_formula = formula::IdentityFormula{
            .template_text = "{0}*2", .refs = {formula::IdentityCellRef{base::CellId(7, first_id), false, true}}};
      cells.push_back(std::move(c));
    }
    return sheet(id, n, 3, std::move(cells));
  };
  const std::vector<model::WorkbookSnapshot> table = {
      snap_of({sheet(kSheetA, 2, 2)}),
      snap_of({many(kSheetA, 40, 1)}),
      snap_of({many(kSheetA, 3 * document::kSnapshotCellBlock / 2, 1), many(kSheetB, 700, 1'000'000)}),
      // An empty sheet first; booleans, nulls and a text formula.
      snap_of({sheet(kSheetB, 3, 3),
               sheet(kSheetA, 4, 2,
                     {cell(5, 0, 0, CellValue::boolean(true)), cell(6, 3, 1, CellValue::null()),
                      [] {
                        auto c = cell(7, 1, 1, CellValue::text("a"));
                        c.formula = base::SharedStr("=\"a\"");
                        return c;
                      }()})}),
  };
  for (std::size_t k = 0; k < table.size(); ++k) {
    std::vector<std::string> states;
    for (auto [block, bulk] : {std::pair{std::size_t{1}, false}, std::pair{std::size_t{1}, true},
                               std::pair{std::size_t{7}, true}, std::pair{document::kSnapshotCellBlock, true}}) {
      auto s = fresh();
      auto txn = s.doc->transact();
      ASSERT_TRUE(document::write_snapshot_sheets(*txn, s, table[k].sheets, 1, block, bulk).has_value());
      txn->commit();
      ASSERT_TRUE(s.doc->consistent()) << k;
      states.push_back(s.doc->encode_full_state());
    }
    for (std::size_t i = 1; i < states.size(); ++i) EXPECT_EQ(states[0], states[i]) << k << " " << i;
  }
}

}  // namespace
