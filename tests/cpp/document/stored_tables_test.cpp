// Tables read back from the document's "tables" map: stored maps with their
// defaults, bounds and column lists, and snapshot-table texts.
#include <gtest/gtest.h>

#include "document/keys.h"
#include "document/stored_tables.h"
#include "document/workbook_document.h"
#include "formula/a1_ranges.h"
#include "tables_fixture.h"

namespace {

using crdt::Any;
using test_tables::Entries;

constexpr const char* kSheet = "00000000000000000000000000000001";

struct Fixture : test_tables::TablesFixture {
  Fixture() : TablesFixture([](document::WorkbookStorage& s) { return s.workbook; }) {}
};

std::array<std::uint32_t, 4> bounds(const model::StoredTable& t) { return {t.start_row, t.start_col, t.end_row, t.end_col}; }

TEST(StoredTables, BoundsComeFromNumbersOrTheRangeText) {
  struct Case {
    Entries entries;
    std::array<std::uint32_t, 4> want;
  };
  const std::vector<Case> cases = {
      {{{"startRow", Any(5.0)}, {"endRow", Any(2.0)}, {"startCol", Any(3.0)}, {"endCol", Any(1.0)}}, {2, 1, 5, 3}},
      {{{"startRow", Any(-3.0)}, {"endRow", Any(7.9)}, {"startCol", Any(0.0)}, {"endCol", Any(1e12)}}, {0, 0, 7, 4294967295u}},
      // One number missing: all four from the text, reversed corners accepted.
      {{{"startRow", Any(1.0)}, {"startCol", Any(1.0)}, {"endRow", Any(1.0)}, {"rangeRef", Any("B2:D10")}}, {1, 1, 9, 3}},
      {{{"rangeRef", Any("$D$10:b2")}}, {1, 1, 9, 3}},
      {{{"rangeRef", Any("B2")}}, {0, 0, 0, 0}},
      {{{"startRow", Any(crdt::BigInt{4})}, {"startCol", Any(1.0)}, {"endRow", Any(1.0)}, {"endCol", Any(1.0)}}, {0, 0, 0, 0}},
      {{}, {0, 0, 0, 0}},
  };
  Fixture f;
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(bounds(document::read_stored_table(f.put_map("t" + std::to_string(i), cases[i].entries))), cases[i].want) << i;
}

TEST(StoredTables, IdsFlagsAndColumnsTakeTheirDefaults) {
  Fixture f;
  auto t = document::read_stored_table(f.put_map("a", {{"id", Any(42.9)}, {"showFormulaBar", Any(true)},
                                                       {"hasHeaderRow", Any("false")}, {"showLastColumn", Any(true)}}));
  EXPECT_EQ(t.id, "42");
  EXPECT_TRUE(t.has_header_row && !t.has_totals_row && t.show_row_stripes && !t.show_column_stripes &&
              !t.show_first_column && t.show_last_column && t.show_filter_buttons);
  EXPECT_TRUE(t.columns.empty());
  EXPECT_EQ(document::read_stored_table(f.put_map("b", {{"id", Any(true)}})).id, "");

  // A column list, else a list of file columns renumbered by position.
  t = document::read_stored_table(f.put_map(
      "c", {{"columns", Any(R"([{"id":"c1","name":"Region","index":0,"totalsFunction":null}])")}}));
  ASSERT_EQ(t.columns.size(), 1u);
  EXPECT_EQ(t.columns[0].id, "c1");
  EXPECT_FALSE(t.columns[0].totals_function.has_value());
  t = document::read_stored_table(f.put_map(
      "d", {{"columns", Any(R"([{"id":7,"name":"A","index":9,"totalsFunction":"sum"},[3,"B"]])")}}));
  ASSERT_EQ(t.columns.size(), 2u);
  EXPECT_EQ(t.columns[0].id, "7");
  EXPECT_EQ(t.columns[0].totals_function, model::TotalsFunction::Sum);
  EXPECT_EQ(t.columns[1].index, 1u);
  EXPECT_EQ(t.columns[1].name, "B");
  for (const char* bad : {R"([{"id":"c","name":"A","index":0,"totalsFunction":"Sum"}])", R"([["c","A",0,null,null]])",
                          R"([{"id":1,"name":"A","dataDxfId":-1}])", "[1] x"})
    EXPECT_TRUE(document::read_stored_table(f.put_map("e", {{"columns", Any(bad)}})).columns.empty()) << bad;
}

TEST(StoredTables, SnapshotTablesFromMapsAndTexts) {
  Fixture f;
  f.put_map("1", {{"name", Any("Sales")}, {"displayName", Any("Shown")}, {"sheetId", Any(kSheet)},
                  {"rangeRef", Any("A1:B3")}, {"hasTotalsRow", Any(true)},
                  {"columns", Any(R"([["c1","Region",0,null,null,null],["c2","Amount",1,"sum",null,null]])")}});
  f.put_map("2", {{"name", Any("NoSheet")}, {"sheetId", Any("")}});
  const std::string def = std::string(R"({"name":"T","sheet":")") + kSheet +
                          R"(","start_row":0,"start_col":0,"end_row":1,"end_col":0,"columns":["x"],"has_headers":false,"has_totals":false,"style":1})";
  f.put("3", Any("  " + def));
  f.put("4", Any(std::string(R"({"name":"Short","sheet":")") + kSheet +
                 R"(","start_row":0,"start_col":0,"end_row":1,"end_col":0,"columns":[],"has_headers":true})"));
  f.put("5", Any(4.0));
  auto tables = document::read_snapshot_tables(f.s.workbook);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].name, "Sales");  // the stored name, not the display name
  EXPECT_EQ(tables[0].columns, (std::vector<std::string>{"Region", "Amount"}));
  EXPECT_EQ(std::tuple(tables[0].end_row, tables[0].end_col, tables[0].has_headers, tables[0].has_totals),
            std::tuple(2u, 1u, true, true));
  EXPECT_EQ(tables[1].name, "T");
}

