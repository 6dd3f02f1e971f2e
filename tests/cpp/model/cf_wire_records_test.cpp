// Flat conditional-format rules as a caller sends them, and the render style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/spec.h"
#include "model/cf_wire_records.h"
#include "refusals.h"

namespace {

using namespace model;
using model_test::Bad;
using model_test::expect_refused;

template <class T>
T read_ok(const std::string& text) {
  auto r = json::read_text<T>(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : T{};
}

constexpr const char* kRuleTypes =
    "`cellValue`, `expression`, `formula`, `colorScale`, `dataBar`, `iconSet`, `top10`, `aboveAverage`, "
    "`duplicateValues`, `containsText`, `notContainsText`, `beginsWith`, `endsWith`, `containsBlanks`, "
    "`notContainsBlanks`, `containsErrors`, `notContainsErrors`, `timePeriod`";
constexpr const char* kIconSets =
    "`3Arrows`, `3ArrowsGray`, `3Flags`, `3TrafficLights1`, `3TrafficLights2`, `3Signs`, `3Symbols`, `3Symbols2`, "
    "`3Stars`, `3Triangles`, `4Arrows`, `4ArrowsGray`, `4RedToBlack`, `4Rating`, `4TrafficLights`, `4Symbols`, "
    "`4Symbols2`, `5Arrows`, `5ArrowsGray`, `5Rating`, `5Quarters`, `5Boxes`, `NoIcons`, `Custom`";

TEST(CfWireRecords, RuleKindsAndDefaults) {
  const auto formula = read_ok<CFRuleWire>(R"({"ruleType":"formula","priority":1})");
  const auto expression = read_ok<CFRuleWire>(R"({"ruleType":"expression","priority":1})");
  EXPECT_EQ(formula.rule_type, CFRuleTypeWire::Expression);
  EXPECT_EQ(expression.rule_type, CFRuleTypeWire::Expression);
  EXPECT_FALSE(formula.stop_if_true);
  EXPECT_FALSE(formula.style.has_value());
  EXPECT_TRUE(formula.values.empty());
  EXPECT_TRUE(formula.ranges.empty());
  // The kinds after the second spelling keep their own place.
  EXPECT_EQ(read_ok<CFRuleWire>(R"({"ruleType":"timePeriod","priority":0})").rule_type, CFRuleTypeWire::TimePeriod);
  EXPECT_EQ(read_ok<CFRuleWire>(R"({"ruleType":{"top10":null},"priority":0})").rule_type, CFRuleTypeWire::Top10);

  const auto nulls = read_ok<CFRuleWire>(
      R"({"ruleType":"cellValue","priority":-5,"operator":null,"style":null,"iconSet":null,"percent":null,)"
      R"("rank":4294967295,"x":[1,{"a":[]}]})");
  EXPECT_EQ(nulls.priority, -5);
  EXPECT_FALSE(nulls.op || nulls.style || nulls.icon_set || nulls.percent);
  EXPECT_EQ(nulls.rank, 4294967295u);

  const auto full = read_ok<CFRuleWire>(
      R"({"ruleType":"cellValue","priority":2,"operator":{"between":null},"values":["1","5"],)"
      R"("textOperator":"endsWith","datePeriod":"last7Days","stdDev":-2})");
  EXPECT_EQ(full.op, CFOperatorWire::Between);
  EXPECT_EQ(full.values, (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(full.text_operator, CFTextOperatorWire::EndsWith);
  EXPECT_EQ(full.date_period, CFDatePeriodWire::Last7Days);
  EXPECT_EQ(full.std_dev, -2);
}

TEST(CfWireRecords, RuleArrayForm) {
  std::string tail;
  for (int i = 0; i < 16; ++i) tail += ",null";
  // 22 values: the ranges take their default.
  const auto r = read_ok<CFRuleWire>(R"(["dataBar",3,true,null,null,[])" + tail + "]");
  EXPECT_EQ(r.rule_type, CFRuleTypeWire::DataBar);
  EXPECT_TRUE(r.stop_if_true);
  EXPECT_TRUE(r.ranges.empty());
  expect_refused<CFRuleWire>({
      {R"(["dataBar",3,true,null,null,[])" + tail.substr(5) + "]",
       "invalid length 21, expected struct CFRuleWire with 23 elements at line 1 column 106"},
      {R"(["dataBar",3,true,null,null,[])" + tail + ",[],1]", "trailing characters at line 1 column 115"},
  });
}

TEST(CfWireRecords, RuleRefusals) {
  const std::string unknown_type =
      std::string("unknown variant `CellValue`, expected one of ") + kRuleTypes + " at line 1 column 23";
  expect_refused<CFRuleWire>({
      {R"({"priority":1})", "missing field `ruleType` at line 1 column 14"},
      {"{}", "missing field `ruleType` at line 1 column 2"},
      {R"({"ruleType":"top10"})", "missing field `priority` at line 1 column 20"},
      {R"({"ruleType":null,"priority":1})", "expected value at line 1 column 13"},
      {R"({"ruleType":"top10","priority":1,"stopIfTrue":null})",
       "invalid type: null, expected a boolean at line 1 column 50"},
      {R"({"ruleType":"top10","priority":1,"values":null})",
       "invalid type: null, expected a sequence at line 1 column 46"},
      {R"({"ruleType":"top10","priority":1,"values":[1]})",
       "invalid type: integer `1`, expected a string at line 1 column 44"},
      {R"({"ruleType":"top10","priority":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 41"},
      {R"({"ruleType":"top10","priority":1,"rank":-1})",
       "invalid value: integer `-1`, expected u32 at line 1 column 42"},
      {R"({"ruleType":"top10","priority":1,"rank":1.5})",
       "invalid type: floating point `1.5`, expected u32 at line 1 column 43"},
      {R"({"ruleType":"CellValue","priority":1})",
       unknown_type.c_str()},
      {R"({"ruleType":"top10","priority":1,"priority":2})", "duplicate field `priority` at line 1 column 43"},
      {R"({"ruleType":"top10","priority":1,"operator":"Between"})",
       "unknown variant `Between`, expected one of `greaterThan`, `lessThan`, `greaterThanOrEqual`, "
       "`lessThanOrEqual`, `equal`, `notEqual`, `between`, `notBetween` at line 1 column 53"},
      {R"({"ruleType":"top10","priority":1,"operator":{"between":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 56"},
      {R"({"ruleType":"top10","priority":1,"operator":{"between":null,"equal":null}})",
       "expected value at line 1 column 60"},
      {R"({"ruleType":"top10","priority":1,"style":{"bold":true,"bold":false}})",
       "duplicate field `bold` at line 1 column 60"},
      {R"({"ruleType":"top10","priority":1,"ranges":null})",
       "invalid type: null, expected a sequence at line 1 column 46"},
      {R"("top10")", "invalid type: string \"top10\", expected struct CFRuleWire at line 1 column 7"},
  });
}

TEST(CfWireRecords, IconSets) {
  const auto set = read_ok<CFIconSetWire>(
      R"({"iconSetName":"4Symbols2","thresholds":[{"type":"percent","value":"50","operator":"greaterThan",)"
      R"("customIcon":{"iconSet":{"Custom":null},"iconIndex":255}},{"type":"min","operator":"greaterThanOrEqual",)"
      R"("customIcon":null},["number",null,"greaterThan",["3Arrows",2]]]})");
  EXPECT_EQ(set.icon_set_name, CFIconSetNameWire::Symbols4b);
  ASSERT_EQ(set.thresholds.size(), 3u);
  EXPECT_EQ(set.thresholds[0].value, "50");
  EXPECT_EQ(set.thresholds[0].op, CFIconThresholdOperator::GreaterThan);
  EXPECT_EQ(set.thresholds[0].custom_icon->icon_set, CFIconSetNameWire::Custom);
  EXPECT_EQ(set.thresholds[0].custom_icon->icon_index, 255);
  EXPECT_FALSE(set.thresholds[1].value || set.thresholds[1].custom_icon);
  EXPECT_EQ(set.thresholds[2].custom_icon->icon_index, 2);
  EXPECT_FALSE(set.reverse_order || set.show_icon_only);
  EXPECT_EQ(read_ok<CFIconSetWire>(R"({"iconSetName":"Custom","thresholds":[]})").icon_set_name,
            CFIconSetNameWire::Custom);

  const std::string head = R"({"iconSetName":"3Arrows","thresholds":[)";
  const std::string unknown_set =
      std::string("unknown variant `3 Arrows`, expected one of ") + kIconSets + " at line 1 column 25";
  const std::string unknown_icon =
      std::string("unknown variant `3arrows`, expected one of ") + kIconSets + " at line 1 column 111";
  expect_refused<CFIconSetWire>({
      {R"({"iconSetName":"3Arrows"})", "missing field `thresholds` at line 1 column 25"},
      {R"({"iconSetName":"3 Arrows","thresholds":[]})",
       unknown_set.c_str()},
      {R"({"iconSetName":"3Arrows","thresholds":{}})",
       "invalid type: map, expected a sequence at line 1 column 39"},
      {R"(["3Arrows"])", "invalid length 1, expected struct CFIconSetWire with 4 elements at line 1 column 11"},
      {head + R"(["min",null,"greaterThan"]]})",
       "invalid length 3, expected struct CFIconThresholdWire with 4 elements at line 1 column 65"},
      {head + R"({"type":"min"}]})", "missing field `operator` at line 1 column 53"},
      {head + R"({"value":"1"}]})", "missing field `type` at line 1 column 52"},
      {head + R"({"type":"min","operator":"greaterThan","value":50}]})",
       "invalid type: integer `50`, expected a string at line 1 column 88"},
      {head + R"({"type":"min","operator":"greaterThan","customIcon":{"iconSet":"3arrows","iconIndex":1}}]})",
       unknown_icon.c_str()},
      {head + R"({"type":"min","operator":"greaterThan","customIcon":{"iconSet":23,"iconIndex":1}}]})",
       "expected value at line 1 column 103"},
      {head + R"({"type":"min","operator":"greaterThan","customIcon":{"iconSet":"3Arrows","iconIndex":256}}]})",
       "invalid value: integer `256`, expected u8 at line 1 column 127"},
      {head + R"({"type":"min","operator":"greaterThan","customIcon":{"iconSet":"3Arrows","iconIndex":-1}}]})",
       "invalid value: integer `-1`, expected u8 at line 1 column 126"},
  });
}

TEST(CfWireRecords, ColorScalesAndDataBars) {
  const std::string lo = R"({"type":"min","color":"#f00"})", hi = R"({"type":"max","value":null,"color":"0f0"})";
  const auto two = read_ok<CFColorScaleWire>(R"({"minPoint":)" + lo + R"(,"maxPoint":)" + hi + "}");
  EXPECT_FALSE(two.mid_point.has_value());
  EXPECT_EQ(two.max_point.type, CFValueType::Max);
  EXPECT_FALSE(read_ok<CFColorScaleWire>("[" + lo + ",null," + hi + "]").mid_point.has_value());

  const auto bar = read_ok<CFDataBarWire>(R"({"minPoint":)" + lo + R"(,"maxPoint":)" + hi +
                                          R"(,"positiveColor":"","negativeColor":null,"minLength":0})");
  EXPECT_TRUE(bar.show_value);
  EXPECT_FALSE(bar.show_border || bar.gradient || bar.match_positive_fill_color || bar.match_positive_border_color);
  EXPECT_EQ(bar.direction, CFDataBarDirection::LeftToRight);
  EXPECT_EQ(bar.axis_position, CFDataBarAxisPosition::Automatic);
  EXPECT_EQ(bar.min_length, 0);
  EXPECT_EQ(bar.max_length, 90);
  EXPECT_EQ(bar.positive_color, "");
  EXPECT_FALSE(bar.negative_color || bar.border_color || bar.negative_border_color || bar.axis_color);
  EXPECT_EQ(read_ok<CFDataBarWire>(R"({"minPoint":)" + lo + R"(,"maxPoint":)" + hi + R"(,"positiveColor":"x"})")
                .min_length,
            10);
  const auto arr =
      read_ok<CFDataBarWire>("[" + lo + "," + hi + R"(,"a",null,null,null,true,true,{"context":null},"none",null])");
  EXPECT_EQ(arr.direction, CFDataBarDirection::Context);
  EXPECT_EQ(arr.axis_position, CFDataBarAxisPosition::None);
  EXPECT_TRUE(arr.show_value && arr.show_border);

  expect_refused<CFColorScaleWire>({
      {R"({"maxPoint":)" + hi + "}", "missing field `minPoint` at line 1 column 54"},
      {"[" + lo + "," + hi + "]", "invalid length 2, expected struct CFColorScaleWire with 3 elements at line 1 column 73"},
      {R"({"minPoint":null})", "invalid type: null, expected struct CFColorPointWire at line 1 column 16"},
  });
  const std::string bar_head = R"({"minPoint":)" + lo + R"(,"maxPoint":)" + hi + R"(,"positiveColor":"a",)";
  expect_refused<CFDataBarWire>({
      {bar_head + R"("minLength":256})", "invalid value: integer `256`, expected u8 at line 1 column 130"},
      {bar_head + R"("minLength":10.0})", "invalid type: floating point `10.0`, expected u8 at line 1 column 131"},
      {bar_head + R"("showValue":null})", "invalid type: null, expected a boolean at line 1 column 131"},
      {bar_head + R"("direction":"LeftToRight"})",
       "unknown variant `LeftToRight`, expected one of `leftToRight`, `rightToLeft`, `context` at line 1 column 140"},
      {"[" + lo + "," + hi + R"(,"a",null,null,null])",
       "invalid length 10, expected struct CFDataBarWire with 16 elements at line 1 column 92"},
      {"[" + lo + "," + hi + R"(,"a"])", "invalid length 3, expected struct CFDataBarWire with 16 elements at line 1 column 77"},
  });
}

TEST(CfWireRecords, RangesOrderTheirCorners) {
  const auto rule = read_ok<CFRuleWire>(
      R"({"ruleType":"top10","priority":1,"ranges":[)"
      R"({"sheet":"{00112233-4455-6677-8899-AABBCCDDEEFF}","start_row":10,"start_col":7,"end_row":2,"end_col":3},)"
      R"(["urn:uuid:00112233-4455-6677-8899-aabbccddeeff",0,0,4294967295,0]]})");
  ASSERT_EQ(rule.ranges.size(), 2u);
  EXPECT_EQ(base::id_hex(rule.ranges[0].sheet), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(rule.ranges[0], (RangePos{rule.ranges[0].sheet, 2, 3, 10, 7}));
  EXPECT_EQ(rule.ranges[1].end_row, 4294967295u);

  const std::string head = R"({"ruleType":"top10","priority":1,"ranges":[)";
  expect_refused<CFRuleWire>({
      {head + R"(["0011223344556677889900aabbccdde",1,1,1,1]]})",
       "invalid length: expected length 32 for simple format, found 31 at line 1 column 77"},
      {head + R"({"sheet":"00112233445566778899aabbccddeeff","start_row":1}]})",
       "missing field `start_col` at line 1 column 101"},
      {head + R"(["00112233445566778899aabbccddeeff",1,1,1]]})",
       "invalid length 4, expected struct RangePosRaw with 5 elements at line 1 column 85"},
  });
}

TEST(CfWireRecords, RenderStyles) {
  const auto empty = read_ok<CfRenderStyle>("{}");
  EXPECT_EQ(json::to_json(empty), "{}");
  EXPECT_FALSE(read_ok<std::optional<CfRenderStyle>>("null").has_value());

  const auto s = read_ok<CfRenderStyle>(
      R"({"numberFormat":"0%","fontColor":"#F00","backgroundColor":"80FF0000","underlineType":"none",)"
      R"("borderStyle":{"slantDashDot":null},"bold":false})");
  EXPECT_EQ(s.font_color, values::RgbaColor::from_channels(255, 0, 0, 255));
  EXPECT_EQ(s.background_color->a(), 128);
  EXPECT_EQ(s.underline_type, UnderlineStyle::None);
  EXPECT_EQ(json::to_json(s), R"({"backgroundColor":"#80ff0000","fontColor":"#ff0000","bold":false,)"
                              R"("underlineType":"none","borderStyle":"slantDashDot","numberFormat":"0%"})");
  EXPECT_EQ(read_ok<CfRenderStyle>(R"({"fontColor":"80ff0000"})").font_color, s.background_color);

  std::string sixteen = "[null";
  for (int i = 1; i < 16; ++i) sixteen += ",null";
  EXPECT_EQ(json::to_json(read_ok<CfRenderStyle>(sixteen + R"(,"0"])")), R"({"numberFormat":"0"})");
  const std::string eighteen = sixteen + ",null,null]";
  sixteen += "]";
  expect_refused<CfRenderStyle>({
      {R"({"backgroundColor":""})",
       "invalid color: : invalid hex color length: expected 3, 6, or 8 hex digits, got 0 at line 1 column 21"},
      {R"({"backgroundColor":"#"})",
       "invalid color: #: invalid hex color length: expected 3, 6, or 8 hex digits, got 0 at line 1 column 22"},
      {R"({"backgroundColor":"#12345"})",
       "invalid color: #12345: invalid hex color length: expected 3, 6, or 8 hex digits, got 5 at line 1 column 27"},
      {R"({"backgroundColor":"#12345g"})",
       "invalid color: #12345g: invalid hex character in color string at line 1 column 28"},
      {R"({"borderStyle":"Thin"})",
       "unknown variant `Thin`, expected one of `none`, `thin`, `medium`, `thick`, `dashed`, `dotted`, `double`, "
       "`hair`, `mediumDashed`, `dashDot`, `mediumDashDot`, `dashDotDot`, `mediumDashDotDot`, `slantDashDot` "
       "at line 1 column 21"},
      {R"({"borderStyle":1})", "expected value at line 1 column 16"},
      {R"({"bold":1})", "invalid type: integer `1`, expected a boolean at line 1 column 9"},
      {sixteen, "invalid length 16, expected struct CfRenderStyle with 17 elements at line 1 column 81"},
      {eighteen, "trailing characters at line 1 column 87"},
  });
}

TEST(CfWireRecords, SpecCatalogue) {
  using json::catalogue_entry;
  const auto problems = json::check_catalogue({
      catalogue_entry<CFOperatorWire>(), catalogue_entry<CFTextOperatorWire>(), catalogue_entry<CFDatePeriodWire>(),
      catalogue_entry<CFIconSetNameWire>(), catalogue_entry<CFValueType>(),
      catalogue_entry<CFIconThresholdOperator>(), catalogue_entry<CFDataBarDirection>(),
      catalogue_entry<CFDataBarAxisPosition>(), catalogue_entry<CfBorderStyle>(), catalogue_entry<CustomIcon>(),
      catalogue_entry<CFIconThresholdWire>(), catalogue_entry<CFIconSetWire>(), catalogue_entry<CFColorPointWire>(),
      catalogue_entry<CFColorScaleWire>(), catalogue_entry<CFDataBarWire>(), catalogue_entry<RangePosRaw>(),
      catalogue_entry<CfRenderStyle>(), catalogue_entry<CFRuleWire>(),
  });
  for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace
