// The mirror built from a snapshot: extents, slots, array refs, tables,
// names, failures, and reloading a sheet.
#include <gtest/gtest.h>

#include "mirror/cell_mirror.h"
#include "mirror/consistency.h"
#include "mirror_fixture.h"

namespace {

using namespace mirror_test;
using model::CellData;
using model::SheetSnapshot;
using model::WorkbookSnapshot;

model::IdText id_text(base::Id128 id) { return model::IdText(base::id_hex(id)); }

CellData cell_data(std::uint64_t n, std::uint32_t row, std::uint32_t col, CellValue v = CellValue()) {
  CellData c;
  c.cell_id = id_text(cell(n).v);
  c.row = row;
  c.col = col;
  c.value = std::move(v);
  return c;
}

SheetSnapshot sheet_snap(SheetId id, std::string name, std::vector<CellData> cells, std::uint32_t rows = 100,
                         std::uint32_t cols = 20) {
  SheetSnapshot s;
  s.id = id_text(id.v);
  s.name = std::move(name);
  s.rows = rows;
  s.cols = cols;
  s.cells = std::move(cells);
  return s;
}

TEST(LoadSheet, ExtentsFollowNonEmptyCellsOnly) {
  CellMirror m;
  std::vector<CellData> cells;
  cells.push_back(cell_data(1, 2, 1, num(5)));
  cells.push_back(cell_data(2, 9, 4));  // empty, beyond the value extent
  cells.push_back(cell_data(3, 0, 1));  // empty, inside column 1's vector
  CellData f = cell_data(4, 3, 0);       // a formula holding Null still counts
  f.identity_formula = formula::IdentityFormula{"1", {}, false, false};
  cells.push_back(std::move(f));
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "Data", std::move(cells))));
  const mirror::SheetMirror* sm = m.sheet(kS1);
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(sm->value_rows, 4u);
  EXPECT_EQ(sm->value_cols, 2u);
  EXPECT_EQ(sm->cell_rows, 10u);
  EXPECT_EQ(sm->cell_cols, 5u);
  EXPECT_EQ(number_at(m, kS1, 2, 1), 5.0);
  // Empty cells read as present Nulls, slotted or not.
  ASSERT_NE(m.value_at(kS1, 9, 4), nullptr);
  EXPECT_TRUE(m.value_at(kS1, 9, 4)->is_null());
  ASSERT_NE(m.value_at(kS1, 0, 1), nullptr);
  EXPECT_EQ(m.value_at(kS1, 8, 4), nullptr);
  EXPECT_NE(m.formula_of(cell(4)), nullptr);
  ASSERT_TRUE(m.column_slice(kS1, 0));
  EXPECT_EQ(m.sheet_of(cell(2)), kS1);
  expect_consistent(m);
}

TEST(LoadSheet, AllEmptyAndNoCells) {
  CellMirror m;
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "A", {cell_data(1, 3, 2), cell_data(2, 5, 0)})));
  const mirror::SheetMirror* sm = m.sheet(kS1);
  EXPECT_EQ(sm->value_rows, 0u);
  EXPECT_EQ(sm->value_cols, 0u);
  EXPECT_EQ(sm->cell_rows, 6u);
  EXPECT_EQ(sm->cell_cols, 3u);
  EXPECT_EQ(sm->present_columns, 0u);
  EXPECT_EQ(m.cell_id_at(kS1, 3, 2), cell(1));
  expect_consistent(m);

  ASSERT_TRUE(m.load_sheet(sheet_snap(kS2, "B", {}, 40, 7)));
  EXPECT_EQ(m.sheet(kS2)->cell_rows, 40u);
  EXPECT_EQ(m.sheet(kS2)->cell_cols, 7u);
  EXPECT_EQ(m.sheet(kS2)->value_rows, 0u);
}

