// Structure-change requests and the options records of the search, sign-check
// and outline queries, read from the host's JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/spec.h"
#include "model/refusals.h"
#include "model/search_options.h"
#include "model/structure_change.h"

namespace {

using model::StructureChange;

constexpr const char* kLower = "0123456789abcdef0123456789abcdef";

using model_test::Bad;
using model_test::expect_refused;

TEST(StructureChangeJson, VariantsInBothForms) {
  auto del = json::read_text<StructureChange>(R"({"DeleteCols":{"at":0,"count":1,"deleted_cell_ids":[]}})");
  ASSERT_TRUE(del.has_value()) << del.error().text();
  ASSERT_TRUE(std::holds_alternative<model::DeleteCols>(*del));
  EXPECT_TRUE(std::get<model::DeleteCols>(*del).deleted_cell_ids.empty());

  // Upper- and lower-case digits give one id; repeats and order are kept.
  auto ins = json::read_text<StructureChange>(
      R"( {"InsertRows": [5, 2, ["0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef"]]} )");
  ASSERT_TRUE(ins.has_value()) << ins.error().text();
  const auto& rows = std::get<model::InsertRows>(*ins);
  EXPECT_EQ(rows.at, 5u);
  ASSERT_EQ(rows.new_row_ids.size(), 2u);
  EXPECT_EQ(rows.new_row_ids[0], rows.new_row_ids[1]);
  EXPECT_EQ(rows.new_row_ids[0], base::RowId(*base::parse_uuid(kLower)));

  auto remap = json::read_text<StructureChange>(
      R"({"RemapPositions":{"updates":[["0123456789abcdef0123456789abcdef",3,4]],"note":1}})");
  ASSERT_TRUE(remap.has_value()) << remap.error().text();
  const auto& u = std::get<model::RemapPositions>(*remap).updates.at(0);
  EXPECT_EQ(std::get<1>(u), 3u);
  EXPECT_EQ(std::get<2>(u), 4u);
  EXPECT_TRUE(json::read_text<StructureChange>(R"({"RemapPositions":{"updates":[]}})").has_value());
  EXPECT_TRUE(json::read_text<StructureChange>(R"({"InsertCols":{"at":0,"count":0,"new_col_ids":[]}})").has_value());
}

TEST(StructureChangeJson, Refusals) {
  const std::string five = "expected one of `InsertRows`, `DeleteRows`, `InsertCols`, `DeleteCols`, `RemapPositions`";
  const std::string id31(31, 'a');
  const std::vector<Bad> cases = {
      {R"("InsertRows")", "invalid type: unit variant, expected struct variant at line 1 column 12"},
      {R"("Foo")", nullptr},
      {R"({"insertRows":{}})", nullptr},
      {R"({"DeleteCols":{"at":0,"count":1,"deleted_cell_ids":[]},"x":1})", "expected value at line 1 column 55"},
      {R"({"InsertRows":{"at":0}})", "missing field `count` at line 1 column 22"},
      {R"({"RemapPositions":[]})", "invalid length 0, expected struct variant StructureChange::RemapPositions with 1 "
                                   "element at line 1 column 20"},
      {R"({"InsertRows":[0,1]})",
       "invalid length 2, expected struct variant StructureChange::InsertRows with 3 elements at line 1 column 19"},
      {R"({"InsertRows":[0,1,[],2]})", "trailing characters at line 1 column 23"},
      {R"({"InsertRows":5})",
       "invalid type: integer `5`, expected struct variant StructureChange::InsertRows at line 1 column 15"},
      {R"({"RemapPositions":{"updates":[["0123456789abcdef0123456789abcdef",1]]}})",
       "invalid length 2, expected a tuple of size 3 at line 1 column 68"},
      {R"({"RemapPositions":{"updates":[["0123456789abcdef0123456789abcdef",1,2,3]]}})",
       "trailing characters at line 1 column 71"},
      {R"({"RemapPositions":{"updates":[7]}})", "invalid type: integer `7`, expected a tuple of size 3 at line 1 column 31"},
      {R"({"DeleteRows":{"at":0,"count":1,"deleted_cell_ids":[")" + id31 + R"("]}})",
       "invalid length: expected length 32 for simple format, found 31 at line 1 column 85"},
      {R"({"DeleteRows":{"at":0,"count":1,"deleted_cell_ids":[1]}})",
       "invalid type: integer `1`, expected a string at line 1 column 53"},
      {R"({"DeleteRows":{"at":0,"count":1,"deleted_cell_ids":{}}})",
       "invalid type: map, expected a sequence at line 1 column 52"},
      {R"({"DeleteRows":{"at":3.0}})", "invalid type: floating point `3.0`, expected u32 at line 1 column 23"},
      {R"({"DeleteRows":[0,1,[],]})", "trailing comma at line 1 column 23"},
      {R"({"DeleteRows":[0,1,[]]} x)", "trailing characters at line 1 column 25"},
      {R"({})", "expected value at line 1 column 2"},
  };
  for (const auto& b : cases) {
    auto r = json::read_text<StructureChange>(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    if (b.message == nullptr) {
      EXPECT_NE(r.error().message.find(five), std::string::npos) << r.error().message;
      continue;
    }
    EXPECT_EQ(r.error().text(), b.message) << b.text;
  }
}

TEST(StructureChangeCheck, PositionsWithinTheGrid) {
  struct Case {
    StructureChange change;
    bool ok;
  };
  const base::CellId id(1, 2);
  const std::vector<Case> cases = {
      {model::InsertRows{1048575, 1, {}}, true},
      {model::InsertRows{1048576, 0, {}}, true},
      {model::InsertRows{1048576, 1, {}}, false},
      {model::DeleteRows{4294967295u, 4294967295u, {}}, false},
      {model::InsertCols{16383, 1, {}}, true},
      {model::DeleteCols{16000, 385, {}}, false},
      {model::RemapPositions{{{id, 1048575, 16383}}}, true},
      {model::RemapPositions{{{id, 1048576, 0}}}, false},
      {model::RemapPositions{{{id, 0, 16384}}}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto r = model::check_structure_change(cases[i].change);
    EXPECT_EQ(r.has_value(), cases[i].ok) << i;
    if (!r) {
      EXPECT_EQ(r.error().kind, values::ComputeError::Kind::InvalidInput);
    }
  }
  EXPECT_EQ(model::check_structure_change(model::InsertRows{1048000, 1000, {}}).error().text(),
            "Invalid input: 1000 rows from 1048000 reach past the sheet's limit of 1048576 rows");
}

TEST(SearchOptionsJson, DefaultsAndForms) {
  auto only = json::read_text<model::RegexSearchOptions>(R"({"patterns":["a.*"],"limit":3})");
  ASSERT_TRUE(only.has_value());
  EXPECT_FALSE(only->case_sensitive || only->whole_cell || only->include_formulas);
  EXPECT_FALSE(only->start_row || only->end_row || only->start_col || only->end_col);
  auto bounded = json::read_text<model::RegexSearchOptions>(R"([["x"],true,false,null,2])");
  ASSERT_TRUE(bounded.has_value()) << bounded.error().text();
  EXPECT_TRUE(bounded->case_sensitive);
  EXPECT_EQ(bounded->start_row, 2u);
  EXPECT_FALSE(bounded->end_row.has_value());
  EXPECT_FALSE(bounded->include_formulas);  // null is absent: false

  auto find = json::read_text<model::FindInRangeOptions>(R"(["needle"])");
  ASSERT_TRUE(find.has_value());
  EXPECT_FALSE(find->case_sensitive.has_value() || find->whole_cell.has_value());
  for (const char* empty : {"{}", "[]", R"({"axis":null,"window":null})"}) {
    auto sign = json::read_text<model::SignCheckOptions>(empty);
    ASSERT_TRUE(sign.has_value()) << empty;
    EXPECT_FALSE(sign->axis || sign->window);
  }
  auto vp = json::read_text<model::Viewport>("[1,2,3,4]");
  ASSERT_TRUE(vp.has_value());
  EXPECT_EQ(vp->end_row, 2u);
  EXPECT_EQ(vp->start_col, 3u);

  expect_refused<model::RegexSearchOptions>({
      {R"({"caseSensitive":true})", "missing field `patterns` at line 1 column 22"},
      {R"({"patterns":[],"startRow":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 28"},
      {R"({"patterns":[],"caseSensitive":1})", "invalid type: integer `1`, expected a boolean at line 1 column 32"},
      {"[]", "invalid length 0, expected struct RegexSearchOptions with 8 elements at line 1 column 2"},
      {"true", "invalid type: boolean `true`, expected struct RegexSearchOptions at line 1 column 4"},
  });
  expect_refused<model::FindInRangeOptions>({
      {"[]", "invalid length 0, expected struct FindInRangeOptions with 3 elements at line 1 column 2"},
  });
  expect_refused<model::SignCheckOptions>({
      {R"({"window":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 20"},
  });
  expect_refused<model::Viewport>({
      {R"({"startRow":0,"endRow":1,"startCol":0})", "missing field `endCol` at line 1 column 38"},
      {"[0,1,0]", "invalid length 3, expected struct Viewport with 4 elements at line 1 column 7"},
      {R"({"startRow":0,"endRow":1,"startCol":0,"endCol":1} 1)", "trailing characters at line 1 column 51"},
  });
}

}  // namespace

#include "model/snapshot.h"

namespace {

// Every record read here: unique keys and variant names, alternatives bound,
// and the default value written, read back and written again unchanged.
TEST(InputRecordSpecs, CatalogueIsSound) {
  const std::vector<json::CatalogueEntry> catalogue = {
      json::catalogue_entry<model::CellData>(),
      json::catalogue_entry<model::SheetSnapshot>(),
      json::catalogue_entry<model::TableDef>(),
      json::catalogue_entry<model::DataTableRegionDef>(),
      json::catalogue_entry<model::NamedRangeScope>(),
      json::catalogue_entry<model::NamedRangeDef>(),
      json::catalogue_entry<model::PivotTableDef>(),
      json::catalogue_entry<model::WorkbookSnapshot>(),
      json::catalogue_entry<model::CalcMode>(),
      json::catalogue_entry<model::CalculationSettings>(),
      json::catalogue_entry<formula::IdentityRef>(),
      json::catalogue_entry<formula::IdentityFormula>(),
      json::catalogue_entry<model::InsertRows>(),
      json::catalogue_entry<model::DeleteRows>(),
      json::catalogue_entry<model::InsertCols>(),
      json::catalogue_entry<model::DeleteCols>(),
      json::catalogue_entry<model::RemapPositions>(),
      json::catalogue_entry<StructureChange>(),
      json::catalogue_entry<model::RegexSearchOptions>(),
      json::catalogue_entry<model::FindInRangeOptions>(),
      json::catalogue_entry<model::SignCheckOptions>(),
      json::catalogue_entry<model::Viewport>(),
  };
  EXPECT_EQ(json::check_catalogue(catalogue), std::vector<std::string>{});
}

// Written records read back equal: ids as 32 hex digits, formulas boxed.
TEST(InputRecordSpecs, SnapshotRoundTrip) {
  const char* text = R"({"sheets":[{"id":"0123456789abcdef0123456789abcdef","name":"S","rows":3,"cols":3,"cells":[
      {"cellId":"00000000000000000000000000000001","row":1,"col":2,"value":[[1,{"type":"error","value":"Na","message":"m"}]],
       "formula":"=x","identityFormula":{"template":"{0}","refs":[{"RowRange":{"start_row_id":"00000000000000000000000000000002",
       "end_row_id":"00000000000000000000000000000003","start_absolute":true,"end_absolute":false}}],
       "is_dynamic_array":true,"is_volatile":false}}]}],
      "namedRanges":[{"name":"N","scope":{"Sheet":"0123456789abcdef0123456789abcdef"},"refers_to":{"template":"1","refs":[],
       "is_dynamic_array":false,"is_volatile":false}}],"maxIterations":7})";
  auto first = json::read_text<model::WorkbookSnapshot>(text);
  ASSERT_TRUE(first.has_value()) << first.error().text();
  const std::string written = json::to_json(*first);
  auto second = json::read_text<model::WorkbookSnapshot>(written);
  ASSERT_TRUE(second.has_value()) << second.error().text() << "\n" << written;
  EXPECT_EQ(json::to_json(*second), written);
  const auto& cell = second->sheets.at(0).cells.at(0);
  ASSERT_TRUE(cell.identity_formula.has_value());
  EXPECT_TRUE(cell.identity_formula->is_dynamic_array);
  EXPECT_EQ(cell.identity_formula, first->sheets.at(0).cells.at(0).identity_formula);
  EXPECT_EQ(second->max_iterations, 7u);
}

}  // namespace
