#include "model/cf_wire_records.h"

#include <algorithm>

#include "json/custom_codec.h"
#include "json/spec.h"
#include "model/id_json.h"

namespace model {

using json::field;

namespace {

// The 18 spellings of the rule kinds, in the order the refusal lists them.
enum class RuleTypeSpelling : std::uint8_t {
  CellValue, Expression, Formula, ColorScale, DataBar, IconSet, Top10, AboveAverage, DuplicateValues, ContainsText,
  NotContainsText, BeginsWith, EndsWith, ContainsBlanks, NotContainsBlanks, ContainsErrors, NotContainsErrors,
  TimePeriod
};
const json::EnumSpec<RuleTypeSpelling>& json_spec(json::Tag<RuleTypeSpelling>) {
  static const json::EnumSpec<RuleTypeSpelling> spec(
      "CFRuleTypeWire",
      {"cellValue", "expression", "formula", "colorScale", "dataBar", "iconSet", "top10", "aboveAverage",
       "duplicateValues", "containsText", "notContainsText", "beginsWith", "endsWith", "containsBlanks",
       "notContainsBlanks", "containsErrors", "notContainsErrors", "timePeriod"});
  return spec;
}

CFRuleTypeWire kind_of(RuleTypeSpelling s) {
  const auto i = static_cast<std::uint8_t>(s);
  return static_cast<CFRuleTypeWire>(i <= static_cast<std::uint8_t>(RuleTypeSpelling::Expression) ? i : i - 1);
}
RuleTypeSpelling spelling_of(CFRuleTypeWire k) {
  const auto i = static_cast<std::uint8_t>(k);
  return static_cast<RuleTypeSpelling>(i <= static_cast<std::uint8_t>(CFRuleTypeWire::Expression) ? i : i + 1);
}

}  // namespace

const json::EnumSpec<CFOperatorWire>& json_spec(json::Tag<CFOperatorWire>) {
  static const json::EnumSpec<CFOperatorWire> spec(
      "CFOperatorWire", {"greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual", "equal", "notEqual",
                         "between", "notBetween"});
  return spec;
}
const json::EnumSpec<CFTextOperatorWire>& json_spec(json::Tag<CFTextOperatorWire>) {
  static const json::EnumSpec<CFTextOperatorWire> spec("CFTextOperatorWire",
                                                       {"contains", "notContains", "beginsWith", "endsWith"});
  return spec;
}
const json::EnumSpec<CFDatePeriodWire>& json_spec(json::Tag<CFDatePeriodWire>) {
  static const json::EnumSpec<CFDatePeriodWire> spec(
      "CFDatePeriodWire",
      {"yesterday", "today", "tomorrow", "last7Days", "lastWeek", "thisWeek", "nextWeek", "lastMonth", "thisMonth",
       "nextMonth", "lastQuarter", "thisQuarter", "nextQuarter", "lastYear", "thisYear", "nextYear"});
  return spec;
}
const json::EnumSpec<CFIconSetNameWire>& json_spec(json::Tag<CFIconSetNameWire>) {
  static const json::EnumSpec<CFIconSetNameWire> spec(
      "CFIconSetNameWire",
      {"3Arrows", "3ArrowsGray", "3Flags", "3TrafficLights1", "3TrafficLights2", "3Signs", "3Symbols", "3Symbols2",
       "3Stars", "3Triangles", "4Arrows", "4ArrowsGray", "4RedToBlack", "4Rating", "4TrafficLights", "4Symbols",
       "4Symbols2", "5Arrows", "5ArrowsGray", "5Rating", "5Quarters", "5Boxes", "NoIcons", "Custom"});
  return spec;
}
const json::EnumSpec<CFValueType>& json_spec(json::Tag<CFValueType>) {
  static const json::EnumSpec<CFValueType> spec("CFValueType",
                                                {"min", "max", "percent", "percentile", "number", "formula"});
  return spec;
}
const json::EnumSpec<CFIconThresholdOperator>& json_spec(json::Tag<CFIconThresholdOperator>) {
  static const json::EnumSpec<CFIconThresholdOperator> spec("CFIconThresholdOperator",
                                                            {"greaterThanOrEqual", "greaterThan"});
  return spec;
}
const json::EnumSpec<CFDataBarDirection>& json_spec(json::Tag<CFDataBarDirection>) {
  static const json::EnumSpec<CFDataBarDirection> spec("CFDataBarDirection", {"leftToRight", "rightToLeft", "context"});
  return spec;
}
const json::EnumSpec<CFDataBarAxisPosition>& json_spec(json::Tag<CFDataBarAxisPosition>) {
  static const json::EnumSpec<CFDataBarAxisPosition> spec("CFDataBarAxisPosition", {"automatic", "midpoint", "none"});
  return spec;
}
const json::EnumSpec<CfBorderStyle>& json_spec(json::Tag<CfBorderStyle>) {
  static const json::EnumSpec<CfBorderStyle> spec(
      "CfBorderStyle", {"none", "thin", "medium", "thick", "dashed", "dotted", "double", "hair", "mediumDashed",
                        "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"});
  return spec;
}
const json::EnumSpec<UnderlineStyle>& json_spec(json::Tag<UnderlineStyle>) {
  static const json::EnumSpec<UnderlineStyle> spec("UnderlineStyle",
                                                   {"none", "single", "double", "singleAccounting", "doubleAccounting"});
  return spec;
}

const json::RecordSpec<CustomIcon>& json_spec(json::Tag<CustomIcon>) {
  using R = CustomIcon;
  static const json::RecordSpec<R> spec("CustomIcon", {
      field("iconSet", &R::icon_set),
      field("iconIndex", &R::icon_index),
  });
  return spec;
}

const json::RecordSpec<CFIconThresholdWire>& json_spec(json::Tag<CFIconThresholdWire>) {
  using R = CFIconThresholdWire;
  static const json::RecordSpec<R> spec("CFIconThresholdWire", {
      field("type", &R::type),
      field("value", &R::value),
      field("operator", &R::op),
      field("customIcon", &R::custom_icon),
  });
  return spec;
}

const json::RecordSpec<CFIconSetWire>& json_spec(json::Tag<CFIconSetWire>) {
  using R = CFIconSetWire;
  static const json::RecordSpec<R> spec("CFIconSetWire", {
      field("iconSetName", &R::icon_set_name),
      field("thresholds", &R::thresholds),
      field("reverseOrder", &R::reverse_order).defaults(),
      field("showIconOnly", &R::show_icon_only).defaults(),
  });
  return spec;
}

const json::RecordSpec<CFColorPointWire>& json_spec(json::Tag<CFColorPointWire>) {
  using R = CFColorPointWire;
  static const json::RecordSpec<R> spec("CFColorPointWire", {
      field("type", &R::type),
      field("value", &R::value),
      field("color", &R::color),
  });
  return spec;
}

const json::RecordSpec<CFColorScaleWire>& json_spec(json::Tag<CFColorScaleWire>) {
  using R = CFColorScaleWire;
  static const json::RecordSpec<R> spec("CFColorScaleWire", {
      field("minPoint", &R::min_point),
      field("midPoint", &R::mid_point),
      field("maxPoint", &R::max_point),
  });
  return spec;
}

// Members 7 to 10 default only when the array ends before them, and then the
// optional axis colour (11) still fails the short array.
const json::RecordSpec<CFDataBarWire>& json_spec(json::Tag<CFDataBarWire>) {
  using R = CFDataBarWire;
  static const json::RecordSpec<R> spec("CFDataBarWire", {
      field("minPoint", &R::min_point),
      field("maxPoint", &R::max_point),
      field("positiveColor", &R::positive_color),
      field("negativeColor", &R::negative_color),
      field("borderColor", &R::border_color),
      field("negativeBorderColor", &R::negative_border_color),
      field("showBorder", &R::show_border).defaults(),
      field("gradient", &R::gradient).defaults(),
      field("direction", &R::direction).defaults(),
      field("axisPosition", &R::axis_position).defaults(),
      field("axisColor", &R::axis_color),
      field("showValue", &R::show_value).defaults(true),
      field("minLength", &R::min_length).defaults(std::uint8_t{10}),
      field("maxLength", &R::max_length).defaults(std::uint8_t{90}),
      field("matchPositiveFillColor", &R::match_positive_fill_color).defaults(),
      field("matchPositiveBorderColor", &R::match_positive_border_color).defaults(),
  });
  return spec;
}

const json::RecordSpec<RangePosRaw>& json_spec(json::Tag<RangePosRaw>) {
  using R = RangePosRaw;
  static const json::RecordSpec<R> spec("RangePosRaw", {
      field("sheet", &R::sheet).codec(json::codec_for<base::SheetId>()),
      field("start_row", &R::start_row),
      field("start_col", &R::start_col),
      field("end_row", &R::end_row),
      field("end_col", &R::end_col),
  });
  return spec;
}

const json::RecordSpec<CfRenderStyle>& json_spec(json::Tag<CfRenderStyle>) {
  using R = CfRenderStyle;
  constexpr auto omit = json::WriteRule::OmitIfAbsent;
  static const json::RecordSpec<R> spec("CfRenderStyle", {
      field("backgroundColor", &R::background_color).write(omit),
      field("fontColor", &R::font_color).write(omit),
      field("bold", &R::bold).write(omit),
      field("italic", &R::italic).write(omit),
      field("underlineType", &R::underline_type).write(omit),
      field("strikethrough", &R::strikethrough).write(omit),
      field("borderColor", &R::border_color).write(omit),
      field("borderStyle", &R::border_style).write(omit),
      field("borderTopColor", &R::border_top_color).write(omit),
      field("borderTopStyle", &R::border_top_style).write(omit),
      field("borderBottomColor", &R::border_bottom_color).write(omit),
      field("borderBottomStyle", &R::border_bottom_style).write(omit),
      field("borderLeftColor", &R::border_left_color).write(omit),
      field("borderLeftStyle", &R::border_left_style).write(omit),
      field("borderRightColor", &R::border_right_color).write(omit),
      field("borderRightStyle", &R::border_right_style).write(omit),
      field("numberFormat", &R::number_format).write(omit),
  });
  return spec;
}

const json::RecordSpec<CFRuleWire>& json_spec(json::Tag<CFRuleWire>) {
  using R = CFRuleWire;
  static const json::RecordSpec<R> spec("CFRuleWire", {
      field("ruleType", &R::rule_type).codec(json::codec_for<CFRuleTypeWire>()),
      field("priority", &R::priority),
      field("stopIfTrue", &R::stop_if_true).defaults(),
      field("style", &R::style),
      field("operator", &R::op),
      field("values", &R::values).defaults(),
      field("formula", &R::formula),
      field("colorScale", &R::color_scale),
      field("dataBar", &R::data_bar),
      field("iconSet", &R::icon_set),
      field("text", &R::text),
      field("textOperator", &R::text_operator),
      field("datePeriod", &R::date_period),
      field("rank", &R::rank),
      field("percent", &R::percent),
      field("bottom", &R::bottom),
      field("above", &R::above),
      field("equalAverage", &R::equal_average),
      field("stdDev", &R::std_dev),
      field("unique", &R::unique),
      field("blanks", &R::blanks),
      field("errors", &R::errors),
      field("ranges", &R::ranges).defaults(),
  });
  return spec;
}

}  // namespace model

