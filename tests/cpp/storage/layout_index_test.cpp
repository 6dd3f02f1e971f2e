// Offsets and hit-testing of the layout index under sizes and hidden rows.
#include <gtest/gtest.h>

#include "storage/layout_index.h"

namespace {

using storage::LayoutIndex;

TEST(LayoutIndex, OffsetsFollowSizesAndHiddenRows) {
  LayoutIndex rows(100, 20.0);
  EXPECT_EQ(rows.offset_of(0), 0.0);
  EXPECT_EQ(rows.offset_of(10), 200.0);
  EXPECT_EQ(rows.offset_of(150), 3000.0);
  rows.set_size(3, 30.0);
  EXPECT_EQ(rows.offset_of(4), 90.0);
  EXPECT_EQ(rows.offset_of(10), 210.0);
  rows.hide(3);
  EXPECT_EQ(rows.offset_of(4), 60.0);
  rows.hide(3);  // twice changes nothing
  EXPECT_EQ(rows.offset_of(4), 60.0);
  rows.set_size(3, 40.0);  // recorded while hidden
  EXPECT_EQ(rows.offset_of(4), 60.0);
  EXPECT_EQ(rows.size_of(3), 0.0);
  rows.unhide(3);
  EXPECT_EQ(rows.offset_of(4), 100.0);
  rows.unhide(3);
  EXPECT_EQ(rows.offset_of(4), 100.0);
  rows.set_size(3, 20.0);
  EXPECT_TRUE(rows.custom_sizes().empty());
  for (std::uint64_t past : {100u, 500u}) {
    rows.set_size(past, 99.0);
    rows.hide(past);
  }
  EXPECT_EQ(rows.offset_of(150), 3000.0);
  EXPECT_TRUE(rows.hidden().empty());
  EXPECT_EQ(rows.offsets_in_range(98, 200), (std::vector<double>{1960.0, 1980.0}));
  EXPECT_TRUE(rows.offsets_in_range(100, 200).empty());
}

TEST(LayoutIndex, IndexAtPixel) {
  LayoutIndex rows(100, 20.0);
  struct Case {
    double pixel;
    std::uint32_t index;
  };
  for (auto c : {Case{0, 0}, Case{19.9, 0}, Case{20, 1}, Case{-5, 0}, Case{1e9, 99}})
    EXPECT_EQ(rows.index_at_offset(c.pixel), c.index) << c.pixel;
  rows.hide(0);
  EXPECT_EQ(rows.index_at_offset(0), 1u);
  rows.set_size(1, 50.0);
  EXPECT_EQ(rows.index_at_offset(49.9), 1u);
  EXPECT_EQ(rows.index_at_offset(50), 2u);
  EXPECT_EQ(LayoutIndex(0, 20.0).index_at_offset(100), 0u);
  EXPECT_EQ(LayoutIndex(0, 20.0).offset_of(3), 60.0);
}

}  // namespace
