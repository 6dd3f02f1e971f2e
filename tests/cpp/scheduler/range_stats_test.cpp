#include "scheduler/range_stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using scheduler::number_key;
using values::CellErrorKind;
using values::CellValue;

TEST(RangeStats, CountsAndMoments) {
  std::vector<CellValue> v{CellValue::number(2), CellValue::number(1), CellValue::number(2), CellValue::text("a"),
                           CellValue::text("A"), CellValue::boolean(true), CellValue(),
                           CellValue::error(CellErrorKind::Na)};
  auto st = scheduler::range_value_stats(v);
  EXPECT_EQ(st.numbers, (std::vector<double>{1, 2, 2}));
  EXPECT_EQ(st.number_counts.at(number_key(1)), 1u);
  EXPECT_EQ(st.number_counts.at(number_key(2)), 2u);
  EXPECT_EQ(st.text_counts.size(), 1u);
  EXPECT_EQ(st.text_counts.at("a"), 2u);
  EXPECT_EQ(st.boolean_counts.at(true), 1u);
  EXPECT_FALSE(st.boolean_counts.contains(false));
  EXPECT_EQ(st.count, 3u);
  EXPECT_EQ(st.min, 1);
  EXPECT_EQ(st.max, 2);
  EXPECT_EQ(st.sum, 5);
  EXPECT_DOUBLE_EQ(st.mean, 5.0 / 3);
  EXPECT_DOUBLE_EQ(st.std_dev, std::sqrt(1.0 / 3));
}

TEST(RangeStats, SingleNoneAndSignedZero) {
  auto one = scheduler::range_value_stats(std::vector<CellValue>{CellValue::number(7)});
  EXPECT_EQ(one.std_dev, 0);
  EXPECT_EQ(one.min, 7);
  EXPECT_EQ(one.max, 7);
  EXPECT_EQ(one.mean, 7);
  EXPECT_EQ(one.sum, 7);

  auto none = scheduler::range_value_stats(std::vector<CellValue>{CellValue::text("x"), CellValue::boolean(false)});
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.mean, 0);
  EXPECT_EQ(none.text_counts.at("x"), 1u);
  EXPECT_EQ(none.boolean_counts.at(false), 1u);

  auto zeros = scheduler::range_value_stats(std::vector<CellValue>{CellValue::number(-0.0), CellValue::number(0)});
  EXPECT_EQ(zeros.number_counts.size(), 1u);
  EXPECT_EQ(zeros.number_counts.at(0), 2u);
}

TEST(RangeStats, LargeRangesSortAscending) {
  std::vector<CellValue> v;
  for (int i = 30; i > 0; --i) v.push_back(CellValue::number(i % 7));
  auto st = scheduler::range_value_stats(v);
  EXPECT_TRUE(std::ranges::is_sorted(st.numbers));
  EXPECT_EQ(st.count, 30u);
}

TEST(RangeStats, NumericTexts) {
  auto st = scheduler::range_value_stats(std::vector<CellValue>{
      CellValue::text("5"), CellValue::text("5.0"), CellValue::text("1e3"), CellValue::text("abc"),
      CellValue::text(" 5"), CellValue::text("10"), CellValue::text("10"), CellValue::text("10"),
      CellValue::text("+.5"), CellValue::text("-3."), CellValue::text("Inf"), CellValue::text("nan(1)")});
  const auto& m = st.numeric_text_counts;
  EXPECT_EQ(m.at(number_key(5)), 2u);
  EXPECT_EQ(m.at(number_key(10)), 3u);
  EXPECT_EQ(m.at(number_key(0.5)), 1u);
  EXPECT_EQ(m.at(number_key(-3)), 1u);
  EXPECT_EQ(m.at(number_key(INFINITY)), 1u);
  EXPECT_FALSE(m.contains(number_key(1000)));
  EXPECT_EQ(m.size(), 5u);
}

}  // namespace
