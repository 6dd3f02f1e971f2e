// Snapshot records read from the host's JSON, and the bounds check that runs
// before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/spec.h"
#include "model/refusals.h"
#include "model/snapshot.h"

namespace {

using model::CellData;
using model::DataTableRegionDef;
using model::NamedRangeDef;
using model::PivotTableDef;
using model::SheetSnapshot;
using model::TableDef;
using model::WorkbookSnapshot;

constexpr const char* kId = "0123456789abcdef0123456789abcdef";

using model_test::Bad;
using model_test::expect_refused;

TEST(SheetSnapshotJson, ObjectAndArrayFormsAgree) {
  auto obj = json::read_text<SheetSnapshot>(
      R"({"id":"0123456789abcdef0123456789abcdef","name":"S","rows":100,"cols":26,"cells":[],"hidden":true})");
  auto arr = json::read_text<SheetSnapshot>(R"(["0123456789abcdef0123456789abcdef","S",100,26,[]])");
  ASSERT_TRUE(obj.has_value()) << obj.error().text();
  ASSERT_TRUE(arr.has_value()) << arr.error().text();
  for (const auto* s : {&*obj, &*arr}) {
    EXPECT_EQ(s->id.text(), kId);
    EXPECT_EQ(s->name, "S");
    EXPECT_EQ(s->rows, 100u);
    EXPECT_EQ(s->cols, 26u);
    EXPECT_TRUE(s->cells.empty());
  }
  // A text that is no UUID reads; its consumers refuse it with the parser's message.
  auto nope = json::read_text<SheetSnapshot>(R"({"id":"nope","name":"S","rows":0,"cols":0,"cells":[]})");
  ASSERT_TRUE(nope.has_value());
  EXPECT_EQ(nope->id.text(), "nope");
  EXPECT_EQ(nope->id.get().error(), "invalid character: found `n` at 1");
  // Any UUID form gives the one id.
  auto braced = json::read_text<SheetSnapshot>(R"(["{01234567-89AB-CDEF-0123-456789ABCDEF}","S",0,0,[]])");
  ASSERT_TRUE(braced.has_value());
  EXPECT_EQ(braced->id, obj->id);
}

TEST(SheetSnapshotJson, Refusals) {
  expect_refused<SheetSnapshot>({
      {R"({"id":"a","name":"S","cols":1})", "missing field `rows` at line 1 column 30"},
      {R"({"id":"a","name":"S","name":"S"})", "duplicate field `name` at line 1 column 27"},
      {R"({"id":"a","name":"S","rows":100.0,"cols":1,"cells":[]})",
       "invalid type: floating point `100.0`, expected u32 at line 1 column 33"},
      {R"({"id":"a","name":"S","rows":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 30"},
      {R"({"id":"a","name":"S","rows":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 38"},
      {R"({"id":7})", "invalid type: integer `7`, expected a string at line 1 column 7"},
      {R"(["a","S",1,1])", "invalid length 4, expected struct SheetSnapshot with 5 elements at line 1 column 13"},
      {R"(["a","S",1,1,[],2])", "trailing characters at line 1 column 17"},
      {R"(["a","S",1,1,[],])", "trailing comma at line 1 column 17"},
      {R"("sheet")", "invalid type: string \"sheet\", expected struct SheetSnapshot at line 1 column 7"},
      {R"({"id":"a","name":"S","rows":1,"cols":1,"cells":null})",
       "invalid type: null, expected a sequence at line 1 column 51"},
  });
}

TEST(CellDataJson, FormsAndOptionalMembers) {
  auto four = json::read_text<CellData>(R"(["0123456789abcdef0123456789abcdef",0,0,null])");
  ASSERT_TRUE(four.has_value()) << four.error().text();
  EXPECT_TRUE(four->value.is_null());
  EXPECT_FALSE(four->formula || four->identity_formula || four->array_ref);

  auto full = json::read_text<CellData>(R"J({"cellId":"c","row":2,"col":3,"value":[[1],[2,3]],"formula":"=SUM(A1)",
      "identityFormula":{"template":"SUM[{0}]","refs":[{"Cell":{"id":"0123456789ABCDEF0123456789ABCDEF",
      "row_absolute":true,"col_absolute":false}}],"is_dynamic_array":false,"is_volatile":false},"arrayRef":null})J");
  ASSERT_TRUE(full.has_value()) << full.error().text();
  EXPECT_EQ(full->value.as_array().rows(), 2u);
  EXPECT_EQ(full->formula, "=SUM(A1)");
  ASSERT_TRUE(full->identity_formula.has_value());
  ASSERT_EQ(full->identity_formula->refs.size(), 1u);
  const auto& ref = std::get<formula::IdentityCellRef>(full->identity_formula->refs[0]);
  EXPECT_EQ(ref.id, base::CellId(*base::parse_uuid(kId)));
  EXPECT_TRUE(ref.row_absolute);
  EXPECT_FALSE(full->array_ref.has_value());

