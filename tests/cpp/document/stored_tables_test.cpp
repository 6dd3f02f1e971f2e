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

}  // namespace
