// Tables read from a file, read back from a sheet's "tables" map: defaults,
// wrong kinds, number and text ids, and the JSON texts that fall back whole.
#include <gtest/gtest.h>

#include "document/keys.h"
#include "document/table_specs.h"
#include "document/workbook_document.h"
#include "tables_fixture.h"

namespace {

using crdt::Any;
using test_tables::Entries;

crdt::MapRef sheet_of(document::WorkbookStorage& s) {
  if (auto m = crdt::as_map(s.workbook.get("sheet"))) return *m;
  auto txn = s.doc->transact();
  crdt::MapRef m = s.workbook.set_map(*txn, "sheet", crdt::PrelimMap{{}});
  txn->commit();
  return m;
}

struct Fixture : test_tables::TablesFixture {
  Fixture() : TablesFixture(sheet_of) {}
  crdt::MapRef sheet() { return sheet_of(s); }
  model::TableSpec read(Entries entries) { return document::read_table_spec(put_map("t", std::move(entries))); }
};

TEST(TableSpecs, EmptyMapGivesDefaults) {
  Fixture f;
  const model::TableSpec t = f.read({});
  EXPECT_EQ(t.id, 0u);
  EXPECT_TRUE(t.name.empty() && t.display_name.empty() && t.range_ref.empty());
  EXPECT_TRUE(t.has_header_row && t.show_row_stripes);
  EXPECT_FALSE(t.has_totals_row || t.show_column_stripes || t.show_first_column || t.show_last_column || t.insert_row ||
               t.insert_row_shift || t.published);
  EXPECT_FALSE(t.style_name || t.auto_filter_ref || t.auto_filter_xr_uid || t.header_row_dxf_id || t.data_dxf_id ||
               t.totals_row_dxf_id || t.header_row_border_dxf_id || t.table_border_dxf_id ||
               t.totals_row_border_dxf_id || t.header_row_cell_style || t.data_cell_style || t.totals_row_cell_style ||
               t.table_type || t.totals_row_shown || t.connection_id || t.xr_uid || t.sort_state);
  EXPECT_TRUE(t.columns.empty() && t.filter_columns.empty());
}

TEST(TableSpecs, IdsFromNumbersAndDecimalTexts) {
  const std::vector<std::pair<Any, std::uint32_t>> cases = {
      {Any(7.9), 7}, {Any(-3.0), 0}, {Any(5e10), 4294967295u}, {Any(std::nan("")), 0}, {Any("+42"), 42},
      {Any("-1"), 0}, {Any("42a"), 0}, {Any("4294967296"), 0}, {Any(""), 0}, {Any(crdt::BigInt{9}), 0}, {Any(true), 0},
  };
  Fixture f;
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(f.read({{"id", cases[i].first}}).id, cases[i].second) << i;
}

TEST(TableSpecs, WrongKindsCountAsAbsent) {
  Fixture f;
  auto t = f.read({{"hasHeaderRow", Any("false")}, {"headerRowDxfId", Any("3")}, {"dataDxfId", Any(crdt::BigInt{3})},
                   {"totalsRowDxfId", Any(3.0)}, {"connectionId", Any(-1.0)}, {"styleName", Any(4.0)},
                   {"showRowStripes", Any(0.0)}, {"published", Any(true)}, {"name", Any("T1")},
                   {"totalsRowShown", Any(false)}, {"tableType", Any("queryTable")}});
  EXPECT_TRUE(t.has_header_row && t.show_row_stripes && t.published);
  EXPECT_FALSE(t.header_row_dxf_id || t.data_dxf_id || t.style_name);
  EXPECT_EQ(t.totals_row_dxf_id, 3u);
  EXPECT_EQ(t.connection_id, 0u);
  EXPECT_EQ(t.name, "T1");
  EXPECT_EQ(t.totals_row_shown, false);
  EXPECT_EQ(t.table_type, "queryTable");
  EXPECT_FALSE(f.read({{"hasHeaderRow", Any(false)}}).has_header_row);
}

TEST(TableSpecs, JsonTextsFallBackWhole) {
  Fixture f;
  auto t = f.read({{"sortState", Any(R"({"refRange":"A1:C9","conditions":[{"refRange":"B2:B9","descending":true}]})")},
                   {"filterColumns", Any(R"([{"colId":1,"filter":["values",false,["x"]]}])")}});
  ASSERT_TRUE(t.sort_state);
  EXPECT_EQ(t.sort_state->conditions.at(0).ref_range, "B2:B9");
  ASSERT_EQ(t.filter_columns.size(), 1u);
  EXPECT_EQ(std::get<model::ValuesFilter>(t.filter_columns[0].filter).values, std::vector<std::string>{"x"});

  t = f.read({{"sortState", Any(R"({"refRange":"A1:C9","conditions":[]}],)")},
              {"filterColumns", Any(R"([{"colId":1,"filter":{"type":"color"}},{"colId":2}])")}, {"name", Any("kept")}});
  EXPECT_FALSE(t.sort_state);
  EXPECT_TRUE(t.filter_columns.empty());
  EXPECT_EQ(t.name, "kept");
  // An unknown key is skipped whatever it holds, but not past the nesting limit.
  auto nested = [](std::size_t depth) {
    return R"([{"colId":1,"filter":{"type":"color"},"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}]";
  };
  EXPECT_EQ(f.read({{"filterColumns", Any(nested(100))}}).filter_columns.size(), 1u);
  EXPECT_TRUE(f.read({{"filterColumns", Any(nested(200))}}).filter_columns.empty());
}