TEST(LoadSheet, ArrayRefs) {
  struct Case {
    const char* ref;
    bool single;
    std::optional<mirror::Projection> projection;
  };
  const Case cases[] = {
      {"C3:C3", true, std::nullopt},
      {"C3:E4", false, mirror::Projection{cell(1), kS1, 2, 2, 2, 3}},
      {"E4:C3", false, mirror::Projection{cell(1), kS1, 2, 2, 2, 3}},  // corners put in order
      {"$c$3:$E$4", false, mirror::Projection{cell(1), kS1, 2, 2, 2, 3}},
      {"C3", false, std::nullopt},
      {"C3:E4:F5", false, std::nullopt},
      {"C0:E4", false, std::nullopt},
      {"C3:E1048577", false, std::nullopt},  // past the last row
      {"C3:XFE4", false, std::nullopt},      // past the last column
      {"C3:E-4", false, std::nullopt},
      {"3:E4", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    CellMirror m;
    CellData d = cell_data(1, 2, 2, num(1));
    d.identity_formula = formula::IdentityFormula{"SEQUENCE(2,3)", {}, true, false};
    d.array_ref = base::SharedStr(c.ref);
    ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "S", {std::move(d)})));
    EXPECT_EQ(m.single_cell_arrays().contains(cell(1)), c.single);
    const mirror::Projection* p = m.projections().projection_of(cell(1));
    if (c.projection) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(*p, *c.projection);
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
}

TEST(LoadSheet, BadIdsChangeNothing) {
  CellMirror m;
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "Keep", {cell_data(1, 0, 0, num(1))})));
  SheetSnapshot bad_sheet = sheet_snap(kS1, "X", {});
  bad_sheet.id = model::IdText("not-a-uuid");
  auto r = m.load_sheet(std::move(bad_sheet));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, values::ComputeError::Kind::UuidParse);

  // Unchecked positions off the grid are refused before anything is sized.
  r = m.load_sheet(sheet_snap(kS1, "Keep", {cell_data(7, 1'048'576, 0, num(2))}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, values::ComputeError::Kind::InvalidInput);

  std::vector<CellData> cells{cell_data(7, 0, 0, num(2)), cell_data(8, 1, 0, num(3))};
  cells[1].cell_id = model::IdText("zz");
  r = m.load_sheet(sheet_snap(kS1, "Keep", std::move(cells)));
  ASSERT_FALSE(r);
  EXPECT_EQ(number_at(m, kS1, 0, 0), 1.0);
  EXPECT_FALSE(m.sheet_of(cell(7)));
  expect_consistent(m);
}

TEST(LoadSheet, ReloadReplacesTheSheetWhole) {
  CellMirror m;
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "Old", {cell_data(1, 0, 0, num(1)), cell_data(2, 1, 0, num(2))})));
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "New", {cell_data(1, 0, 0, num(9))})));
  EXPECT_EQ(number_at(m, kS1, 0, 0), 9.0);
  EXPECT_FALSE(m.cell_id_at(kS1, 1, 0));
  EXPECT_FALSE(m.position_of(cell(2)));
  EXPECT_EQ(m.sheet_of(cell(2)), kS1);  // the index keeps it until a rebuild
  EXPECT_EQ(m.sheet_id_by_name("new"), kS1);
  EXPECT_FALSE(m.sheet_id_by_name("old"));
}

// Derived column data of a replaced sheet must not be trusted afterwards.
TEST(LoadSheet, ReloadInvalidatesColumnStamps) {
  CellMirror m;
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "S", {cell_data(1, 0, 0, num(1)), cell_data(2, 0, 3, num(2))})));
  m.bump_column_version(kS1, 0);
  const std::vector<mirror::ColumnStamp> stamps{{kS1, 0, m.column_version(kS1, 0)}, {kS1, 3, 0}, {kS1, 5, 0}};
  m.column_cache_a().insert(mirror::SheetCol{kS1, 0}, std::make_shared<int>(1));
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "S", {cell_data(1, 0, 0, num(9)), cell_data(3, 0, 5, num(4))})));
  for (const auto& s : stamps) EXPECT_FALSE(m.stamps_current(std::span(&s, 1)));
  EXPECT_EQ(m.column_cache_a().find(mirror::SheetCol{kS1, 0}), nullptr);
}