  auto nulls = json::read_text<CellData>(R"({"cellId":"c","row":0,"col":0,"value":"","formula":null,"identityFormula":null})");
  ASSERT_TRUE(nulls.has_value());
  EXPECT_FALSE(nulls->formula || nulls->identity_formula);
  EXPECT_EQ(nulls->value.text_view(), "");

  expect_refused<CellData>({
      {R"({"value":1,"col":0})", "missing field `cellId` at line 1 column 19"},
      {R"({"cellId":"c","row":0,"col":0})", "missing field `value` at line 1 column 30"},
      {R"(["c",0,0])", "invalid length 3, expected struct CellData with 7 elements at line 1 column 9"},
      {R"({"cellId":"c","formula":"=1","formula":"=2"})", "duplicate field `formula` at line 1 column 38"},
      {R"(5)", "invalid type: integer `5`, expected struct CellData at line 1 column 1"},
      {R"({"cellId":"c","row":0,"col":0,"value":1,"identityFormula":{"template":"{0}","refs":[{"Cell":
{"id":"0123","row_absolute":true,"col_absolute":true}}],"is_dynamic_array":false,"is_volatile":false}})",
       "invalid length: expected length 32 for simple format, found 4 at line 2 column 12"},
  });
}

TEST(TableAndRegionJson, ReadAndRefuse) {
  auto t = json::read_text<TableDef>(R"({"name":"T","sheet":"01234567-89AB-CDEF-0123-456789ABCDEF","start_row":0,
      "start_col":0,"end_row":3,"end_col":1,"columns":["a","b"],"has_headers":true,"has_totals":false})");
  ASSERT_TRUE(t.has_value()) << t.error().text();
  EXPECT_EQ(t->sheet, base::SheetId(*base::parse_uuid(kId)));
  EXPECT_EQ(t->columns.size(), 2u);

  auto region = json::read_text<DataTableRegionDef>(R"({"sheet":"S","startRow":1,"startCol":1,"endRow":5,"endCol":5})");
  ASSERT_TRUE(region.has_value());
  EXPECT_FALSE(region->row_input_ref || region->col_input_ref);
  auto region7 = json::read_text<DataTableRegionDef>(R"(["S",1,1,5,5,null,"B1"])");
  ASSERT_TRUE(region7.has_value());
  EXPECT_EQ(region7->col_input_ref, "B1");

  expect_refused<TableDef>({
      {R"({"name":"T","sheet":"not-a-uuid"})", "invalid group count: expected 5, found 3 at line 1 column 32"},
      {R"(["T","0123456789abcdef0123456789abcdef",0,0,0,0,[],true])",
       "invalid length 8, expected struct TableDef with 9 elements at line 1 column 56"},
  });
  expect_refused<DataTableRegionDef>({
      {R"(["S",1,1,5,5,null])",
       "invalid length 6, expected struct DataTableRegionDef with 7 elements at line 1 column 18"},
  });
}

