// Calculation settings, custom settings and theme colours as JSON.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "json/spec.h"
#include "model/outline_records.h"
#include "model/position_records.h"
#include "model/query_results.h"
#include "model/settings_records.h"

namespace {

using namespace model;

const char* kDefaults =
    R"({"enableIterativeCalculation":false,"maxIterations":100,"maxChange":0.001,"calcMode":"auto",)"
    R"("fullPrecision":true,"r1c1Mode":false,"fullCalcOnLoad":false})";

TEST(SettingsRecords, CalculationSettingsRead) {
  auto empty = json::read_text<CalculationSettings>("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(write_calculation_settings(*empty), kDefaults);
  EXPECT_EQ(write_calculation_settings(CalculationSettings{}), kDefaults);

  auto short_array = json::read_text<CalculationSettings>("[true, 50]");
  ASSERT_TRUE(short_array.has_value());
  EXPECT_TRUE(short_array->enable_iterative_calculation);
  EXPECT_EQ(short_array->max_iterations, 50u);
  EXPECT_TRUE(short_array->full_precision);
  EXPECT_EQ(short_array->max_change, 0.001);

  auto manual = json::read_text<CalculationSettings>(R"({"calcMode":{"manual":null},"maxChange":1,"unknown":[1]})");
  ASSERT_TRUE(manual.has_value());
  EXPECT_EQ(manual->calc_mode, CalcMode::Manual);
  EXPECT_EQ(manual->max_change, 1.0);
  EXPECT_EQ(json::read_text<CalculationSettings>(R"({"calcMode":"autoNoTable"})")->calc_mode, CalcMode::AutoNoTable);

  auto nan = CalculationSettings{};
  nan.max_change = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(write_calculation_settings(nan).find(R"("maxChange":null,)"), std::string::npos);

  struct Bad {
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {R"({"calcMode":"Manual"})", "unknown variant `Manual`, expected one of `auto`, `autoNoTable`, `manual`"},
      {R"({"maxIterations":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"maxIterations":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"fullPrecision":null})", "invalid type: null, expected a boolean"},
      {R"({"r1c1Mode":true,"r1c1Mode":false})", "duplicate field `r1c1Mode`"},
      {"[false,100,0.001,\"auto\",true,false,false,true]", "trailing characters"},
      {"null", "invalid type: null, expected struct CalculationSettings"},
  };
  for (const auto& b : bad) {
    auto r = json::read_text<CalculationSettings>(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().message, b.message) << b.text;
  }
  // Where the settings are optional, null is none.
  auto none = json::read_text<std::optional<CalculationSettings>>("null");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

TEST(SettingsRecords, EnterKeyDirectionAndCustomSettings) {
  EXPECT_EQ(json::read_text<EnterKeyDirection>(R"("left")"), EnterKeyDirection::Left);
  auto bad = json::read_text<EnterKeyDirection>(R"("Down")");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "unknown variant `Down`, expected one of `down`, `right`, `up`, `left`, `none`");

  auto read = [](const char* text) { return json::read_text<std::optional<CustomSettings>>(text); };
  auto none = read("null");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  auto map = read(R"({"a":1,"b":{"x":[true]},"a":2})");
  ASSERT_TRUE(map.has_value() && map->has_value());
  EXPECT_EQ((*map)->at("a").as_uint(), 2u);
  EXPECT_EQ((*map)->at("b"), *json::parse_value(R"({"x":[true]})"));
  EXPECT_EQ((*map)->size(), 2u);
  auto wrong = read("[1]");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message, "invalid type: sequence, expected a map");
}

TEST(SettingsRecords, ThemeColors) {
  auto colors = json::read_text<std::vector<ThemeColor>>(
      R"([{"name":"accent1","color":"4472C4"},)"
      R"({"name":"dk1","color":"000000","source":{"last_clr":"000000","type":"sysClr","val":"windowText"}},)"
      R"({"name":"lt1","color":"FFFFFF","source":{"type":"srgb","anything":[1,2]}},)"
      R"(["accent2","ED7D31"],)"
      R"(["dk2","44546A",null],)"
      R"(["lt2","E7E6E6",["sysClr","window","FFFFFF"]]])");
  ASSERT_TRUE(colors.has_value()) << colors.error().text();
  ASSERT_EQ(colors->size(), 6u);
  EXPECT_FALSE((*colors)[0].source.has_value());
  const auto* sys = std::get_if<ThemeSysClr>(&*(*colors)[1].source);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->val, "windowText");
  EXPECT_EQ(sys->last_clr, "000000");
  EXPECT_TRUE(std::holds_alternative<ThemeSrgb>(*(*colors)[2].source));
  EXPECT_FALSE((*colors)[3].source.has_value());
  EXPECT_FALSE((*colors)[4].source.has_value());
  EXPECT_EQ(std::get<ThemeSysClr>(*(*colors)[5].source).last_clr, "FFFFFF");

  struct Bad {
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {R"([{"color":"x"}])", "missing field `name`"},
      {R"([{}])", "missing field `name`"},
      {R"([{"name":"x"}])", "missing field `color`"},
      {R"([["accent1"]])", "invalid length 1, expected struct ThemeColor with 3 elements"},
      {R"([{"name":"a","color":"b","source":{"type":"sysClr","val":"w"}}])", "missing field `last_clr`"},
      {R"([{"name":"a","color":"b","source":{"type":"sysClr"}}])", "missing field `val`"},
      {R"([{"name":"a","color":"b","source":{"type":"sysClr","val":"w","val":"v","last_clr":"c"}}])",
       "duplicate field `val`"},
      {R"([{"name":"a","color":"b","source":{"val":"w"}}])", "missing field `type`"},
      {R"([{"name":"a","color":"b","source":{"type":"SysClr"}}])", "unknown variant `SysClr`, expected `srgb` or `sysClr`"},
      {R"([{"name":"a","color":"b","source":["sysClr","w"]}])",
       "invalid length 1, expected struct variant ThemeColorSource::SysClr with 2 elements"},
      {R"({"name":"a"})", "invalid type: map, expected a sequence"},
  };
  for (const auto& b : bad) {
    auto r = json::read_text<std::vector<ThemeColor>>(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().message, b.message) << b.text;
  }
}

}  // namespace

namespace {

// Every spec of the model records here: unique keys, and its own text reads back.
TEST(ModelRecords, SpecCatalogue) {
  using json::catalogue_entry;
  using namespace model;
  const auto problems = json::check_catalogue({
      catalogue_entry<CalcMode>(), catalogue_entry<CalculationSettings>(), catalogue_entry<EnterKeyDirection>(),
      catalogue_entry<ThemeSysClr>(), catalogue_entry<ThemeColorSource>(), catalogue_entry<ThemeColor>(),
      catalogue_entry<ThemeData>(), catalogue_entry<A1CellRef>(), catalogue_entry<SheetRangeRaw>(),
      catalogue_entry<MergeCorners>(), catalogue_entry<MergeRegion>(), catalogue_entry<MergeAtCell>(),
      catalogue_entry<CellLocation>(), catalogue_entry<FindMatch>(), catalogue_entry<ColumnMapping>(),
      catalogue_entry<DataBinding>(), catalogue_entry<WorkbookProtectionOptions>(), catalogue_entry<OutlineAxis>(),
      catalogue_entry<OutlineGroup>(), catalogue_entry<SheetGroupingConfig>(), catalogue_entry<OutlineLevelEntry>(),
      catalogue_entry<OutlineSymbol>(), catalogue_entry<OutlineLevelButton>(),
  });
  for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
