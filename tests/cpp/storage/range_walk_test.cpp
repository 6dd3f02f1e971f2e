// The range walk gathers the positions that hold something when the
// rectangle is large and visits every position when it is small: both
// give the same listing.
#include <gtest/gtest.h>

#include <string>

#include "../common/engine_fixture.h"
#include "storage/merge_methods.h"
#include "storage/range_grids.h"
#include "storage/range_walk.h"

namespace {

// Values, a spill (B7 =SEQUENCE(3,2)), an error and a merge over D1:E2.
constexpr const char* kBook = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":30,"cols":12,"cells":[
    {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":3,"value":7},
    {"cellId":"00000000-0000-0000-0000-000000000012","row":2,"col":0,"value":"x"},
    {"cellId":"00000000-0000-0000-0000-000000000013","row":6,"col":1,"value":null,"formula":"=SEQUENCE(3,2)"},
    {"cellId":"00000000-0000-0000-0000-000000000014","row":20,"col":11,"value":null,"formula":"=1/0"},
    {"cellId":"00000000-0000-0000-0000-000000000015","row":29,"col":0,"value":null}]}]})js";

std::string listing(storage::StorageEngine& e, const storage::WalkRect& rect) {
  std::string out;
  auto ok = storage::walk_range(e, base::SheetId{0, 1}, rect, {}, [&](const storage::WalkedCell& c) {
    out += std::to_string(c.row) + "," + std::to_string(c.col) + ":" + (c.id ? base::id_hex(*c.id).substr(28) : "-") +
           "=" + c.display + (c.formula ? *c.formula : "") + ";";
  });
  EXPECT_TRUE(ok.has_value());
  return out;
}

TEST(RangeWalk, GatheredPositionsEqualEveryPosition) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_TRUE(e);
  ASSERT_TRUE(storage::merge_range(*e, base::SheetId{0, 1}, {0, 3, 1, 4}).has_value());
  std::string by_rows;
  for (std::uint32_t r = 0; r < 30; ++r)
    for (std::uint32_t c = 0; c < 12; ++c) by_rows += listing(*e, {r, c, r, c});
  EXPECT_EQ(listing(*e, {0, 0, 1048575, 16383}), by_rows);
  EXPECT_EQ(by_rows, "0,3:0011=7;0,4:0011=7;1,3:0011=7;1,4:0011=7;2,0:0012=x;6,1:0013=1=SEQUENCE(3,2);6,2:0013=2;"
                     "7,1:0013=3;7,2:0013=4;8,1:0013=5;8,2:0013=6;20,11:0014=#DIV/0!=1/0;");
  // Inverted rectangles list nothing.
  EXPECT_EQ(listing(*e, {5, 0, 0, 11}), "");
}

TEST(RangeWalk, SelectionFiguresAlikeForSmallAndWholeSheetRectangles) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_TRUE(e);
  const base::SheetId s{0, 1};
  ASSERT_TRUE(storage::merge_range(*e, s, {0, 3, 1, 4}).has_value());
  const std::string small = storage::selection_aggregates(*e, s, {{{0, 0, 29, 11}}});
  EXPECT_EQ(small, storage::selection_aggregates(*e, s, {{{0, 0, 1048575, 16383}}}));
  // 7, the spill's source (1) and the error; the spilled elements have no cells.
  EXPECT_EQ(small, R"({"sum":8.0,"count":4,"numericCount":2,"average":4.0,"min":1.0,"max":7.0})");
}

TEST(RangeWalk, RefusesPastTheListingCap) {
  auto e = engine_test::from_snapshot(R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S1",
    "rows":3000,"cols":1000,"cells":[]}]})");
  ASSERT_TRUE(e);
  // A merge covering the whole sheet would list every position.
  ASSERT_TRUE(storage::merge_range(*e, base::SheetId{0, 1}, {0, 0, 2999, 999}).has_value());
  auto walked = storage::walk_range(*e, base::SheetId{0, 1}, {0, 0, 2999, 999}, {}, [](const storage::WalkedCell&) {});
  ASSERT_FALSE(walked.has_value());
  EXPECT_NE(walked.error().text().find("2000000"), std::string::npos);
}

}  // namespace