TEST(NamedRangeDefJson, ScopesAndFormula) {
  const std::string formula = R"("refers_to":{"template":"{0}","refs":[{"ColRange":{"start_col_id":"0123456789abcdef0123456789abcdef",
      "end_col_id":"0123456789abcdef0123456789abcdef","start_absolute":false,"end_absolute":true}}],
      "is_dynamic_array":false,"is_volatile":true})";
  auto wb = json::read_text<NamedRangeDef>(R"({"name":"N","scope":"Workbook",)" + formula + "}");
  ASSERT_TRUE(wb.has_value()) << wb.error().text();
  EXPECT_TRUE(std::holds_alternative<model::WorkbookScope>(wb->scope));
  EXPECT_FALSE(wb->raw_expression.has_value());
  EXPECT_TRUE(wb->refers_to.is_volatile);
  EXPECT_TRUE(std::holds_alternative<formula::IdentityColRangeRef>(wb->refers_to.refs.at(0)));

  auto sheet = json::read_text<NamedRangeDef>(
      R"({"name":"N","scope":{"Sheet":"0123456789abcdef0123456789abcdef"},"raw_expression":"=A1",)" + formula + "}");
  ASSERT_TRUE(sheet.has_value()) << sheet.error().text();
  EXPECT_EQ(std::get<base::SheetId>(sheet->scope), base::SheetId(*base::parse_uuid(kId)));
  EXPECT_EQ(sheet->raw_expression, "=A1");
  auto wb_object = json::read_text<NamedRangeDef>(R"({"name":"N","scope":{"Workbook":null},)" + formula + "}");
  ASSERT_TRUE(wb_object.has_value()) << wb_object.error().text();

  for (const char* scope : {R"("Sheet")", R"("Book")", R"({"sheet":"x"})"}) {
    auto r = json::read_text<NamedRangeDef>(std::string(R"({"name":"N","scope":)") + scope + "," + formula + "}");
    ASSERT_FALSE(r.has_value()) << scope;
    if (std::string(scope) != R"("Sheet")")
      EXPECT_NE(r.error().message.find("expected `Sheet` or `Workbook`"), std::string::npos) << r.error().message;
  }
  auto unknown_ref = json::read_text<formula::IdentityFormula>(
      R"({"template":"","refs":[{"Cells":{}}],"is_dynamic_array":false,"is_volatile":false})");
  ASSERT_FALSE(unknown_ref.has_value());
  EXPECT_EQ(unknown_ref.error().message,
            "unknown variant `Cells`, expected one of `Cell`, `Range`, `FullRow`, `RowRange`, `FullCol`, `ColRange`");
  auto bare = json::read_text<formula::IdentityFormula>(R"({"template":"","refs":["Cell"]})");
  ASSERT_FALSE(bare.has_value());
  EXPECT_EQ(bare.error().message, "invalid type: unit variant, expected newtype variant");
  auto short_ref = json::read_text<formula::IdentityFormula>(R"({"template":"","refs":[{"FullRow":["0123456789abcdef0123456789abcdef"]}]})");
  ASSERT_FALSE(short_ref.has_value());
  EXPECT_EQ(short_ref.error().message, "invalid length 1, expected struct IdentityFullRowRef with 2 elements");
  auto short_formula = json::read_text<formula::IdentityFormula>(R"(["",[],false])");
  ASSERT_FALSE(short_formula.has_value());
  EXPECT_EQ(short_formula.error().message, "invalid length 3, expected struct IdentityFormula with 4 elements");
}

TEST(PivotTableDefJson, ReadAndRefuse) {
  const char* full = R"({"name":"P","sheet":"S","startRow":4294967295,"startCol":0,"endRow":9,"endCol":3,
      "firstDataRow":2,"firstDataCol":1,"dataFieldNames":["Sum"],"cacheFieldNames":["a","b"],
      "rowFieldIndices":[],"colFieldIndices":[1],"unknown":{"x":[]}})";
  auto p = json::read_text<PivotTableDef>(full);
  ASSERT_TRUE(p.has_value()) << p.error().text();
  EXPECT_EQ(p->start_row, 4294967295u);
  EXPECT_FALSE(p->data_on_rows);
  EXPECT_TRUE(p->row_field_indices.empty());
  auto twelve = json::read_text<PivotTableDef>(R"(["P","S",0,0,1,1,0,0,[],[],[],[]])");
  ASSERT_TRUE(twelve.has_value());
  EXPECT_FALSE(twelve->data_on_rows);
  auto rows = json::read_text<PivotTableDef>(R"(["P","S",0,0,1,1,0,0,[],[],[],[],true])");
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->data_on_rows);

  expect_refused<PivotTableDef>({
      {R"(["P","S",0,0,1,1,0,0,[],[],[]])",
       "invalid length 11, expected struct PivotTableDef with 13 elements at line 1 column 30"},
      {R"({"name":"P","sheet":"S","startRow":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 45"},
      {R"({"name":"P","sheet":"S","startRow":2.0})",
       "invalid type: floating point `2.0`, expected u32 at line 1 column 38"},
      {R"({"name":"P","sheet":"S","startRow":0,"startCol":0,"endRow":0,"endCol":0,"firstDataRow":0,
"firstDataCol":0,"dataFieldNames":[],"cacheFieldNames":[],"colFieldIndices":[]})",
       "missing field `rowFieldIndices` at line 2 column 79"},
      {R"({"name":"P","dataFieldNames":null})", "invalid type: null, expected a sequence at line 1 column 33"},
  });
}