TEST(A1Ranges, LenientSides) {
  EXPECT_EQ(formula::a1_cell_position("2B"), (formula::A1Position{1, 1}));
  EXPECT_EQ(formula::a1_cell_position("b 2!"), (formula::A1Position{1, 1}));
  for (const char* none : {"", "B", "7", "A0", "A4294967296"}) EXPECT_FALSE(formula::a1_cell_position(none)) << none;
  EXPECT_EQ(formula::a1_cell_position("A4294967295")->row, 4294967294u);
  EXPECT_FALSE(formula::parse_a1_range("A1:B2:C3"));
  EXPECT_FALSE(formula::parse_a1_range("A1"));
}

// ---- Writers ----

std::vector<std::string> keys_of(const crdt::PrelimMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m.entries) out.push_back(k);
  return out;
}
const crdt::Any& member(const crdt::PrelimMap& m, std::string_view k) {
  for (const auto& [key, v] : m.entries)
    if (key == k) return std::get<crdt::Any>(v.value);
  static const crdt::Any none;
  ADD_FAILURE() << "no member " << k;
  return none;
}

TEST(StoredTableWriter, EighteenEntriesAndTheRangeText) {
  model::StoredTable t;
  t.id = "Sales";
  t.name = "Sales2";
  t.display_name = "Sales";
  t.sheet_id = kSheet;
  t.style_name = "TableStyleLight9";
  t.start_row = 99, t.start_col = 27, t.end_row = 0, t.end_col = 26;  // written as held
  t.columns = {{"1", "Amount", 0, std::nullopt, std::nullopt, std::nullopt},
               {"2", "Qty", 1, model::TotalsFunction::None, "Total", "=[@Amount]*2"}};
  t.start_row = 0, t.end_row = 99;
  const crdt::PrelimMap m = document::stored_table_to_doc_entries(t);
  EXPECT_EQ(keys_of(m), (std::vector<std::string>{"id", "name", "displayName", "sheetId", "startRow", "startCol", "endRow",
                                                  "endCol", "columns", "hasHeaderRow", "hasTotalsRow", "styleName",
                                                  "showRowStripes", "showColumnStripes", "showFirstColumn",
                                                  "showLastColumn", "showFilterButtons", "rangeRef"}));
  EXPECT_EQ(member(m, "id"), Any(std::string("Sales")));
  EXPECT_EQ(member(m, "startCol"), Any(27.0));
  EXPECT_EQ(member(m, "rangeRef"), Any(std::string("AB1:AA100")));
  EXPECT_EQ(member(m, "columns"),
            Any(std::string(R"([{"id":"1","name":"Amount","index":0,"totalsFunction":null,"totalsLabel":null},)"
                            R"({"id":"2","name":"Qty","index":1,"totalsFunction":"none","totalsLabel":"Total",)"
                            R"("calculatedFormula":"=[@Amount]*2"}])")));
  t.columns.clear();
  t.start_col = 26, t.end_col = 27;
  const crdt::PrelimMap empty = document::stored_table_to_doc_entries(t);
  EXPECT_EQ(empty.entries.size(), 18u);
  EXPECT_EQ(member(empty, "columns"), Any(std::string("[]")));
  EXPECT_EQ(member(empty, "rangeRef"), Any(std::string("AA1:AB100")));

  // What is written reads back as the same table.
  Fixture f;
  f.put_map("Sales2", Entries(document::stored_table_to_doc_entries(t).entries));
  const model::StoredTable back = document::read_stored_table(*crdt::as_map(f.tables().get("Sales2")));
  EXPECT_EQ(back.name, "Sales2");
  EXPECT_EQ(back.display_name, "Sales");
  EXPECT_EQ(back.style_name, "TableStyleLight9");
  EXPECT_EQ(bounds(back), (std::array<std::uint32_t, 4>{0, 26, 99, 27}));
}

