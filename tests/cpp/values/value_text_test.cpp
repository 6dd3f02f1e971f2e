#include <gtest/gtest.h>

#include "values/cell_value.h"

using namespace values;

TEST(ValueText, DisplayForms) {
  EXPECT_EQ(CellValue::number(0.1 + 0.2).display_text(), "0.3");
  EXPECT_EQ(CellValue::text("a,b").display_text(), "a,b");
  EXPECT_EQ(CellValue::boolean(true).display_text(), "TRUE");
  EXPECT_EQ(CellValue::null().display_text(), "");
  EXPECT_EQ(CellValue::error(CellErrorKind::Na, "lookup failed").display_text(), "#N/A");
  EXPECT_EQ(CellValue::error(CellErrorKind::Circ).display_text(), "#REF!");
  CellValue grid = CellValue::array({CellValue::number(1), CellValue::number(2), CellValue::number(3), CellValue::number(4)}, 2);
  EXPECT_EQ(grid.display_text(), "{1,2;3,4}");
  EXPECT_EQ(CellValue::array({}, 0).display_text(), "{}");
  CellValue nested = CellValue::array({grid, CellValue::text("x")}, 2);
  EXPECT_EQ(nested.display_text(), "{{1,2;3,4},x}");
}

TEST(ValueText, ErrorCodes) {
  EXPECT_EQ(parse_error_code("#n/a"), CellErrorKind::Na);
  EXPECT_EQ(parse_error_code("#Div/0!"), CellErrorKind::Div0);
  EXPECT_EQ(parse_error_code("#getting_data"), CellErrorKind::GettingData);
  EXPECT_EQ(parse_error_code("#REF!"), CellErrorKind::Ref);
  auto bad = parse_error_code(" #N/A");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), " #N/A");
  EXPECT_FALSE(parse_error_code("#N/A "));
  EXPECT_FALSE(parse_error_code(""));
}
