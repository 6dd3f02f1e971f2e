// Filters, column criteria and sort states as JSON: accepted forms and their
// write-back, exact refusals, and the host's argument readers.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "json/argument.h"
#include "json/spec.h"
#include "model/refusals.h"
#include "model/filter_records.h"

namespace {

using namespace model;

using model_test::expect_refused_unplaced;

TEST(FilterRecords, CriteriaReadAndWriteBack) {
  struct Case {
    std::string in, out;  // out empty: written as in
  };
  const std::vector<Case> cases = {
      {R"({"type":"values","values":[]})", R"({"type":"values","values":[],"include_blanks":false})"},
      // The tag may come last; unknown keys are skipped.
      {R"({"values":["a"],"type":"values","extra":1})", R"({"type":"values","values":["a"],"include_blanks":false})"},
      // Mixed values keep their kinds and order.
      {R"({"type":"values","values":[1,"b",true,null,2.5],"include_blanks":true})", ""},
      {R"({"type":"topBottom","direction":"top","count":10,"by":"items"})",
       R"({"type":"topBottom","direction":"top","count":10.0,"by":"items"})"},
      {R"({"type":"condition","logic":"or","conditions":[{"operator":"between","value":1,"value2":5},)"
       R"({"operator":"isBlank","value":null}]})",
       R"({"type":"condition","conditions":[{"operator":"between","value":1,"value2":5},{"operator":"isBlank"}],)"
       R"("logic":"or"})"},
      // Conditions in array form; a note key is skipped.
      {R"({"type":"condition","logic":"and","conditions":[["lessThan",3,null],)"
       R"({"operator":"between","value":1,"value2":5,"note":"x"}]})",
       R"({"type":"condition","conditions":[{"operator":"lessThan","value":3},)"
       R"({"operator":"between","value":1,"value2":5}],"logic":"and"})"},
      // Names as one-key objects with null or {}.
      {R"({"type":"condition","logic":{"or":null},"conditions":[{"operator":{"contains":{}},"value":"x"}]})",
       R"({"type":"condition","conditions":[{"operator":"contains","value":"x"}],"logic":"or"})"},
      {R"({"type":"topBottom","direction":{"top":{}},"count":2.5,"by":{"sum":null}})",
       R"({"type":"topBottom","direction":"top","count":2.5,"by":"sum"})"},
      {R"({"type":"dynamic","rule":"thisQuarter"})", ""},
      {R"({"type":"color","color":"#FF0000","by_font":true})", ""},
      // The array form: tag first, fields in order.
      {R"(["values",["x"]])", R"({"type":"values","values":["x"],"include_blanks":false})"},
      {R"(["dynamic","today"])", R"({"type":"dynamic","rule":"today"})"},
  };
  for (const auto& c : cases) {
    auto f = json::read_text<ColumnFilter>(c.in);
    ASSERT_TRUE(f) << c.in << ": " << f.error().text();
    EXPECT_EQ(json::to_json(*f), c.out.empty() ? c.in : c.out) << c.in;
  }
  auto rule = json::read_text<ColumnFilter>(R"({"type":"dynamic","rule":"thisQuarter"})");
  EXPECT_EQ(static_cast<int>(std::get<DynamicCriterion>(*rule).rule), 11);
}

TEST(FilterRecords, CriteriaRefusals) {
  const std::string ops =
      "expected one of `equals`, `notEquals`, `greaterThan`, `greaterThanOrEqual`, `lessThan`, `lessThanOrEqual`, "
      "`beginsWith`, `endsWith`, `contains`, `notContains`, `between`, `notBetween`, `isBlank`, `isNotBlank`, "
      "`aboveAverage`, `belowAverage`";
  const std::string cond = R"({"type":"condition","logic":"and","conditions":)";
  expect_refused_unplaced<ColumnFilter>({
      {"5", "invalid type: integer `5`, expected internally tagged enum ColumnFilter"},
      {R"({"type":"values"})", "missing field `values`"},
      {R"({"values":[]})", "missing field `type`"},
      {R"({"type":"color","color":"#FF0000"})", "missing field `by_font`"},
      {R"({"type":"condition","conditions":[{"operator":"equals","value":5}]})", "missing field `logic`"},
      {R"({"type":"topBottom","count":10,"by":"items"})", "missing field `direction`"},
      {R"({"type":"dynamic","rule":"thisQuarter","type":"dynamic"})", "duplicate field `type`"},
      {R"({"type":"values","values":[],"values":[]})", "duplicate field `values`"},
      {R"({"type":"Values","values":[]})",
       "unknown variant `Values`, expected one of `values`, `condition`, `topBottom`, `dynamic`, `color`"},
      {R"({"type":"dynamic","rule":"yearToDate"})",
       "unknown variant `yearToDate`, expected one of `aboveAverage`, `belowAverage`, `today`, `yesterday`, "
       "`tomorrow`, `thisWeek`, `lastWeek`, `nextWeek`, `thisMonth`, `lastMonth`, `nextMonth`, `thisQuarter`, "
       "`lastQuarter`, `nextQuarter`, `thisYear`, `lastYear`, `nextYear`"},
      {cond + R"([{"operator":"startsWith"}]})", "unknown variant `startsWith`, " + ops},
      {cond + R"([{"operator":"Equals"}]})", "unknown variant `Equals`, " + ops},
      {cond + R"([["lessThan",3]]})", "invalid length 2, expected struct FilterCondition with 3 elements"},
      {cond + R"([{"value":1}]})", "missing field `operator`"},
      {cond + R"([{"operator":"equals","operator":"equals"}]})", "duplicate field `operator`"},
      {cond + R"({"operator":"equals"}})", "invalid type: map, expected a sequence"},
      {cond + R"([{"operator":{"contains":1}}]})", "invalid type: integer `1`, expected unit"},
      {cond + R"([{"operator":3}]})", "invalid type: integer `3`, expected string or map"},
      {cond + R"([7]})", "invalid type: integer `7`, expected struct FilterCondition"},
      {R"({"type":"condition","logic":"xor","conditions":[]})", "unknown variant `xor`, expected `and` or `or`"},
      {R"({"type":"topBottom","direction":{"top":null,"bottom":null},"count":1,"by":"items"})",
       "invalid value: map, expected map with a single key"},
      {R"({"type":"topBottom","direction":1,"count":1,"by":"items"})",
       "invalid type: integer `1`, expected string or map"},
      {R"(["dynamic"])", "invalid length 0, expected struct variant ColumnFilter::Dynamic with 1 element"},
      {R"(["topBottom","top",1])",
       "invalid length 2, expected struct variant ColumnFilter::TopBottom with 3 elements"},
  });
}

TEST(FilterRecords, ColumnFilterMapAndSortState) {
  auto empty = parse_column_filters(" {} ");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // A key given twice keeps the later criterion.
  auto twice = parse_column_filters(R"({"k":{"type":"dynamic","rule":"today"},"k":{"type":"dynamic","rule":"tomorrow"}})");
  ASSERT_TRUE(twice) << twice.error().text();
  ASSERT_EQ(twice->size(), 1u);
  EXPECT_EQ(std::get<DynamicCriterion>(twice->at("k")).rule, DynamicFilterRule::Tomorrow);
  EXPECT_FALSE(parse_column_filters(R"({"k":{"type":"dynamic","rule":"today"}} x)"));
  EXPECT_FALSE(parse_column_filters(R"({"k":{"type":"nope"},"j":{"type":"dynamic","rule":"today"}})"));

  auto s = parse_filter_sort_state(R"({"sortBy":"icon","order":"desc","columnCellId":"x","more":[1]})");
  ASSERT_TRUE(s);
  EXPECT_EQ(json::to_json(*s), R"({"columnCellId":"x","order":"desc","sortBy":"icon"})");
  auto a = parse_filter_sort_state(R"(["c",{"asc":null},{"color":null}])");
  ASSERT_TRUE(a);
  EXPECT_EQ(json::to_json(*a), R"({"columnCellId":"c","order":"asc","sortBy":"color"})");
  expect_refused_unplaced<FilterSortState>({
      {R"({"columnCellId":"x","order":"ASC","sortBy":"value"})", "unknown variant `ASC`, expected `asc` or `desc`"},
      {R"({"columnCellId":"x","sortBy":"Color","order":"asc"})",
       "unknown variant `Color`, expected one of `value`, `color`, `icon`"},
      {R"({"order":"asc"})", "missing field `columnCellId`"},
      {R"({"columnCellId":"x","order":"asc"})", "missing field `sortBy`"},
      {R"(["x","asc"])", "invalid length 2, expected struct FilterSortState with 3 elements"},
      {"5", "invalid type: integer `5`, expected struct FilterSortState"},
  });
}

TEST(FilterRecords, StoredFilterKeysInOrder) {
  StoredFilter f;
  f.id = "f1";
  f.header_start_cell_id = "a";
  f.header_end_cell_id = "b";
  f.data_end_cell_id = "c";
  EXPECT_EQ(json::to_json(f),
            R"({"id":"f1","type":"autoFilter","headerStartCellId":"a","headerEndCellId":"b","dataEndCellId":"c",)"
            R"("columnFilters":{},"startRow":null,"startCol":null,"endRow":null,"endCol":null})");
  f.type = FilterType::TableFilter;
  f.sort_state = FilterSortState{"a", SortDirection::Desc, SortBy::Color};
  f.table_id = "t";
  f.created_at = 1734500000123u;
  f.updated_at = 1734500000456u;
  f.start_row = 1;
  f.end_col = 4;
  EXPECT_EQ(column_filters_insert(f.column_filters, "a", TopBottomCriterion{}), std::nullopt);
  auto previous = column_filters_insert(f.column_filters, "a", DynamicCriterion{DynamicFilterRule::ThisYear});
  ASSERT_TRUE(previous);
  EXPECT_TRUE(std::holds_alternative<TopBottomCriterion>(*previous));
  EXPECT_EQ(f.column_filters.size(), 1u);
  const std::string text = json::to_json(f);
  EXPECT_EQ(text,
            R"({"id":"f1","type":"tableFilter","headerStartCellId":"a","headerEndCellId":"b","dataEndCellId":"c",)"
            R"("columnFilters":{"a":{"type":"dynamic","rule":"thisYear"}},)"
            R"("sortState":{"columnCellId":"a","order":"desc","sortBy":"color"},"tableId":"t",)"
            R"("createdAt":1734500000123,"updatedAt":1734500000456,"startRow":1,"startCol":null,"endRow":null,)"
            R"("endCol":4})");
  // The value tree keeps the same keys in the same order.
  EXPECT_EQ(json::to_text(stored_filter_to_json(f)), text);
  EXPECT_EQ(stored_filters_to_json({}), "[]");
}

TEST(FilterRecords, HostArguments) {
  auto read_criteria = [](std::string_view text) {
    return json::read_argument<ColumnFilter>(
        text, [](json::Cursor& c) { return read_argument_record(std::type_identity<ColumnFilter>{}, c); });
  };
  auto read_sort = [](std::string_view text) {
    return json::read_argument<SortStateArgument>(
        text, [](json::Cursor& c) { return read_argument_record(std::type_identity<SortStateArgument>{}, c); });
  };
  EXPECT_TRUE(read_criteria(R"( {"type":"dynamic","rule":"today"} )"));
  auto missing = read_criteria(R"({"values":[1]})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "missing field `type` at line 1 column 14. Provided fields: [values]");
  EXPECT_FALSE(read_criteria(R"({"type":"dynamic","rule":"today"} x)"));

  auto none = read_sort("  null ");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->state);
  EXPECT_TRUE(read_sort(R"({"columnCellId":"c","order":"asc","sortBy":"value","x":1})")->state);
  EXPECT_FALSE(read_sort(""));
  auto no_sort_by = read_sort(R"({"columnCellId":"c","order":"asc"})");
  ASSERT_FALSE(no_sort_by);
  EXPECT_NE(no_sort_by.error().find("missing field `sortBy`"), std::string::npos);
  EXPECT_NE(no_sort_by.error().find("Provided fields: [columnCellId, order]"), std::string::npos);
}

}  // namespace
