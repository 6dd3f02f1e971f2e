// The computed pivot's JSON text and the expansion state read from the host.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "json/spec.h"
#include "model/pivot_result.h"

namespace {

using model::PivotExpansionState;
using values::CellValue;
using Keys = std::unordered_set<std::string>;

TEST(PivotResultJson, EmptyResultKeepsEveryAlwaysWrittenKey) {
  model::PivotResult r;
  r.source_row_count = 3;
  EXPECT_EQ(r.to_json(),
            R"({"columnHeaders":[],"rows":[],"grandTotals":{},"sourceRowCount":3,)"
            R"("renderedBounds":{"totalRows":0,"totalCols":0,"firstDataRow":0,"firstDataCol":0}})");
  r.errors = std::vector<std::string>{"Group hierarchy exceeds maximum of 100000 nodes"};
  EXPECT_NE(r.to_json().find(R"(,"errors":["Group hierarchy exceeds maximum of 100000 nodes"]})"), std::string::npos);
}

TEST(PivotResultJson, HeaderCellsRowsAndTotalsInKeyOrder) {
  model::PivotHeaderCell top;
  top.key = "T:a";
  top.value = CellValue::text("a");
  top.field_id = "f0";
  top.span = 2;
  top.is_expandable = true;
  top.child_keys = std::vector<std::string>{"T:a\x01", "x"};
  model::PivotHeaderCell leaf;
  leaf.key = "k";
  leaf.field_id = "f1";
  leaf.depth = 1;
  leaf.parent_key = "T:a";
  model::PivotResult r;
  r.column_headers.push_back({{top}, "f0"});
  r.rows.push_back({"k", {leaf}, {CellValue::number(2), CellValue{}}, 1, true, false});
  r.grand_totals.row = std::vector<CellValue>{CellValue::number(1)};
  r.grand_totals.column = std::vector<std::vector<CellValue>>{{}, {CellValue::number(3)}};
  r.grand_totals.row_label = "";
  r.rendered_bounds = {4, 3, 1, 1};
  EXPECT_EQ(r.to_json(),
            R"({"columnHeaders":[{"headers":[{"key":"T:a","value":"a","fieldId":"f0","depth":0,"span":2,)"
            R"("isExpandable":true,"isExpanded":false,"isSubtotal":false,"isGrandTotal":false,)"
            R"("childKeys":["T:a\u0001","x"]}],"fieldId":"f0"}],)"
            R"("rows":[{"key":"k","headers":[{"key":"k","value":null,"fieldId":"f1","depth":1,"span":1,)"
            R"("isExpandable":false,"isExpanded":false,"isSubtotal":false,"isGrandTotal":false,"parentKey":"T:a"}],)"
            R"("values":[2.0,null],"depth":1,"isSubtotal":true,"isGrandTotal":false}],)"
            R"("grandTotals":{"row":[1.0],"column":[[],[3.0]],"rowLabel":""},"sourceRowCount":0,)"
            R"("renderedBounds":{"totalRows":4,"totalCols":3,"firstDataRow":1,"firstDataCol":1}})");
}

TEST(PivotExpansionStateReader, SetsFromListsAndFlagObjects) {
  struct Case {
    const char* text;
    Keys rows;
    Keys columns;
  };
  const Case cases[] = {
      {"{}", {}, {}},
      {R"({"expandedRows":["a","a"]})", {"a"}, {}},
      {R"({"expandedRows":{"a":true,"b":false}})", {"a"}, {}},
      {R"({"expandedRows":{"a":true,"a":false},"expandedColumns":["c"]})", {}, {"c"}},
      {R"({"other":[1,{}],"expandedColumns":null})", {}, {}},
      {R"([["r"],{"c":true}])", {"r"}, {"c"}},
      {R"([["r"]])", {"r"}, {}},
      {"[]", {}, {}},
  };
  for (const Case& c : cases) {
    auto s = PivotExpansionState::deserialize(c.text);
    ASSERT_TRUE(s) << c.text << ": " << s.error().message;
    EXPECT_EQ(s->expanded_rows, c.rows) << c.text;
    EXPECT_EQ(s->expanded_columns, c.columns) << c.text;
  }
}

TEST(PivotExpansionStateReader, RefusalsNameTheUnionTheStructOrTheKey) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"expandedRows":[1]})", "data did not match any variant of untagged enum SetOrMap"},
      {R"({"expandedRows":{"a":1}})", "data did not match any variant of untagged enum SetOrMap"},
      {R"({"expandedColumns":"a"})", "data did not match any variant of untagged enum SetOrMap"},
      {R"({"expandedRows":[],"expandedRows":[]})", "duplicate field `expandedRows`"},
      {"7", "invalid type: integer `7`, expected struct Helper"},
  };
  for (const Case& c : cases) {
    auto s = PivotExpansionState::deserialize(c.text);
    ASSERT_FALSE(s) << c.text;
    EXPECT_EQ(s.error().message, c.message) << c.text;
  }
}

TEST(PivotResultJson, SpecsPassTheCatalogueCheck) {
  const auto problems = json::check_catalogue({
      json::catalogue_entry<model::PivotResult>(),
      json::catalogue_entry<model::PivotHeaderCell>(),
      json::catalogue_entry<model::PivotExpansionState::Helper>(),
  });
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace
