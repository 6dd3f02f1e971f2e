#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "values/dense_kernels.h"

using namespace values;

TEST(DenseKernels, MinMaxOverCoveredRows) {
  const double nan = std::nan("");
  std::vector<double> v = {5, nan, -2, 9, -0.0};  // rows 10..14
  DenseColumnView col{10, v};
  EXPECT_FALSE(dense_column_max(col, 0, 5));
  EXPECT_EQ(dense_column_max(col, 8, 12), 5);  // reads rows 10..12 only
  EXPECT_EQ(dense_column_min(col, 8, 12), -2);
  EXPECT_EQ(dense_column_max(col, 0, 4294967295u), 9);
  EXPECT_FALSE(dense_column_max(col, 11, 11));  // a NaN row holds no number
  EXPECT_FALSE(dense_column_min(col, 15, 20));
  EXPECT_FALSE(dense_column_min(col, 12, 11));
  EXPECT_EQ(dense_column_max(col, 14, 14), 0);
  DenseColumnView negative_start{-3, v};
  EXPECT_EQ(dense_column_max(negative_start, 0, 1), 9);  // indexes 3 and 4
  EXPECT_FALSE(dense_column_max(DenseColumnView{0, {}}, 0, 10));
}

TEST(DenseKernels, MaskedSum) {
  std::vector<double> v(70, 1.0);
  v[2] = std::nan("");
  std::vector<std::uint64_t> words = {~0ull, ~0ull};
  EXPECT_EQ(dense_masked_sum(v, {words, 128}, 0, 100), 69);  // cut at the values, NaN skipped
  EXPECT_EQ(dense_masked_sum(v, {words, 10}, 0, 100), 9);    // mask shorter than the values
  EXPECT_EQ(dense_masked_sum(v, {words, 1000}, 0, 100), 69);  // a length past the words is cut to them
  std::vector<std::uint64_t> odd = {0xAAAAAAAAAAAAAAAAull};
  EXPECT_EQ(dense_masked_sum(v, {odd, 64}, 0, 8), 4);
  EXPECT_EQ(dense_masked_sum(v, {odd, 64}, 5, 5), 0);
  EXPECT_EQ(dense_masked_sum(v, {odd, 64}, 9, 3), 0);
}
