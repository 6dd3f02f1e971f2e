// Outline records as JSON: left-out keys, the grouping configuration and
// where a group's symbol goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/spec.h"
#include "model/outline_records.h"

namespace {

using namespace model;

OutlineGroup rows_2_to_5() {
  return OutlineGroup{.id = "g1", .sheet_id = "s", .axis = OutlineAxis::Row, .start = 2, .end = 5, .level = 1};
}

TEST(OutlineRecords, GroupKeys) {
  OutlineGroup plain = rows_2_to_5();
  EXPECT_EQ(json::to_json(plain), R"({"id":"g1","sheetId":"s","axis":"row","start":2,"end":5,"level":1,"collapsed":false})");
  OutlineGroup nested = rows_2_to_5();
  nested.axis = OutlineAxis::Column;
  nested.collapsed = true;
  nested.parent_id = "g0";
  nested.hidden = true;
  nested.collapsed_on_member = true;
  EXPECT_EQ(json::to_json(nested),
            R"({"id":"g1","sheetId":"s","axis":"column","start":2,"end":5,"level":1,"collapsed":true,"parentId":"g0",)"
            R"("hidden":true,"collapsedOnMember":true})");
  // Read back, the flags left out are false.
  auto back = json::read_text<OutlineGroup>(json::to_json(plain));
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(back->hidden);
  EXPECT_EQ(json::to_json(*back), json::to_json(plain));
}

TEST(OutlineRecords, GroupingConfigAndLists) {
  EXPECT_EQ(json::to_json(SheetGroupingConfig{.summary_rows_below = true,
                                                  .summary_columns_right = false,
                                                  .show_outline_symbols = true,
                                                  .show_outline_level_buttons = false}),
            R"({"rowGroups":[],"columnGroups":[],"summaryRowsBelow":true,"summaryColumnsRight":false,)"
            R"("showOutlineSymbols":true,"showOutlineLevelButtons":false})");
  EXPECT_EQ(write_outline_level_entries({{.index = 3, .level = 2, .visible = false, .is_summary = true, .group_ids = {"g0", "g1"}},
                                         {.index = 4, .level = 0, .visible = true, .is_summary = false, .group_ids = {}}}),
            R"([{"index":3,"level":2,"visible":false,"isSummary":true,"groupIds":["g0","g1"]},)"
            R"({"index":4,"level":0,"visible":true,"isSummary":false,"groupIds":[]}])");
  EXPECT_EQ(write_outline_level_buttons({{1, OutlineAxis::Row}, {2, OutlineAxis::Column}}),
            R"([{"level":1,"axis":"row"},{"level":2,"axis":"column"}])");
  EXPECT_EQ(write_outline_symbols({}), "[]");
}

TEST(OutlineRecords, SymbolPlace) {
  const OutlineGroup g = rows_2_to_5();
  EXPECT_EQ(OutlineSymbol::of(g, true).index, 5u);
  EXPECT_EQ(OutlineSymbol::of(g, false).index, 2u);
  EXPECT_EQ(write_outline_symbols({OutlineSymbol::of(g, true)}),
            R"([{"id":"g1","axis":"row","index":5,"level":1,"collapsed":false,"groupId":"g1"}])");
}

}  // namespace