TEST(WorkbookSnapshotJson, ListsDefaultsAndSettings) {
  auto minimal = json::read_text<WorkbookSnapshot>(R"({"sheets":[]})");
  ASSERT_TRUE(minimal.has_value());
  EXPECT_TRUE(minimal->tables.empty() && minimal->pivot_tables.empty() && minimal->named_ranges.empty());
  EXPECT_EQ(minimal->max_iterations, 100u);
  EXPECT_EQ(minimal->max_change, 0.001);
  EXPECT_FALSE(minimal->calculation_settings.has_value());

  auto full = json::read_text<WorkbookSnapshot>(R"({"pivotTables":[],"maxChange":1,"iterativeCalc":true,
      "calculationSettings":{"calcMode":"manual","fullPrecision":false},
      "sheets":[{"id":"0123456789abcdef0123456789abcdef","name":"S","rows":2,"cols":2,
                 "cells":[["0123456789abcdef0123456789abcde0",1,1,{"type":"error","value":"Na"}]]}]})");
  ASSERT_TRUE(full.has_value()) << full.error().text();
  EXPECT_TRUE(full->iterative_calc);
  EXPECT_EQ(full->max_change, 1.0);
  ASSERT_TRUE(full->calculation_settings.has_value());
  EXPECT_EQ(full->calculation_settings->calc_mode, model::CalcMode::Manual);
  EXPECT_FALSE(full->calculation_settings->full_precision);
  EXPECT_EQ(full->calculation_settings->max_iterations, 100u);
  EXPECT_EQ(full->sheets.at(0).cells.at(0).value.error_kind(), values::CellErrorKind::Na);

  auto nulled = json::read_text<WorkbookSnapshot>(R"({"sheets":[],"calculationSettings":null})");
  ASSERT_TRUE(nulled.has_value());
  EXPECT_FALSE(nulled->calculation_settings.has_value());

  expect_refused<WorkbookSnapshot>({
      {"[]", "invalid length 0, expected struct WorkbookSnapshot with 9 elements at line 1 column 2"},
      {R"({"tables":[]})", "missing field `sheets` at line 1 column 13"},
      {R"({"sheets":[],"tables":null})", "invalid type: null, expected a sequence at line 1 column 26"},
      {R"({"sheets":[],"pivotTables":null})", "invalid type: null, expected a sequence at line 1 column 31"},
      {R"({"sheets":[],"maxIterations":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 32"},
      {R"({"sheets":[],"iterativeCalc":null})", "invalid type: null, expected a boolean at line 1 column 33"},
      {R"({"sheets":[],"calculationSettings":{"calcMode":"Auto"}})",
       "unknown variant `Auto`, expected one of `auto`, `autoNoTable`, `manual` at line 1 column 53"},
      {R"({"sheets":[]} x)", "trailing characters at line 1 column 15"},
  });
  // The host's message adds the provided fields after a missing field.
  auto host = json::read_argument_as<WorkbookSnapshot>(R"({"tables":[],"x":1})");
  ASSERT_FALSE(host.has_value());
  EXPECT_EQ(host.error(), "missing field `sheets` at line 1 column 19. Provided fields: [tables, x]");
}

// ---- The check before writing ---------------------------------------------

std::string cell(int n, int row, int col) {
  char id[40];
  std::snprintf(id, sizeof id, "00000000000000000000000000%06x", n);
  return "[\"" + std::string(id) + "\"," + std::to_string(row) + "," + std::to_string(col) + ",null]";
}

std::string sheet(int n, const std::string& rows_cols, const std::string& cells) {
  char id[40];
  std::snprintf(id, sizeof id, "aaaaaaaaaaaaaaaaaaaaaaaaaa%06x", n);
  return "[\"" + std::string(id) + "\",\"S" + std::to_string(n) + "\"," + rows_cols + ",[" + cells + "]]";
}