namespace json {

template <>
const Codec& codec_for<model::CFRuleTypeWire>() {
  static const Codec c{
      .shape = Codec::Shape::Custom,
      .custom_read = [](Source& src, void* out) -> std::expected<void, Error> {
        model::RuleTypeSpelling s{};
        if (auto r = read_with(codec_for<model::RuleTypeSpelling>(), src, &s); !r) return r;
        *static_cast<model::CFRuleTypeWire*>(out) = model::kind_of(s);
        return {};
      },
      .custom_write =
          [](Sink& sink, const void* in) {
            const auto s = model::spelling_of(*static_cast<const model::CFRuleTypeWire*>(in));
            sink.string(json_spec(Tag<model::RuleTypeSpelling>{}).names()[static_cast<std::size_t>(s)]);
          },
      .custom_name = "CFRuleTypeWire"};
  return c;
}

template <>
const Codec& codec_for<model::RangePos>() {
  static const Codec c{
      .shape = Codec::Shape::Custom,
      .custom_read = [](Source& src, void* out) -> std::expected<void, Error> {
        model::RangePosRaw raw;
        if (auto r = read_with(codec_for<model::RangePosRaw>(), src, &raw); !r) return r;
        *static_cast<model::RangePos*>(out) = {.sheet = raw.sheet,
                                               .start_row = std::min(raw.start_row, raw.end_row),
                                               .start_col = std::min(raw.start_col, raw.end_col),
                                               .end_row = std::max(raw.start_row, raw.end_row),
                                               .end_col = std::max(raw.start_col, raw.end_col)};
        return {};
      },
      .custom_write =
          [](Sink& sink, const void* in) {
            const auto& p = *static_cast<const model::RangePos*>(in);
            const model::RangePosRaw raw{p.sheet, p.start_row, p.start_col, p.end_row, p.end_col};
            write_to(codec_for<model::RangePosRaw>(), sink, &raw);
          },
      .custom_name = "struct RangePosRaw"};
  return c;
}

}  // namespace json

ZUV_JSON_CODEC(model::CFRuleWire);
ZUV_JSON_CODEC(model::CfRenderStyle);
ZUV_JSON_CODEC(model::CFIconSetWire);
ZUV_JSON_CODEC(model::CustomIcon);
ZUV_JSON_CODEC(model::CFColorScaleWire);
ZUV_JSON_CODEC(model::CFDataBarWire);
ZUV_JSON_CODEC(std::vector<model::CFRuleWire>);
