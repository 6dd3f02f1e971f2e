// The records of the query methods as JSON text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/spec.h"
#include "model/query_results.h"

namespace {

using namespace model;

TEST(QueryResults, CellLocations) {
  const CellLocation at{"s1", "Sheet 1", 4, 2};
  EXPECT_EQ(query_result_json(at), R"({"sheetId":"s1","sheetName":"Sheet 1","row":4,"col":2})");
  EXPECT_EQ(query_result_json(std::optional<CellLocation>()), "null");
  EXPECT_EQ(query_result_json(std::vector<std::optional<CellLocation>>{at, std::nullopt}),
            R"([{"sheetId":"s1","sheetName":"Sheet 1","row":4,"col":2},null])");
  EXPECT_EQ(query_result_json(std::vector<CellLocation>{}), "[]");
}

TEST(QueryResults, FindMatchAddress) {
  struct Case {
    std::uint32_t row, col;
    const char* address;
  };
  const std::vector<Case> cases = {{4, 2, "C5"}, {0, 0, "A1"}, {1048575, 16383, "XFD1048576"}, {9, 26, "AA10"}};
  for (const auto& c : cases) EXPECT_EQ(FindMatch::at(c.row, c.col, "x").address, c.address);
  EXPECT_EQ(query_result_json(FindMatch::at(4, 2, "a\"b")), R"({"row":4,"col":2,"address":"C5","value":"a\"b"})");
}

TEST(QueryResults, DataBindings) {
  DataBinding fresh{.id = "b",
                    .sheet_id = "s",
                    .connection_id = "c",
                    .auto_generate_rows = false,
                    .header_row = -1,
                    .data_start_row = 1,
                    .preserve_header_formatting = false};
  EXPECT_EQ(query_result_json(fresh),
            R"({"id":"b","sheetId":"s","connectionId":"c","columnMappings":[],"autoGenerateRows":false,)"
            R"("headerRow":-1,"dataStartRow":1,"preserveHeaderFormatting":false,"lastRefresh":null,"lastRowCount":null})");
  DataBinding refreshed = fresh;
  refreshed.column_mappings = {{0, "a.b", std::nullopt}, {3, "c", "Head"}};
  refreshed.last_refresh = -1700000000000;
  refreshed.last_row_count = 12;
  const std::string text = query_result_json(refreshed);
  EXPECT_NE(text.find(R"("columnMappings":[{"columnIndex":0,"dataPath":"a.b","headerText":null},)"
                      R"({"columnIndex":3,"dataPath":"c","headerText":"Head"}])"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("lastRefresh":-1700000000000,"lastRowCount":12})"), std::string::npos) << text;
  // A written mapping reads back as it was, keys in any order.
  auto back = json::read_text<ColumnMapping>(R"({"dataPath":"a.b","headerText":null,"columnIndex":0})");
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(back->header_text.has_value());
  EXPECT_EQ(query_result_json(std::vector<DataBinding>{}), "[]");
  EXPECT_EQ(query_result_json(std::optional<DataBinding>()), "null");
}

TEST(QueryResults, ProtectionAndRanges) {
  EXPECT_EQ(query_result_json(WorkbookProtectionOptions{true}), R"({"structure":true})");
  EXPECT_EQ(query_result_json(RangeQueryResult{}), R"({"cells":[],"merges":[]})");
  RangeQueryResult r;
  r.cells.push_back({.row = 1, .col = 2, .cell_id = "c", .value = values::CellValue::null()});
  RangeCellEntry full{.row = 0,
                      .col = 0,
                      .cell_id = "d",
                      .value = values::CellValue::error(values::CellErrorKind::Value, "bad"),
                      .formula = "=1/0",
                      .formatted = "#VALUE!",
                      .format = *json::parse_value(R"({"bold":true,"numberFormat":"0.00"})"),
                      .hyperlink_url = "https://example.com"};
  r.cells.push_back(full);
  r.merges.push_back({0, 0, 1, 1});
  EXPECT_EQ(query_result_json(r),
            R"({"cells":[{"row":1,"col":2,"cellId":"c","value":null},)"
            R"({"row":0,"col":0,"cellId":"d","value":{"type":"error","value":"Value","message":"bad"},"formula":"=1/0",)"
            R"("formatted":"#VALUE!","format":{"bold":true,"numberFormat":"0.00"},"hyperlinkUrl":"https://example.com"}],)"
            R"("merges":[{"startRow":0,"startCol":0,"endRow":1,"endCol":1}]})");
}

}  // namespace
