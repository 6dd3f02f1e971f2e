#include <gtest/gtest.h>

#include "base/fault.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

using namespace values;

TEST(CellValue, CopiesShareTheirPayload) {
  CellValue t = CellValue::text("hello");
  CellValue u = t;
  EXPECT_TRUE(u.text_shared().same_rep(t.text_shared()));
  EXPECT_EQ(t.text_shared().use_count(), 2u);
  CellValue moved = std::move(u);
  EXPECT_TRUE(u.is_null());
  EXPECT_EQ(moved.text_view(), "hello");
  moved = CellValue::number(2);
  EXPECT_EQ(t.text_shared().use_count(), 1u);

  CellValue a = CellValue::array({CellValue::number(1), CellValue::text("x")}, 2);
  CellValue b = a;
  EXPECT_EQ(&a.as_array(), &b.as_array());
  EXPECT_EQ(b.as_array().at(0, 1).text_view(), "x");
  b = a;  // self-sharing assignment keeps the payload alive
  EXPECT_EQ(b.as_array().cols(), 2u);
}

TEST(CellValue, ErrorsCarryOptionalMessages) {
  CellValue e = CellValue::error(CellErrorKind::Num, "MOD: divisor must not be 0");
  EXPECT_TRUE(e.is_error());
  EXPECT_EQ(e.error_kind(), CellErrorKind::Num);
  EXPECT_EQ(e.error_message(), "MOD: divisor must not be 0");
  EXPECT_FALSE(CellValue::error(CellErrorKind::Na).has_error_message());
  EXPECT_EQ(error_text(CellErrorKind::Circ), "#REF!");
}

TEST(CellArray, ShapeRules) {
  std::vector<CellValue> six(6, CellValue::number(1));
  auto bad = CellArray::make(six, 4);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().debug(), "ShapeMismatch { data_len: 6, cols: 4 }");
  auto zero = CellArray::make(std::vector<CellValue>(3), 0);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().debug(), "ZeroCols");
  auto empty = CellArray::make({}, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rows(), 0u);

  auto n = [](double d) { return CellValue::number(d); };
  CellArray ragged = CellArray::from_rows({{n(1), n(2)}, {n(3)}, {n(4)}});  // only the total length counts
  EXPECT_EQ(ragged.rows(), 2u);
  EXPECT_EQ(ragged.at(1, 0).as_number(), 3);
  EXPECT_THROW(ragged.row(2), base::Fault);
  EXPECT_THROW(ragged.col(2), base::Fault);
  EXPECT_THROW(CellValue::array(six, 4), base::Fault);
  EXPECT_EQ(ragged.col(1)[1].as_number(), 4);
}

TEST(ErrorLiterals, ExactLengthAnyCase) {
  EXPECT_EQ(error_kind_from_text("#n/a"), CellErrorKind::Na);
  EXPECT_EQ(error_kind_from_text("#Div/0!"), CellErrorKind::Div0);
  EXPECT_EQ(error_kind_from_text("#getting_data"), CellErrorKind::GettingData);
  EXPECT_EQ(error_kind_from_text("#REF!"), CellErrorKind::Ref);
  EXPECT_EQ(error_kind_from_text(" #N/A"), std::nullopt);
  EXPECT_EQ(error_kind_from_text("#N/A "), std::nullopt);
}

TEST(ComputeError, Texts) {
  EXPECT_EQ(ComputeError::cycle(1).text(), "Cycle detected involving 1 cells");
  EXPECT_EQ(ComputeError::parse("formula is empty", 0).text(), "Parse error: formula is empty");
  EXPECT_EQ(ComputeError::operation_limit().text(), "Operation limit exceeded");
  EXPECT_EQ(ComputeError::depth_limit().text(), "Depth limit exceeded");
  EXPECT_EQ(ComputeError::deadline_exceeded().text(), "Deadline exceeded");
  EXPECT_EQ(ComputeError::invalid_input("x").text(), "Invalid input: x");
  EXPECT_EQ(ComputeError::cycle(3).debug(), "Cycle { cell_count: 3 }");
}