TEST(SnapshotCheck, BoundsAndDuplicates) {
  struct Case {
    const char* what;
    std::string sheets;
    const char* error;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {"largest grid", sheet(1, "1048576,16384", cell(1, 1048575, 16383)), nullptr},
      {"empty grid", sheet(1, "0,0", ""), nullptr},
      {"too many rows", sheet(1, "1048577,1", ""),
       "Invalid input: sheet 'S1' has 1048577 rows and 1 columns; at most 1048576 rows and 16384 columns are allowed"},
      {"too many columns", sheet(1, "1,16385", ""),
       "Invalid input: sheet 'S1' has 1 rows and 16385 columns; at most 1048576 rows and 16384 columns are allowed"},
      {"cell below the rows", sheet(1, "2,2", cell(1, 2, 0)),
       "Invalid input: cell 00000000000000000000000000000001 at row 2, column 0 lies outside sheet 'S1' of 2 rows and 2 "
       "columns"},
      {"cell right of the columns", sheet(1, "2,2", cell(1, 0, 2)), "outside"},
      {"two cells at one place", sheet(1, "2,2", cell(1, 1, 1) + "," + cell(2, 1, 1)),
       "Invalid input: two cells at row 1, column 1 of sheet 'S1'"},
      {"one cell id twice", sheet(1, "2,2", cell(1, 0, 0) + "," + cell(1, 0, 1)),
       "Invalid input: duplicate cell id 00000000000000000000000000000001"},
      {"one cell id on two sheets", sheet(1, "2,2", cell(1, 0, 0)) + "," + sheet(2, "2,2", cell(1, 0, 0)),
       "duplicate cell id"},
      {"one sheet id twice", sheet(1, "2,2", "") + "," + sheet(1, "2,2", ""),
       "Invalid input: duplicate sheet id aaaaaaaaaaaaaaaaaaaaaaaaaa000001"},
      {"one sheet id in two forms",
       sheet(1, "1,1", "") + R"(,["{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAA000001}","T",1,1,[]])", "duplicate sheet id"},
      {"cell id that is no UUID", sheet(1, "2,2", R"(["xyz",0,0,null])"),
       "UUID parse error: invalid character: found `x` at 1"},
  };
  for (const auto& c : cases) {
    auto snap = json::read_text<WorkbookSnapshot>("{\"sheets\":[" + c.sheets + "]}");
    ASSERT_TRUE(snap.has_value()) << c.what << ": " << snap.error().text();
    auto r = model::check_snapshot(*snap);
    if (c.error == nullptr) {
      EXPECT_TRUE(r.has_value()) << c.what << ": " << r.error().text();
      continue;
    }
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_NE(r.error().text().find(c.error), std::string::npos) << c.what << ": " << r.error().text();
  }
}

TEST(SnapshotCheck, TablePivotAndRegionPositions) {
  const std::string base = R"({"sheets":[],)";
  const std::vector<std::pair<std::string, const char*>> cases = {
      {R"("tables":[["T","0123456789abcdef0123456789abcdef",0,0,1048576,0,[],true,false]])",
       "Invalid input: table 'T': row 1048576 is outside the sheet's 1048576 rows"},
      {R"("pivotTables":[["P","S",0,0,1,1,0,16384,[],[],[],[]]])",
       "Invalid input: pivot table 'P': column 16384 is outside the sheet's 16384 columns"},
      {R"("dataTableRegions":[["S",4294967295,0,0,0,null,null]])", "row 4294967295 is outside"},
  };
  for (const auto& [members, error] : cases) {
    auto snap = json::read_text<WorkbookSnapshot>(base + members + "}");
    ASSERT_TRUE(snap.has_value()) << members << ": " << snap.error().text();
    auto r = model::check_snapshot(*snap);
    ASSERT_FALSE(r.has_value()) << members;
    EXPECT_NE(r.error().text().find(error), std::string::npos) << r.error().text();
    EXPECT_EQ(r.error().kind, values::ComputeError::Kind::InvalidInput);
  }
  auto one = json::read_text<SheetSnapshot>(sheet(1, "3,3", cell(1, 0, 0) + "," + cell(2, 0, 0)));
  ASSERT_TRUE(one.has_value());
  EXPECT_FALSE(model::check_sheet_snapshot(*one).has_value());
}

}  // namespace
