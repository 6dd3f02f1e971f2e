// Cell references, rectangles and merges as JSON.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include <string>
#include <vector>

#include "json/spec.h"
#include "model/position_records.h"

namespace {

using model::A1CellRef;
using model::SheetRangeRaw;

TEST(PositionRecords, A1CellRefWrittenAndRead) {
  EXPECT_EQ(json::to_json(A1CellRef{2, 1, true, true}), R"({"row":2,"col":1,"rowAbsolute":true,"colAbsolute":true})");
  EXPECT_EQ(json::to_json(A1CellRef{2, 1, false, false}), R"({"row":2,"col":1,"rowAbsolute":false,"colAbsolute":false})");
  auto extra = json::read_text<A1CellRef>(R"({"sheet":"x","colAbsolute":true,"row":2,"col":1,"rowAbsolute":false})");
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(extra->row, 2u);
  EXPECT_TRUE(extra->col_absolute);
  auto as_array = json::read_text<A1CellRef>("[3,4,true,false]");
  ASSERT_TRUE(as_array.has_value());
  EXPECT_EQ(as_array->col, 4u);
  struct Bad {
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {R"({"row":2,"col":1,"rowAbsolute":true})", "missing field `colAbsolute` at line 1 column 36"},
      {R"({"row":2,"row":3})", "duplicate field `row` at line 1 column 14"},
      {R"({"row":-1,"col":1,"rowAbsolute":true,"colAbsolute":true})",
       "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {"[1,2,true]", "invalid length 3, expected struct A1CellRef with 4 elements at line 1 column 10"},
      {"[1,2,true,true,5]", "trailing characters at line 1 column 16"},
  };
  for (const auto& b : bad) {
    auto r = json::read_text<A1CellRef>(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().text(), b.message) << b.text;
  }
}

TEST(PositionRecords, StrictA1CellReferences) {
  struct Case {
    const char* text;
    std::uint32_t row, col;
    bool row_abs, col_abs;
  };
  for (const Case& c : {Case{"A1", 0, 0, false, false}, Case{"$B$3", 2, 1, true, true}, Case{"c10", 9, 2, false, false},
                        Case{"XFD1048576", 1048575, 16383, false, false}, Case{"A$2", 1, 0, true, false}}) {
    auto r = model::parse_a1_cell_ref(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(std::tuple(r->row, r->col, r->row_absolute, r->col_absolute), std::tuple(c.row, c.col, c.row_abs, c.col_abs))
        << c.text;
  }
  for (const char* none : {"", "A0", "A", "1", "A1B", "A+1", "A 1", "$$A1", "A$$1", "AA100000000000", "A4294967296",
                           "$", "$A$"})
    EXPECT_FALSE(model::parse_a1_cell_ref(none).has_value()) << none;
  EXPECT_EQ(model::parse_a1_cell_ref("A4294967295")->row, 4294967294u);
}

TEST(PositionRecords, RangeTextWithOptionalSheet) {
  struct Case {
    const char* text;
    std::optional<std::string> sheet;
    std::uint32_t r0, c0, r1, c1;
  };
  for (const Case& c : {Case{"'My Sheet'!B2:C4", "My Sheet", 1, 1, 3, 2}, Case{"B2", std::nullopt, 1, 1, 1, 1},
                        Case{"!A1", "", 0, 0, 0, 0}, Case{"Sheet1!$C$3:a1", "Sheet1", 2, 2, 0, 0},
                        Case{"'Bob''s'!A1", "Bob''s", 0, 0, 0, 0}}) {
    auto r = model::parse_range_a1(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->sheet, c.sheet) << c.text;
    EXPECT_EQ(std::tuple(r->start.row, r->start.col, r->end.row, r->end.col), std::tuple(c.r0, c.c0, c.r1, c.c1))
        << c.text;
  }
  for (const char* none : {"", "A1:B2:C3", "A1:", ":A1", "'x!A1", "'My Sheet'B2", "Sheet1!", "A0"})
    EXPECT_FALSE(model::parse_range_a1(none).has_value()) << none;
}

TEST(PositionRecords, SheetRangeReadNormalised) {
  const SheetRangeRaw want{2, 1, 9, 4};
  EXPECT_EQ(model::read_sheet_range(R"({"startRow": 9, "startCol": 4, "endRow": 2, "endCol": 1})"), want);
  EXPECT_EQ(model::read_sheet_range("[9, 4, 2, 1]"), want);
  EXPECT_EQ(model::read_sheet_range(R"({"sheet":"x","startRow":2,"startCol":1,"endRow":9,"endCol":4})"), want);
  struct Bad {
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {R"({"startRow": 0, "startCol": 0, "endRow": 0})", "missing field `endCol`"},
      {"{}", "missing field `startRow`"},
      {R"({"startRow": 1, "startRow": 2, "startCol": 0, "endRow": 0, "endCol": 0})", "duplicate field `startRow`"},
      {"[1, 2, 3]", "invalid length 3, expected struct SheetRangeRaw with 4 elements"},
      {"[1, 2, 3, 4, 5]", "trailing characters"},
      {"\"A1\"", "invalid type: string \"A1\", expected struct SheetRangeRaw"},
      {"[1.5, 2, 3, 4]", "invalid type: floating point `1.5`, expected u32"},
      {"[4294967296, 2, 3, 4]", "invalid value: integer `4294967296`, expected u32"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& b : bad) {
    auto r = model::read_sheet_range(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().message, b.message) << b.text;
  }
  EXPECT_EQ(model::serialize_range_rect({3, 3, 3, 3}), R"({"startRow":3,"startCol":3,"endRow":3,"endCol":3})");
}

TEST(PositionRecords, Merges) {
  // B2:D3
  const auto region = model::MergeRegion::at({"tl", "br"}, {1, 1, 2, 3});
  const std::string region_json =
      R"({"merge":{"topLeftId":"tl","bottomRightId":"br"},"startRow":1,"startCol":1,"endRow":2,"endCol":3,)"
      R"("rowSpan":2,"colSpan":3})";
  EXPECT_EQ(json::to_json(region), region_json);
  EXPECT_EQ(model::write_merge_at_cell(model::MergeAtCell::of(region, 2, 2)), R"({"merge":)" + region_json + R"(,"isOrigin":false})");
  EXPECT_EQ(model::write_merge_at_cell(model::MergeAtCell::of(region, 1, 1)), R"({"merge":)" + region_json + R"(,"isOrigin":true})");
  EXPECT_EQ(model::write_merge_at_cell(std::nullopt), "null");
  EXPECT_EQ(json::to_json(std::vector<model::MergeRegion>{}), "[]");
  const auto whole = model::MergeRegion::at({"a", "b"}, {0, 0, 4294967295u, 0});
  EXPECT_EQ(whole.row_span, 4294967295u);
  EXPECT_EQ(whole.col_span, 1u);
}

}  // namespace
