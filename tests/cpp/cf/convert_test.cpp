// Conversion of flat rules into their evaluation form, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cf/rules.h"
#include "json/record_io.h"

namespace {

using namespace cf;
using Kind = CfConvertError::Kind;

model::CFRuleWire wire(const std::string& text) {
  auto r = json::read_text<model::CFRuleWire>(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : model::CFRuleWire{};
}

CfEvalRule converted(const std::string& text) {
  auto r = convert_cf_rule(wire(text));
  EXPECT_TRUE(r.has_value()) << text;
  return r ? *r : CfEvalRule{};
}

CfConvertError refused(const std::string& text) {
  auto r = convert_cf_rule(wire(text));
  EXPECT_FALSE(r.has_value()) << text;
  return r ? CfConvertError{} : r.error();
}

std::string rule(const std::string& type, const std::string& rest = "") {
  return R"({"ruleType":")" + type + R"(","priority":3)" + (rest.empty() ? "" : "," + rest) + "}";
}

const std::string kLo = R"({"type":"min","color":"#f00"})";
const std::string kHi = R"({"type":"max","color":"#00ff00"})";

TEST(CfConvert, CellValueOperands) {
  const auto between = converted(rule("cellValue", R"("operator":"between","values":["10","1"])"));
  const auto& cv = std::get<cond::CellValue>(between.condition);
  EXPECT_EQ(std::get<cond::Between>(cv.operand), (cond::Between{1, 10}));
  EXPECT_EQ(between.priority, 3);

  const auto outside = converted(rule("cellValue", R"("operator":"notBetween","values":["-1e3","2.5"])"));
  EXPECT_EQ(std::get<cond::NotBetween>(std::get<cond::CellValue>(outside.condition).operand),
            (cond::NotBetween{-1000, 2.5}));

  const auto inf = converted(rule("cellValue", R"("operator":"equal","values":["inf"])"));
  const auto& n = std::get<cond::NumberOperand>(std::get<cond::CellValue>(inf.condition).operand);
  EXPECT_TRUE(std::isinf(n.number));
  EXPECT_EQ(n.text, "inf");

  // Only a whole-text number is a number; the text keeps its case and blanks.
  const auto spaced = converted(rule("cellValue", R"("operator":"equal","values":[" 5"])"));
  EXPECT_EQ(std::get<cond::TextOperand>(std::get<cond::CellValue>(spaced.condition).operand).text, " 5");
  const auto word = converted(rule("cellValue", R"("operator":"greaterThan","values":["Yes"])"));
  EXPECT_EQ(std::get<cond::TextOperand>(std::get<cond::CellValue>(word.condition).operand).text, "Yes");

  struct Case {
    std::string rest;
    CfConvertError want;
  };
  const std::vector<Case> cases = {
      {R"("values":["1"])", {.kind = Kind::MissingOperator}},
      {R"("operator":"between","values":["1"])",
       {.kind = Kind::WrongValueCount, .text = {}, .op = CFOperatorWire::Between, .expected = 2, .given = 1}},
      {R"("operator":"equal","values":["1","2"])",
       {.kind = Kind::WrongValueCount, .text = {}, .op = CFOperatorWire::Equal, .expected = 1, .given = 2}},
      {R"("operator":"equal")",
       {.kind = Kind::WrongValueCount, .text = {}, .op = CFOperatorWire::Equal, .expected = 1, .given = 0}},
      {R"("operator":"between","values":["inf","x"])", {.kind = Kind::InvalidOperand, .text = "inf"}},
      {R"("operator":"notBetween","values":["1","x"])", {.kind = Kind::InvalidOperand, .text = "x"}},
      {R"("operator":"between","values":["nan","1"])", {.kind = Kind::InvalidOperand, .text = "nan"}},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(rule("cellValue", c.rest)), c.want) << c.rest;
}

TEST(CfConvert, KindsAndDefaults) {
  EXPECT_EQ(refused(rule("formula", R"("formula":"   ")")).kind, Kind::MissingFormula);
  EXPECT_EQ(refused(rule("expression")).kind, Kind::MissingFormula);
  EXPECT_EQ(std::get<cond::Formula>(converted(rule("expression", R"("formula":" =A1>0 ")")).condition).formula,
            " =A1>0 ");

  const auto text = converted(rule("containsText", R"("textOperator":"beginsWith","text":"ABC")"));
  EXPECT_EQ(std::get<cond::Text>(text.condition).op, CFTextOperatorWire::BeginsWith);
  EXPECT_EQ(std::get<cond::Text>(text.condition).text, "abc");
  const auto begins = converted(rule("beginsWith", R"("textOperator":"endsWith","text":"STRAßE")"));
  EXPECT_EQ(std::get<cond::Text>(begins.condition).op, CFTextOperatorWire::BeginsWith);
  EXPECT_EQ(std::get<cond::Text>(begins.condition).text, "straße");
  EXPECT_EQ(std::get<cond::Text>(converted(rule("notContainsText")).condition).text, "");
  EXPECT_EQ(refused(rule("containsText", R"("text":"a")")).kind, Kind::MissingTextOperator);

  const auto top = std::get<cond::Top>(converted(rule("top10")).condition);
  EXPECT_EQ(top.rank, 10u);
  EXPECT_FALSE(top.percent || top.bottom);
  const auto avg = std::get<cond::Average>(converted(rule("aboveAverage")).condition);
  EXPECT_TRUE(avg.above);
  EXPECT_FALSE(avg.equal_average);
  EXPECT_EQ(avg.std_dev, 0);
  EXPECT_FALSE(std::get<cond::Duplicates>(converted(rule("duplicateValues")).condition).unique);
  EXPECT_TRUE(std::get<cond::Blanks>(converted(rule("containsBlanks")).condition).blanks);
  EXPECT_FALSE(std::get<cond::Blanks>(converted(rule("notContainsBlanks", R"("blanks":true)")).condition).blanks);
  EXPECT_TRUE(std::get<cond::Errors>(converted(rule("containsErrors")).condition).errors);
  EXPECT_FALSE(std::get<cond::Errors>(converted(rule("notContainsErrors", R"("errors":true)")).condition).errors);
  EXPECT_EQ(refused(rule("timePeriod")).kind, Kind::MissingDatePeriod);
  EXPECT_EQ(std::get<cond::TimePeriod>(converted(rule("timePeriod", R"("datePeriod":"nextQuarter")")).condition).period,
            CFDatePeriodWire::NextQuarter);

  // Style, ranges, priority and the stop flag move across unchanged.
  const auto moved = converted(
      R"({"ruleType":"top10","priority":-4,"stopIfTrue":true,"style":{"bold":true},)"
      R"("ranges":[{"sheet":"00000000-0000-0000-0000-000000000001","start_row":5,"start_col":1,"end_row":2,"end_col":0}]})");
  EXPECT_EQ(moved.priority, -4);
  EXPECT_TRUE(moved.stop_if_true);
  EXPECT_EQ(moved.style->bold, true);
  ASSERT_EQ(moved.ranges.size(), 1u);
  EXPECT_EQ(moved.ranges[0].start_row, 2u);
}

TEST(CfConvert, ScalesBarsAndIcons) {
  const auto scale = converted(rule("colorScale", R"("colorScale":{"minPoint":)" + kLo +
                                                      R"(,"midPoint":{"type":"percentile","value":"50","color":"00f"},)"
                                                      R"("maxPoint":{"type":"number","color":"#00ff00"}})"));
  const auto& cs = std::get<cond::ColorScale>(scale.condition);
  EXPECT_EQ(cs.min_point.color, RgbaColor::from_channels(255, 0, 0, 255));
  EXPECT_EQ(cs.mid_point->value, 50.0);
  EXPECT_FALSE(cs.max_point.value.has_value());  // a number point without a value

  const auto formula_point =
      converted(rule("colorScale", R"("colorScale":{"minPoint":{"type":"formula","value":"=A1","color":"f00"},)"
                                   R"("maxPoint":{"type":"formula","value":"7","color":"f00"}})"));
  EXPECT_FALSE(std::get<cond::ColorScale>(formula_point.condition).min_point.value.has_value());
  EXPECT_EQ(std::get<cond::ColorScale>(formula_point.condition).max_point.value, 7.0);
  EXPECT_FALSE(std::get<cond::ColorScale>(
                   converted(rule("colorScale", R"("colorScale":{"minPoint":{"type":"min","value":"x","color":"f00"},)"
                                                R"("maxPoint":)" + kHi + "}"))
                       .condition)
                   .min_point.value.has_value());

  const auto bar = std::get<cond::DataBar>(
      converted(rule("dataBar", R"("dataBar":{"minPoint":)" + kLo + R"(,"maxPoint":)" + kHi +
                                    R"(,"positiveColor":"#123456","axisColor":"#80000000","minLength":5})"))
          .condition);
  EXPECT_EQ(bar.bar.positive_color, RgbaColor::from_channels(0x12, 0x34, 0x56, 255));
  EXPECT_EQ(bar.bar.axis_color, RgbaColor::from_channels(0, 0, 0, 0x80));
  EXPECT_FALSE(bar.bar.negative_color.has_value());
  EXPECT_EQ(bar.bar.min_length, 5);
  EXPECT_EQ(bar.bar.max_length, 90);

  const auto icons = std::get<cond::IconSet>(
      converted(rule("iconSet", R"("iconSet":{"iconSetName":"3Arrows","reverseOrder":true,"thresholds":[)"
                                R"({"type":"percent","value":"33","operator":"greaterThan"},)"
                                R"({"type":"formula","value":"=B1","operator":"greaterThanOrEqual",)"
                                R"("customIcon":{"iconSet":"5Boxes","iconIndex":4}}]})"))
          .condition);
  ASSERT_EQ(icons.thresholds.size(), 2u);
  EXPECT_FALSE(icons.thresholds[0].greater_or_equal);
  EXPECT_EQ(icons.thresholds[0].value, 33.0);
  EXPECT_FALSE(icons.thresholds[1].value.has_value());
  EXPECT_EQ(icons.thresholds[1].custom_icon->icon_index, 4);
  EXPECT_TRUE(icons.reverse);

  const std::string three = R"({"type":"percent","value":"1","operator":"greaterThan"})";
  struct Case {
    std::string text;
    CfConvertError want;
  };
  const std::vector<Case> cases = {
      {rule("colorScale"), {.kind = Kind::MissingColorScale}},
      {rule("dataBar"), {.kind = Kind::MissingDataBar}},
      {rule("iconSet"), {.kind = Kind::MissingIconSet}},
      {rule("colorScale", R"("colorScale":{"minPoint":{"type":"min","color":"#ggg"},"maxPoint":)" + kHi + "}"),
       {.kind = Kind::InvalidColor, .text = "#ggg"}},
      {rule("colorScale", R"("colorScale":{"minPoint":{"type":"min","color":""},"maxPoint":)" + kHi + "}"),
       {.kind = Kind::InvalidColor, .text = ""}},
      {rule("colorScale",
            R"("colorScale":{"minPoint":{"type":"percent","value":"ten","color":"f00"},"maxPoint":)" + kHi + "}"),
       {.kind = Kind::InvalidThresholdValue, .text = "ten"}},
      // Points convert in order: the middle fails before the end.
      {rule("colorScale", R"("colorScale":{"minPoint":)" + kLo + R"(,"midPoint":{"type":"min","color":"x"},)"
                          R"("maxPoint":{"type":"min","color":"y"}})"),
       {.kind = Kind::InvalidColor, .text = "x"}},
      {rule("dataBar", R"("dataBar":{"minPoint":)" + kLo + R"(,"maxPoint":)" + kHi +
                           R"(,"positiveColor":"f00","minLength":60,"maxLength":40})"),
       {.kind = Kind::InvalidBarLength, .text = {}, .min_length = 60, .max_length = 40}},
      // A data-bar end's colour is checked although it is never drawn.
      {rule("dataBar", R"("dataBar":{"minPoint":{"type":"min","color":"red"},"maxPoint":)" + kHi +
                           R"(,"positiveColor":"f00"})"),
       {.kind = Kind::InvalidColor, .text = "red"}},
      {rule("dataBar", R"("dataBar":{"minPoint":)" + kLo + R"(,"maxPoint":)" + kHi +
                           R"(,"positiveColor":"f00","negativeBorderColor":"12345"})"),
       {.kind = Kind::InvalidColor, .text = "12345"}},
      {rule("iconSet", R"("iconSet":{"iconSetName":"4Arrows","thresholds":[)" + three + "," + three + "]}"),
       {.kind = Kind::WrongThresholdCount, .text = {}, .expected = 3, .given = 2}},
      {rule("iconSet", R"("iconSet":{"iconSetName":"3Arrows","thresholds":[{"type":"number","value":"",)"
                       R"("operator":"greaterThan"},)" + three + "]}"),
       {.kind = Kind::InvalidThresholdValue, .text = ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.text), c.want) << c.text;
  const auto no_icons = rule("iconSet", R"("iconSet":{"iconSetName":"NoIcons","thresholds":[)" + three + "]}");
  EXPECT_TRUE(convert_cf_rule(wire(no_icons)).has_value());
  EXPECT_TRUE(convert_cf_rule(wire(rule("iconSet", R"("iconSet":{"iconSetName":"Custom","thresholds":[]})"))).has_value());
}

}  // namespace