TEST(BuildCellMirror, TablesNamesPivotsAndRegions) {
  WorkbookSnapshot snap;
  snap.sheets.push_back(sheet_snap(kS1, "Sheet1", {cell_data(1, 0, 0, num(4))}));
  model::TableDef t;
  t.name = "Sales";
  t.sheet = kS1;
  t.start_row = 5;
  t.start_col = 3;
  t.end_row = 1;
  t.end_col = 0;
  t.columns = {"A", "B"};
  t.has_headers = true;
  snap.tables.push_back(t);
  model::NamedRangeDef n;
  n.name = "Rate";
  n.scope = model::WorkbookScope{};
  n.raw_expression = "=5";
  snap.named_ranges.push_back(n);
  model::PivotTableDef p;
  p.name = "P";
  snap.pivot_tables.push_back(p);
  snap.data_table_regions.push_back(model::DataTableRegionDef{});
  auto m = mirror::build_cell_mirror(std::move(snap));
  ASSERT_TRUE(m);
  const CellMirror& mm = **m;
  ASSERT_EQ(mm.table_records().size(), 1u);
  const mirror::TableRecord& r = mm.table_records()[0];
  EXPECT_EQ(r.range, (mirror::TableArea{1, 0, 5, 3}));
  ASSERT_EQ(r.columns.size(), 2u);
  EXPECT_EQ(r.columns[0].id, "1");
  EXPECT_EQ(r.columns[1].id, "2");
  EXPECT_EQ(r.columns[1].index, 1u);
  EXPECT_FALSE(r.columns[0].totals_function);
  EXPECT_EQ(r.style, "TableStyleMedium2");
  EXPECT_EQ(r.sheet_id, base::id_hex(kS1));
  EXPECT_TRUE(r.banded_rows);
  EXPECT_TRUE(r.show_filter_buttons);
  EXPECT_FALSE(r.banded_columns);
  EXPECT_NE(mm.find_table_def("SALES"), nullptr);
  EXPECT_EQ(mm.pivot_registrations().size(), 1u);
  EXPECT_EQ(mm.data_table_regions().size(), 1u);
  EXPECT_TRUE(mm.names().node_id_of(mirror::NameScope::workbook(), "RATE"));
  EXPECT_EQ(number_at(mm, kS1, 0, 0), 4.0);
}

TEST(BuildCellMirror, FirstBadSheetEndsTheBuild) {
  WorkbookSnapshot snap;
  snap.sheets.push_back(sheet_snap(kS1, "Sheet1", {}));
  snap.sheets.push_back(sheet_snap(kS2, "Sheet2", {}));
  snap.sheets[1].id = model::IdText("nope");
  auto m = mirror::build_cell_mirror(std::move(snap));
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().kind, values::ComputeError::Kind::UuidParse);
}

// Big enough to take the parallel fill; every read agrees with the cells.
TEST(LoadSheet, BulkFillMatchesTheCells) {
  CellMirror m;
  std::vector<CellData> cells;
  for (std::uint32_t i = 0; i < 30'000; ++i) {
    CellValue v = i % 7 == 0 ? CellValue() : i % 3 == 0 ? CellValue::text("t") : num(i);
    cells.push_back(cell_data(i + 1, i / 10, i % 10, v));
  }
  ASSERT_TRUE(m.load_sheet(sheet_snap(kS1, "Big", std::move(cells), 5000, 10)));
  for (std::uint32_t i = 0; i < 30'000; i += 97) {
    EXPECT_EQ(m.cell_id_at(kS1, i / 10, i % 10), cell(i + 1));
    if (i % 7 != 0 && i % 3 != 0) EXPECT_EQ(number_at(m, kS1, i / 10, i % 10), double(i));
  }
  expect_consistent(m);
}

}  // namespace