TEST(StoredTableWriter, ImportFormKeepsWhatTheFileGave) {
  model::TableSpec t;
  t.id = 3;
  t.name = "Imported";
  t.display_name = "Imported";
  t.range_ref = "A1:C10";
  model::TableColumnSpec col;
  col.id = 1;
  col.name = "A";
  t.columns = {col};
  const crdt::PrelimMap bare = document::table_spec_to_doc_entries(t);
  EXPECT_EQ(keys_of(bare), (std::vector<std::string>{"id", "name", "displayName", "rangeRef", "hasHeaderRow",
                                                     "hasTotalsRow", "showRowStripes", "showColumnStripes",
                                                     "showFirstColumn", "showLastColumn", "columns", "styleName",
                                                     "autoFilterRef"}));
  EXPECT_EQ(member(bare, "id"), Any(3.0));
  EXPECT_EQ(member(bare, "styleName"), Any(crdt::Null{}));
  EXPECT_EQ(member(bare, "columns"),
            Any(std::string(R"([{"id":1,"name":"A","calculatedFormulaArray":false,"totalsRowFormulaArray":false}])")));

  t.style_name = "TableStyleMedium9";
  t.totals_row_shown = false;
  t.insert_row = false;
  t.published = true;
  t.data_dxf_id = 4;
  t.sort_state = model::TableSortState{"A2:C10", false, {}};
  t.filter_columns = {{0, false, false, model::Top10Filter{true, false, 10, std::nullopt}},
                      {1, true, true, model::ValuesFilter{true, {}}}};
  const crdt::PrelimMap full = document::table_spec_to_doc_entries(t);
  EXPECT_EQ(keys_of(full), (std::vector<std::string>{"id", "name", "displayName", "rangeRef", "hasHeaderRow",
                                                     "hasTotalsRow", "showRowStripes", "showColumnStripes",
                                                     "showFirstColumn", "showLastColumn", "columns", "styleName",
                                                     "autoFilterRef", "dataDxfId", "totalsRowShown", "published",
                                                     "sortState", "filterColumns"}));
  EXPECT_EQ(member(full, "totalsRowShown"), Any(false));
  EXPECT_EQ(member(full, "sortState"), Any(std::string(R"({"refRange":"A2:C10","caseSensitive":false,"conditions":[]})")));
  EXPECT_EQ(member(full, "filterColumns").as<std::string>(),
            (std::string(R"([{"colId":0,"hiddenButton":false,"showButton":false,)"
                            R"("filter":{"type":"top10","top":true,"percent":false,"val":10.0}},)"
                            // A true showButton is written too: the reader takes an absent one as false.
                            R"({"colId":1,"hiddenButton":true,"showButton":true,)"
                            R"("filter":{"type":"values","blank":true,"values":[]}}])")));
}

}  // namespace
