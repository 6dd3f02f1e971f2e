// Sparklines, groups and sparkline updates as JSON: defaults and key order
// on write-back, axis bounds, nulls, exact refusals, array forms, and what a
// partial update replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "json/spec.h"
#include "model/refusals.h"
#include "model/sparkline_records.h"

namespace {

using namespace model;

using model_test::expect_refused_unplaced;

const std::string kCell = R"({"sheetId":"s","row":1,"col":2})";
const std::string kRange = R"({"startRow":0,"startCol":0,"endRow":0,"endCol":4})";

std::string sparkline_with(const std::string& extra) {
  return R"({"id":"p1","sheetId":"s","cell":)" + kCell + R"(,"dataRange":)" + kRange + R"(,"type":"line")" + extra +
         "}";
}

TEST(SparklineRecords, FiveRequiredKeysTakeTheDefaultsAndWriteBackInOrder) {
  auto s = json::read_text<Sparkline>(sparkline_with(""));
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_FALSE(s->data_in_rows || s->group_id || s->created_at || s->updated_at);
  EXPECT_EQ(s->visual.color, "");
  EXPECT_EQ(json::to_json(*s),
            sparkline_with(R"(,"dataInRows":false,"visual":{"color":""},)"
                           R"("axis":{"minValue":"auto","maxValue":"auto","displayEmptyCells":"gaps"})"));

  // Every member present: the writer's order is the table's, floats keep a fraction digit.
  const std::string full =
      R"({"id":"p1","sheetId":"s","cell":{"sheetId":"s","row":1,"col":2},)"
      R"("dataRange":{"startRow":5,"startCol":4,"endRow":3,"endCol":2},"type":"winLoss","dataInRows":true,)"
      R"("groupId":"g","visual":{"color":"#f00","negativeColor":"n","showMarkers":false,"markerColor":"m",)"
      R"("highPointColor":"h","lowPointColor":"l","firstPointColor":"f","lastPointColor":"z","lineWeight":2.0,)"
      R"("columnGap":0.5,"barGap":1e-7},"axis":{"minValue":0.0,"maxValue":"same","showAxis":true,)"
      R"("axisColor":"a","displayEmptyCells":"zero","rightToLeft":false},"createdAt":18446744073709551615,)"
      R"("updatedAt":0})";
  auto f = json::read_text<Sparkline>(full);
  ASSERT_TRUE(f) << f.error().text();
  EXPECT_EQ(json::to_json(*f), full);

  auto g = json::read_text<SparklineGroup>(R"({"id":"g","sheetId":"s","sparklineIds":[],"type":{"column":null}})");
  ASSERT_TRUE(g) << g.error().text();
  EXPECT_EQ(json::to_json(*g), R"({"id":"g","sheetId":"s","sparklineIds":[],"type":"column","visual":{"color":""},)"
                               R"("axis":{"minValue":"auto","maxValue":"auto","displayEmptyCells":"gaps"}})");
}

TEST(SparklineRecords, AxisBoundsAreModesOrNumbers) {
  struct Case {
    std::string given;
    std::string written;  // empty: refused
  };
  const Case cases[] = {
      {R"("auto")", R"("auto")"}, {R"("same")", R"("same")"}, {R"({"same":null})", R"("same")"},
      {"0", "0.0"},               {"1", "1.0"},               {"-2.5", "-2.5"},
      {"1e300", "1e+300"},        {R"("Auto")", ""},          {"null", ""},
      {"true", ""},               {R"("none")", ""},          {"[]", ""},
      {R"({"auto":1})", ""},      {R"({"auto":null,"same":null})", ""}, {R"({"auto":{}})", ""},
      {R"({})", ""},
  };
  for (const Case& c : cases) {
    auto b = json::read_text<AxisBound>(c.given);
    if (c.written.empty()) {
      ASSERT_FALSE(b) << c.given;
      EXPECT_EQ(b.error().text(), "data did not match any variant of untagged enum AxisBound at line 1 column " +
                                      std::to_string(c.given.size()))
          << c.given;
    } else {
      ASSERT_TRUE(b) << c.given << ": " << b.error().text();
      EXPECT_EQ(json::to_json(*b), c.written) << c.given;
    }
  }
  EXPECT_TRUE(std::holds_alternative<double>(*json::read_text<AxisBound>("0")));
  // A bound that is not finite is written as null.
  EXPECT_EQ(json::to_json(AxisBound(std::numeric_limits<double>::infinity())), "null");
}

TEST(SparklineRecords, RefusalsNameTheFirstMissingKeyAndTheWrongValue) {
  expect_refused_unplaced<Sparkline>({
      {R"({"sheetId":"s","cell":)" + kCell + R"(,"dataRange":)" + kRange + "}", "missing field `id`"},
      {R"({"id":"p","sheetId":"s","dataRange":)" + kRange + "}", "missing field `cell`"},
      // Keys match by exact case only: "ID" is skipped.
      {R"({"ID":"p","sheetId":"s","cell":)" + kCell + R"(,"dataRange":)" + kRange + R"(,"type":"line"})",
       "missing field `id`"},
      {sparkline_with(R"(,"id":"q")"), "duplicate field `id`"},
      {R"({"id":"p","sheetId":"s","cell":)" + kCell + R"(,"dataRange":)" + kRange + R"(,"type":"Line"})",
       "unknown variant `Line`, expected one of `line`, `column`, `winLoss`"},
      {R"({"id":"p","sheetId":"s","cell":{"sheetId":"s","row":4294967296,"col":0},"dataRange":)" + kRange +
           R"(,"type":"line"})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"id":"p","sheetId":"s","cell":{"sheetId":"s","row":-1,"col":0},"dataRange":)" + kRange + R"(,"type":"line"})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"id":"p","sheetId":"s","cell":{"sheetId":"s","row":1.0,"col":0},"dataRange":)" + kRange + R"(,"type":"line"})",
       "invalid type: floating point `1.0`, expected u32"},
      {R"({"id":"p","sheetId":"s","cell":{"sheetId":"s","col":0},"dataRange":)" + kRange + R"(,"type":"line"})",
       "missing field `row`"},
      {sparkline_with(R"(,"createdAt":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {sparkline_with(R"(,"dataInRows":null)"), "invalid type: null, expected a boolean"},
      {sparkline_with(R"(,"visual":null)"), "invalid type: null, expected struct SparklineVisualSettings"},
      {sparkline_with(R"(,"visual":{"color":null})"), "invalid type: null, expected a string"},
      {sparkline_with(R"(,"axis":{"displayEmptyCells":"span"})"),
       "unknown variant `span`, expected one of `gaps`, `zero`, `connect`"},
      {R"([])", "invalid length 0, expected struct Sparkline with 11 elements"},
  });
  expect_refused_unplaced<SparklineDataRange>({{R"({"startRow":0,"startCol":0,"endCol":1})", "missing field `endRow`"}});
  expect_refused_unplaced<SparklineUpdate>({{R"({"updatedAt":-1})", "invalid value: integer `-1`, expected u64"},
                                   {R"({"type":"winloss"})",
                                    "unknown variant `winloss`, expected one of `line`, `column`, `winLoss`"}});
}

TEST(SparklineRecords, NullOptionalsReadAsAbsentAndArraysMayEndAfterTheRequiredMembers) {
  auto s = json::read_text<Sparkline>(sparkline_with(R"(,"groupId":null,"createdAt":null,"row":9)"));
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_FALSE(s->group_id || s->created_at);
  EXPECT_EQ(json::to_json(*s).find("createdAt"), std::string::npos);

  auto a = json::read_text<Sparkline>(R"(["p","s",["s",1,2],[0,0,0,4],"column"])");
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->cell.col, 2u);
  EXPECT_EQ(a->type, SparklineType::Column);
  auto g = json::read_text<SparklineGroup>(R"(["g","s",["a"],"line",{},{},7])");
  ASSERT_TRUE(g) << g.error().text();
  EXPECT_EQ(g->created_at, 7u);
  EXPECT_FALSE(json::read_text<SparklineCellAddress>(R"(["s",1])"));
}

TEST(SparklineRecords, AnUpdateReplacesWhatItGivesWhole) {
  auto s = json::read_text<Sparkline>(sparkline_with(
      R"(,"groupId":"g","visual":{"color":"red","negativeColor":"blue","lineWeight":2},"axis":{"minValue":0,"rightToLeft":true},"updatedAt":5)"));
  ASSERT_TRUE(s);
  const std::string before = json::to_json(*s);

  auto empty = json::read_text<SparklineUpdate>(R"({"id":"x","sheetId":"y","createdAt":3,"groupId":null})");
  ASSERT_TRUE(empty) << empty.error().text();
  Sparkline same = *s;
  apply_sparkline_update(same, *empty);
  EXPECT_EQ(json::to_json(same), before);

  auto u = json::read_text<SparklineUpdate>(R"({"visual":{"color":"green"},"axis":{},"type":"column","updatedAt":9})");
  ASSERT_TRUE(u) << u.error().text();
  apply_sparkline_update(*s, *u);
  EXPECT_EQ(s->visual.color, "green");
  EXPECT_FALSE(s->visual.negative_color || s->visual.line_weight);
  EXPECT_TRUE(std::holds_alternative<AxisBoundMode>(s->axis.min_value));
  EXPECT_FALSE(s->axis.right_to_left);
  EXPECT_EQ(s->type, SparklineType::Column);
  EXPECT_EQ(s->group_id, "g");
  EXPECT_EQ(s->updated_at, 9u);
  EXPECT_EQ(s->cell.row, 1u);
}

}  // namespace

namespace {

TEST(SparklineRecords, SpecCatalogueIsSound) {
  using json::catalogue_entry;
  using namespace model;
  const auto problems = json::check_catalogue({
      catalogue_entry<SparklineType>(), catalogue_entry<SparklineEmptyCells>(), catalogue_entry<AxisBoundMode>(),
      catalogue_entry<SparklineCellAddress>(), catalogue_entry<SparklineDataRange>(),
      catalogue_entry<SparklineVisualSettings>(), catalogue_entry<SparklineAxisSettings>(),
      catalogue_entry<Sparkline>(), catalogue_entry<SparklineGroup>(), catalogue_entry<SparklineUpdate>(),
  });
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace
