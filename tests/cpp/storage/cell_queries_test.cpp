// Typed values and stored-cell lists: the walk over a sheet's stored cells
// answers what a walk over every position answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../common/engine_fixture.h"
#include "storage/cell_queries.h"

namespace {

using values::CellErrorKind;
using values::CellValue;

TEST(CellQueries, TypedValueForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<CellValue, std::string> cases[] = {
      {CellValue::number(3), R"({"type":"number","value":3.0})"},
      {CellValue::number(inf), R"({"type":"number","value":null})"},
      {CellValue::text("abc"), R"({"type":"text","value":"abc"})"},
      {CellValue::boolean(false), R"({"type":"boolean","value":false})"},
      {CellValue::error(CellErrorKind::Div0, "why"), R"({"type":"error","value":"#DIV/0!"})"},
      {CellValue::error(CellErrorKind::Circ), R"({"type":"error","value":"#REF!"})"},
      {CellValue::array({CellValue::number(1), CellValue::number(2)}, 2), R"({"type":"array"})"},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(storage::typed_value_json(v), want);
  const CellValue empty;
  EXPECT_EQ(storage::typed_value_json(empty), R"({"type":"null"})");
}

// Cells on a diagonal and in one corner of a 40 x 30 sheet.
constexpr const char* kBook = R"({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":40,"cols":30,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":1},
    {"cellId":"00000000-0000-0000-0000-000000000012","row":5,"col":5,"value":2},
    {"cellId":"00000000-0000-0000-0000-000000000013","row":9,"col":3,"value":3},
    {"cellId":"00000000-0000-0000-0000-000000000014","row":9,"col":29,"value":4},
    {"cellId":"00000000-0000-0000-0000-000000000015","row":39,"col":29,"value":5}]}]})";

TEST(CellQueries, StoredCellWalkEqualsThePositionWalk) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_TRUE(e);
  const base::SheetId s{0, 1};
  // Row by row the rectangles are smaller than the cell count would justify
  // walking the stored cells; the whole sheet and beyond walk them.
  std::string rows;
  for (std::uint32_t r = 0; r < 40; ++r) {
    std::string one = storage::get_cells_in_range(*e, s, {r, 0, r, 1});
    std::string wide = storage::get_cells_in_range(*e, s, {r, 0, r, 29});
    if (wide != "[]") rows += (rows.empty() ? "" : ",") + wide.substr(1, wide.size() - 2);
    EXPECT_EQ(one, r == 0 ? "[\"00000000000000000000000000000011\"]" : "[]");
  }
  EXPECT_EQ(storage::get_cells_in_range(*e, s, {0, 0, 1048575, 16383}), "[" + rows + "]");
  EXPECT_EQ(storage::get_cells_in_range(*e, s, {9, 29, 5, 3}),
            R"(["00000000000000000000000000000012","00000000000000000000000000000013","00000000000000000000000000000014"])");
  EXPECT_EQ(storage::get_cells_in_range(*e, s, {39, 0, 9, 16383}),
            R"(["00000000000000000000000000000013","00000000000000000000000000000014","00000000000000000000000000000015"])");
}

}  // namespace
