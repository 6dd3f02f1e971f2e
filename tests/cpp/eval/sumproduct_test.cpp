// SUMPRODUCT's three paths and its argument conversions. Expected sums are
// worked by hand from the cell texts.
#include <gtest/gtest.h>

#include "common/eval_tables.h"
#include "eval/sumproduct.h"

namespace {

using eval_test::Case;
using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using values::CellErrorKind;
using values::CellValue;

TEST(SumProduct, PathsAndConversions) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"B1", "4"}, {"B2", "'x"}, {"B3", "6"},
               {"C1", "' 12 "}, {"C2", "TRUE"}, {"D1", "1"}, {"E1", "2"}, {"F1", "3"},
               {"G1", "1"}, {"G2", "-1"}, {"G3", "'t"}, {"H1", "#DIV/0!"}, {"H2", "5"}});
  const std::initializer_list<Case> cases = {
      {"=SUMPRODUCT()", "#VALUE!"},
      {"=SUMPRODUCT(A1:A3,B1:B3)", "22"},      // the text counts 0
      {"=SUMPRODUCT(A1:A3*B1:B3)", "#VALUE!"},  // product path coerces texts
      {"=SUMPRODUCT(C1*2)", "24"},              // " 12 " reads as 12 there
      {"=SUMPRODUCT(C1,2)", "0"},               // and as 0 in the general path
      {"=SUMPRODUCT(C2:C2,5)", "5"},
      {"=SUMPRODUCT(A1:A3,B1:B2)", "#VALUE!"},
      {"=SUMPRODUCT(A1:A3,2)", "12"},
      {"=SUMPRODUCT(A1:A3,D1:F1)", "36"},  // a column by a row: 6 x 6
      {"=SUMPRODUCT(A1:A2,H1:H2)", "#DIV/0!"},
      {"=SUMPRODUCT(IF(A1:A3>1,B1:B3))", "6"},
      {"=SUMPRODUCT(IF(A1:A3>1,A1:A3,10))", "15"},
      {"=SUMPRODUCT(IF(TRUE,A1:A3,0))", "6"},
      {"=SUMPRODUCT(IF(A1:A3>0,D1:F1))", "3"},  // the one-row branch repeats down at column 0
      {"=SUMPRODUCT(IF(A1:A3>0,1,2,3))", "#VALUE!"},
      {"=SUMPRODUCT(IF(A1:A3>1,H1:H3))", "5"},   // the error's place is not selected
      {"=SUMPRODUCT(IF(A1:A3<2,H1:H3))", "#DIV/0!"},
      {"=SUMPRODUCT(((A1:A3)*(2)))", "12"},
      {"=SUMPRODUCT(-0*A1)", "0"},
      {"=SUMPRODUCT(1E308,10)", "#NUM!"},
      {"=SUMPRODUCT({1,2;3,4},{1,1;1,1})", "10"},
      {"=SUMPRODUCT({1,2;3,4},{1,2,3})", "#VALUE!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(wb.value_of(c.formula)), c.expected) << c.formula;
    EXPECT_EQ(show(wb.what_if(c.formula, {})), c.expected) << "what-if " << c.formula;
  }
  // A condition holding a text declines to the general path, which sums IF's own result.
  EXPECT_EQ(show(wb.value_of("=SUMPRODUCT(IF(G1:G3,A1:A3))")), show(wb.value_of("=SUM(IF(G1:G3,A1:A3))")));
  const CellValue err = wb.value_of("=SUMPRODUCT(A1:A2,H1:H2)");
  EXPECT_FALSE(err.has_error_message());
}

TEST(SumProduct, ColumnByRowIsCapped) {
  Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"A1", "1"}, {"A1048576", "1"}, {"B1", "1"}, {"D1", "1"}}, 1048576, 4}});
  // 1,048,576 rows by 2 columns multiply out to more than 2,000,000 products.
  EXPECT_EQ(show(wb.value_of("=SUMPRODUCT(A:A,B1:C1)")), "#CALC!");
  EXPECT_EQ(show(wb.value_of("=SUMPRODUCT(A:A,B1)")), "2");
}

TEST(SumProduct, Conversions) {
  auto arr = CellValue::array_from_rows(
      {{CellValue::number(1), CellValue::number(0)}, {CellValue::boolean(true), CellValue()}});
  auto mask = eval::value_as_mask(arr);
  ASSERT_TRUE(mask);
  EXPECT_EQ(*mask, (std::vector<std::vector<std::uint8_t>>{{1, 0}, {1, 0}}));
  EXPECT_FALSE(eval::value_as_mask(CellValue::array_from_rows({{CellValue::text("a")}})));
  EXPECT_FALSE(eval::value_as_mask(CellValue::error(CellErrorKind::Na)));
  EXPECT_EQ(eval::value_as_mask(CellValue::number(-0.0)), (std::vector<std::vector<std::uint8_t>>{{0}}));
  EXPECT_EQ(eval::value_as_number(CellValue::text("5")), 0.0);
  EXPECT_EQ(eval::value_as_number(CellValue::error(CellErrorKind::Ref)).error(), CellErrorKind::Ref);
  EXPECT_EQ(eval::value_as_number(arr).error(), CellErrorKind::Value);
  // An empty matrix passes the shape check and contributes zeros.
  std::vector<eval::NumericMatrix> ms{{{1, 2}, 2, 1}, {{}, 0, 0}};
  EXPECT_EQ(show(eval::sum_of_products(ms)), "0");
}

}  // namespace
