// File-side table records: sort state, filter columns and their criteria in
// object and array forms, and the errors that fail them.
#include <gtest/gtest.h>

#include "json/error.h"
#include "json/record_io.h"
#include "json/spec.h"
#include "model/table_spec_records.h"

namespace {

using model::FilterSpec;

std::expected<FilterSpec, json::Error> filter(std::string_view text) { return json::read_text<FilterSpec>(text); }

TEST(TableSpecRecords, SortStateForms) {
  auto s = model::parse_table_sort_state(R"({"refRange":"A1:B9","conditions":[]})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ref_range, "A1:B9");
  EXPECT_FALSE(s->case_sensitive);
  EXPECT_TRUE(s->conditions.empty());

  s = model::parse_table_sort_state(R"( ["A1:B9", true, [{"refRange":"A2:A9"}, ["B2:B9", true]]] )");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->case_sensitive);
  ASSERT_EQ(s->conditions.size(), 2u);
  EXPECT_FALSE(s->conditions[0].descending);
  EXPECT_EQ(s->conditions[1].ref_range, "B2:B9");
  EXPECT_TRUE(s->conditions[1].descending);

  for (std::string_view bad : {
           R"({"refRange":"A1:B9"})",                                   // conditions required
           R"(["A1:B9"])",                                              // the same in array form
           R"(["A1:B9", false, [], 1])",                                // too many elements
           R"({"refRange":"A1","conditions":[{"descending":true}]})",   // a condition without its range
           R"({"refRange":"A1","refRange":"A2","conditions":[]})",      // repeated key
           R"({"refRange":"A1","caseSensitive":"true","conditions":[]})",  // not a JSON boolean
           R"({"refRange":"A1","conditions":[]} x)",                    // trailing characters
           R"("A1")",
       })
    EXPECT_FALSE(model::parse_table_sort_state(bad)) << bad;
  auto err = model::parse_table_sort_state(R"(["A1:B9"])");
  EXPECT_NE(err.error().message.find("TableSortState with 3 elements"), std::string::npos) << err.error().message;
}

TEST(TableSpecRecords, FilterColumnsFailWhole) {
  auto cols = model::parse_filter_columns(
      R"([{"colId":2,"filter":{"type":"color"},"extra":{"x":[1]}}, [4294967295, true, true, ["icon","3Arrows",1]]])");
  ASSERT_TRUE(cols);
  ASSERT_EQ(cols->size(), 2u);
  EXPECT_EQ((*cols)[0].col_id, 2u);
  EXPECT_FALSE((*cols)[0].show_button);
  EXPECT_FALSE((*cols)[0].hidden_button);
  EXPECT_EQ((*cols)[1].col_id, 4294967295u);
  EXPECT_TRUE((*cols)[1].hidden_button && (*cols)[1].show_button);
  EXPECT_EQ(std::get<model::IconFilter>((*cols)[1].filter).icon_id, 1u);

  for (std::string_view bad : {
           R"({"colId":1,"filter":{"type":"color"}})",                                   // not an array
           R"([{"colId":1,"filter":{"type":"color"}}, {"colId":2}])",                    // second lacks filter
           R"([{"colId":-1,"filter":{"type":"color"}}])",
           R"([{"colId":1.5,"filter":{"type":"color"}}])",
           R"([{"colId":4294967296,"filter":{"type":"color"}}])",
           R"([{"colId":1,"colId":2,"filter":{"type":"color"}}])",
           R"([{"colId":1,"filter":{"type":"Color"}}])",
           R"([[1, false, false]])",
       })
    EXPECT_FALSE(model::parse_filter_columns(bad)) << bad;
  EXPECT_NE(model::parse_filter_columns("[[1]]").error().message.find("FilterColumnSpec with 4 elements"), std::string::npos);
}

TEST(TableSpecRecords, FilterKindsInBothForms) {
  auto top = filter(R"({"val":5,"type":"top10"})");
  ASSERT_TRUE(top);
  const auto& t = std::get<model::Top10Filter>(*top);
  EXPECT_TRUE(t.top);
  EXPECT_FALSE(t.percent);
  EXPECT_EQ(t.val, 5.0);
  EXPECT_FALSE(t.filter_val);

  auto bottom = filter(R"(["top10", false, true, 10.0, null])");
  ASSERT_TRUE(bottom);
  EXPECT_FALSE(std::get<model::Top10Filter>(*bottom).top);
  EXPECT_TRUE(std::get<model::Top10Filter>(*bottom).percent);
  EXPECT_EQ(std::get<model::Top10Filter>(*bottom).val, 10.0);

  for (std::string_view color : {R"({"type":"color"})", R"(["color"])"}) {
    auto c = filter(color);
    ASSERT_TRUE(c) << color;
    EXPECT_FALSE(std::get<model::ColorFilter>(*c).dxf_id);
    EXPECT_TRUE(std::get<model::ColorFilter>(*c).cell_color);
  }
  auto c = filter(R"({"type":"color","dxf_id":null,"cell_colour":false})");  // misspelt key ignored
  ASSERT_TRUE(c);
  EXPECT_TRUE(std::get<model::ColorFilter>(*c).cell_color);
  c = filter(R"(["color", 7, false])");
  ASSERT_TRUE(c);
  EXPECT_EQ(std::get<model::ColorFilter>(*c).dxf_id, 7u);
  EXPECT_FALSE(std::get<model::ColorFilter>(*c).cell_color);

  auto v = filter(R"({"type":"values","values":[]})");
  ASSERT_TRUE(v);
  EXPECT_FALSE(std::get<model::ValuesFilter>(*v).blank);
  EXPECT_TRUE(std::get<model::ValuesFilter>(*v).values.empty());
  v = filter(R"(["values", true, ["a", "b\n"]])");
  ASSERT_TRUE(v);
  EXPECT_EQ(std::get<model::ValuesFilter>(*v).values, (std::vector<std::string>{"a", "b\n"}));

  auto cu = filter(R"({"type":"custom","and":true,"filters":[{"operator":"whatever","val":"3"},["lessThan","9"]]})");
  ASSERT_TRUE(cu);
  const auto& cf = std::get<model::CustomFilter>(*cu);
  EXPECT_TRUE(cf.and_);
  ASSERT_EQ(cf.filters.size(), 2u);
  EXPECT_EQ(cf.filters[0].op, "whatever");
  EXPECT_EQ(cf.filters[1].val, "9");

  auto d = filter(R"({"type":"dynamic","kind":"today"})");
  ASSERT_TRUE(d);
  const auto& df = std::get<model::DynamicFilter>(*d);
  EXPECT_EQ(df.kind, "today");
  EXPECT_FALSE(df.val || df.max_val || df.val_iso || df.max_val_iso);
  d = filter(R"(["dynamic", "aboveAverage", 1.5, null, "2024-01-01T00:00:00"])");
  ASSERT_TRUE(d);
  EXPECT_EQ(std::get<model::DynamicFilter>(*d).val, 1.5);
  EXPECT_EQ(std::get<model::DynamicFilter>(*d).val_iso, "2024-01-01T00:00:00");

  auto i = filter(R"({"type":"icon","icon_set":"3Arrows","icon_id":null})");
  ASSERT_TRUE(i);
  EXPECT_EQ(std::get<model::IconFilter>(*i).icon_set, "3Arrows");
  EXPECT_FALSE(std::get<model::IconFilter>(*i).icon_id);
}

TEST(TableSpecRecords, FilterErrors) {
  struct Case {
    std::string_view text;
    std::string_view message;  // a part of the error text, or empty
  };
  const std::vector<Case> cases = {
      {R"({"type":"values","blank":true})", "values"},
      {R"({"type":"values","values":["a",1]})", ""},
      {R"({"type":"Top10","val":1})", "`values`, `custom`, `top10`, `dynamic`, `color`, `icon`"},
      {R"({"type":"top10","val":"10"})", ""},
      {R"({"type":"top10"})", "val"},
      {R"({"type":"color","dxf_id":-1})", ""},
      {R"({"type":"color","dxf_id":4294967296})", ""},
      {R"({"type":"color","dxf_id":1.5})", ""},
      {R"({"type":"icon","icon_set":"x","icon_id":1.5})", ""},
      {R"({"type":"dynamic","val":1})", "kind"},
      {R"({"type":"custom","filters":[{"operator":"equal"}]})", "val"},
      {R"({"type":"color","type":"color"})", "type"},
      {R"({"type":"top10","val":1,"val":2})", "val"},
      {R"({"val":1})", "type"},
      {R"([])", ""},
      {R"(["values", false])", "FilterSpec::Values with 2 elements"},
      {R"(["custom"])", "FilterSpec::Custom with 2 elements"},
      {R"(["top10", true])", "FilterSpec::Top10 with 4 elements"},
      {R"(["dynamic"])", "FilterSpec::Dynamic with 5 elements"},
      {R"(["icon"])", "FilterSpec::Icon with 2 elements"},
      {R"(["color", null, true, 1])", ""},
      {R"("color")", ""},
  };
  for (const auto& c : cases) {
    auto r = filter(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << c.text << ": " << r.error().message;
  }
}

TEST(TableSpecRecords, DecimalIds) {
  const std::vector<std::pair<std::string_view, std::optional<std::uint32_t>>> cases = {
      {"42", 42}, {"+42", 42}, {"0", 0}, {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
      {"-1", std::nullopt}, {"42a", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"++1", std::nullopt},
      {" 1", std::nullopt}, {"+-1", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(model::parse_decimal_u32(text), want) << text;
}

// The import writes these texts; what it writes must read back the same.
TEST(TableSpecRecords, WrittenTextsReadBack) {
  EXPECT_EQ(json::check_catalogue({json::catalogue_entry<model::TableSortState>(),
                                   json::catalogue_entry<model::FilterSpec>(),
                                   json::catalogue_entry<model::FilterColumnSpec>()}),
            std::vector<std::string>{});
  const std::string_view text =
      R"([[0,false,false,["values",true,["a"]]],[1,true,false,["custom",true,[["equal","1"]]]],)"
      R"([2,false,true,["top10",false,true,3.5,2.0]],[3,false,false,["dynamic","between",1.0,2.0,"a","b"]],)"
      R"([4,false,false,["color",9,false]],[5,false,false,["icon","5Quarters",4]]])";
  auto cols = model::parse_filter_columns(text);
  ASSERT_TRUE(cols) << cols.error().message;
  const std::string written = json::to_json(*cols);
  auto again = model::parse_filter_columns(written);
  ASSERT_TRUE(again) << written;
  EXPECT_EQ(json::to_json(*again), written);
  EXPECT_NE(written.find(R"("type":"custom","and":true)"), std::string::npos) << written;
  EXPECT_EQ(std::get<model::DynamicFilter>((*again)[3].filter).max_val_iso, "b");

  auto sort = model::parse_table_sort_state(R"(["A1:B2",true,[["A1:A2",true]]])");
  ASSERT_TRUE(sort);
  auto sort_again = model::parse_table_sort_state(json::to_json(*sort));
  ASSERT_TRUE(sort_again);
  EXPECT_TRUE(sort_again->case_sensitive && sort_again->conditions.at(0).descending);
}

}  // namespace