TEST(TableSpecs, ColumnsInEitherForm) {
  Fixture f;
  auto t = f.read({{"columns", Any(R"([{"id":4,"name":"Qty","dataDxfId":2,"calculatedFormulaArray":true}])")}});
  ASSERT_EQ(t.columns.size(), 1u);
  EXPECT_EQ(t.columns[0].id, 4u);
  EXPECT_EQ(t.columns[0].data_dxf_id, 2u);

  // The stored-table form: ids as texts, an index that is dropped.
  t = f.read({{"columns", Any(R"([{"id":"3","name":"A","index":0,"totalsFunction":"sum","totalsLabel":"T",)"
                              R"("calculatedFormula":"=1"},["x1","B",1,null,null,null]])")}});
  ASSERT_EQ(t.columns.size(), 2u);
  const model::TableColumnSpec& a = t.columns[0];
  EXPECT_EQ(a.id, 3u);
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.totals_function, model::TotalsFunction::Sum);
  EXPECT_EQ(a.totals_label, "T");
  EXPECT_EQ(a.calculated_formula, "=1");
  EXPECT_FALSE(a.calculated_formula_array || a.totals_row_formula_array);
  EXPECT_FALSE(a.unique_name || a.totals_row_formula || a.header_row_dxf_id || a.data_dxf_id || a.query_table_field_id ||
               a.xr3_uid || a.data_cell_style);
  EXPECT_EQ(t.columns[1].id, 0u);
  EXPECT_EQ(t.columns[1].name, "B");

  EXPECT_TRUE(f.read({{"columns", Any(R"([{"name":1}])")}}).columns.empty());
  EXPECT_TRUE(f.read({{"columns", Any(3.0)}}).columns.empty());
}

TEST(TableSpecs, SheetTablesInListedOrderSkippingOtherKinds) {
  Fixture f;
  f.put_map("b", {{"name", Any("B")}});
  f.put_map("a", {{"name", Any("A")}});
  f.put("text", Any("not a table"));
  f.put("num", Any(3.0));
  auto specs = document::read_sheet_table_specs(f.sheet(), {"b", "text", "missing", "a", "num"});
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0].name, "B");
  EXPECT_EQ(specs[1].name, "A");

  Fixture g;
  crdt::MapRef sheet = g.sheet();
  auto txn = g.s.doc->transact();
  sheet.set(*txn, std::string(document::key::kTables), Any("x"));
  txn->commit();
  EXPECT_TRUE(document::read_sheet_table_specs(g.sheet(), {"a"}).empty());
}

}  // namespace
