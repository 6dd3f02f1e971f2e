// Offsets and hit-testing of the layout index under sizes and hidden rows.
#include <gtest/gtest.h>

#include <map>
#include <set>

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

namespace {

// A grown layout answers as one built at the larger count with the same sizes.
TEST(LayoutIndex, GrowingKeepsSizesAndAddsDefaultEntries) {
  for (std::uint64_t from : {0u, 1u, 5u, 7u, 8u, 100u}) {
    LayoutIndex grown(from, 20.0);
    LayoutIndex built(300, 20.0);
    for (std::uint64_t i = 0; i < from; i += 3) {
      grown.set_size(i, 35.0 + static_cast<double>(i));
      built.set_size(i, 35.0 + static_cast<double>(i));
    }
    for (std::uint64_t i = 1; i < from; i += 4) {
      grown.hide(i);
      built.hide(i);
    }
    grown.grow(300);
    grown.grow(200);  // never shrinks
    ASSERT_EQ(grown.count(), 300u);
    for (std::uint64_t i = 0; i <= 310; ++i) {
      EXPECT_EQ(grown.offset_of(i), built.offset_of(i)) << from << " " << i;
      EXPECT_EQ(grown.size_of(i), built.size_of(i)) << from << " " << i;
    }
    for (double p : {0.0, 19.9, 20.0, 100.0, 999.5, 5000.0, 1e9})
      EXPECT_EQ(grown.index_at_offset(p), built.index_at_offset(p)) << from << " " << p;
    // Entries past the old count take sizes and flags now.
    grown.set_size(250, 60.0);
    grown.hide(260);
    EXPECT_EQ(grown.offset_of(300), built.offset_of(300) + 40.0 - 20.0);
  }
}

}  // namespace

namespace {

// The stored overrides against a plain list of sizes, over mixed edits on
// a layout of the largest row count.
TEST(LayoutIndex, SparseOverridesMatchAPlainList) {
  const std::uint64_t n = 1048576;
  LayoutIndex rows(n, 20.0);
  std::map<std::uint64_t, double> sizes;  // index -> size, where not the default
  std::set<std::uint64_t> hidden;
  std::uint64_t state = 12345;
  auto next = [&] { return (state = state * 6364136223846793005ULL + 1442695040888963407ULL) >> 33; };
  for (int step = 0; step < 400; ++step) {
    const std::uint64_t i = next() % 64 == 0 ? n - 1 - next() % 4 : next() % 200;
    switch (next() % 4) {
      case 0: rows.set_size(i, 5.0 * static_cast<double>(next() % 8)); break;
      case 1: rows.hide(i); break;
      case 2: rows.unhide(i); break;
      default: rows.set_size(i, 20.0); break;
    }
    // The plain model, from what the index says it stores.
    sizes = rows.custom_sizes();
    hidden = rows.hidden();
    if (step % 40 != 0) continue;
    auto plain_size = [&](std::uint64_t j) {
      if (hidden.contains(j)) return 0.0;
      auto it = sizes.find(j);
      return it == sizes.end() ? 20.0 : it->second;
    };
    auto plain_offset = [&](std::uint64_t j) {
      double at = 20.0 * static_cast<double>(j);
      std::set<std::uint64_t> touched(hidden);
      for (const auto& [k, v] : sizes) touched.insert(k);
      for (std::uint64_t k : touched)
        if (k < j) at += plain_size(k) - 20.0;
      return at;
    };
    for (std::uint64_t j : std::initializer_list<std::uint64_t>{0, 1, 7, 150, 199, 200, 5000, n - 5, n - 2, n - 1, n}) {
      const double at = plain_offset(j);
      EXPECT_DOUBLE_EQ(rows.offset_of(j), at) << j;
      if (j < n) {
        EXPECT_EQ(rows.size_of(j), plain_size(j));
        // The pixel at an index's start lies on it, unless it is hidden.
        if (plain_size(j) > 0) EXPECT_EQ(rows.index_at_offset(at), j);
      }
    }
  }
  EXPECT_EQ(rows.index_at_offset(1e18), n - 1);
}

}  // namespace
