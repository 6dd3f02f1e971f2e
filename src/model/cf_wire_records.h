// The flat conditional-format rules that a caller hands in for one evaluation
// (never stored), and the render style that evaluation reports per cell.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "json/spec_fwd.h"
#include "model/sheet_keywords.h"
#include "values/colors.h"

namespace model {

// The rule kinds; "formula" is a second spelling of Expression.
enum class CFRuleTypeWire : std::uint8_t {
  CellValue, Expression, ColorScale, DataBar, IconSet, Top10, AboveAverage, DuplicateValues, ContainsText,
  NotContainsText, BeginsWith, EndsWith, ContainsBlanks, NotContainsBlanks, ContainsErrors, NotContainsErrors,
  TimePeriod
};
enum class CFOperatorWire : std::uint8_t {
  GreaterThan, LessThan, GreaterThanOrEqual, LessThanOrEqual, Equal, NotEqual, Between, NotBetween
};
enum class CFTextOperatorWire : std::uint8_t { Contains, NotContains, BeginsWith, EndsWith };
enum class CFDatePeriodWire : std::uint8_t {
  Yesterday, Today, Tomorrow, Last7Days, LastWeek, ThisWeek, NextWeek, LastMonth, ThisMonth, NextMonth,
  LastQuarter, ThisQuarter, NextQuarter, LastYear, ThisYear, NextYear
};
enum class CFIconSetNameWire : std::uint8_t {
  Arrows3, Arrows3Gray, Flags3, TrafficLights3a, TrafficLights3b, Signs3, Symbols3, Symbols3b, Stars3, Triangles3,
  Arrows4, Arrows4Gray, RedToBlack4, Rating4, TrafficLights4, Symbols4, Symbols4b, Arrows5, Arrows5Gray, Rating5,
  Quarters5, Boxes5, NoIcons, Custom
};
enum class CFValueType : std::uint8_t { Min, Max, Percent, Percentile, Number, Formula };
enum class CFIconThresholdOperator : std::uint8_t { GreaterThanOrEqual, GreaterThan };
enum class CFDataBarDirection : std::uint8_t { LeftToRight, RightToLeft, Context };
enum class CFDataBarAxisPosition : std::uint8_t { Automatic, Midpoint, None };
// Border styles of a render style (their own order, unlike the file keywords).
enum class CfBorderStyle : std::uint8_t {
  None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair, MediumDashed, DashDot, MediumDashDot, DashDotDot,
  MediumDashDotDot, SlantDashDot
};

struct CustomIcon {
  CFIconSetNameWire icon_set = CFIconSetNameWire::Arrows3;
  std::uint8_t icon_index = 0;
};

struct CFIconThresholdWire {
  CFValueType type = CFValueType::Min;
  std::optional<std::string> value;
  CFIconThresholdOperator op = CFIconThresholdOperator::GreaterThanOrEqual;
  std::optional<CustomIcon> custom_icon;
};

struct CFIconSetWire {
  CFIconSetNameWire icon_set_name = CFIconSetNameWire::Arrows3;
  std::vector<CFIconThresholdWire> thresholds;
  bool reverse_order = false;
  bool show_icon_only = false;
};

struct CFColorPointWire {
  CFValueType type = CFValueType::Min;
  std::optional<std::string> value;
  std::string color;
};

struct CFColorScaleWire {
  CFColorPointWire min_point;
  std::optional<CFColorPointWire> mid_point;  // none: a two-point scale
  CFColorPointWire max_point;
};

struct CFDataBarWire {
  CFColorPointWire min_point;
  CFColorPointWire max_point;
  std::string positive_color;
  std::optional<std::string> negative_color;
  std::optional<std::string> border_color;
  std::optional<std::string> negative_border_color;
  bool show_border = false;
  bool gradient = false;
  CFDataBarDirection direction = CFDataBarDirection::LeftToRight;
  CFDataBarAxisPosition axis_position = CFDataBarAxisPosition::Automatic;
  std::optional<std::string> axis_color;
  bool show_value = true;
  std::uint8_t min_length = 10;
  std::uint8_t max_length = 90;
  bool match_positive_fill_color = false;
  bool match_positive_border_color = false;
};

// A rectangle a rule covers, corners ordered (start <= end on both axes).
struct RangePos {
  base::SheetId sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  friend bool operator==(const RangePos&, const RangePos&) = default;
};

// The host's form of a RangePos: corners in any order. Read only, and turned
// into a RangePos at once.
struct RangePosRaw {
  base::SheetId sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
};

// The flat look a rule gives a cell; every field optional (unset).
struct CfRenderStyle {
  std::optional<values::RgbaColor> background_color;
  std::optional<values::RgbaColor> font_color;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<UnderlineStyle> underline_type;
  std::optional<bool> strikethrough;
  std::optional<values::RgbaColor> border_color;
  std::optional<CfBorderStyle> border_style;
  std::optional<values::RgbaColor> border_top_color;
  std::optional<CfBorderStyle> border_top_style;
  std::optional<values::RgbaColor> border_bottom_color;
  std::optional<CfBorderStyle> border_bottom_style;
  std::optional<values::RgbaColor> border_left_color;
  std::optional<CfBorderStyle> border_left_style;
  std::optional<values::RgbaColor> border_right_color;
  std::optional<CfBorderStyle> border_right_style;
  std::optional<std::string> number_format;
};

// One flat rule: a kind and every setting any kind may need. Reading checks
// no relation between members; the rule conversion decides what it needs.
struct CFRuleWire {
  CFRuleTypeWire rule_type = CFRuleTypeWire::CellValue;
  std::int32_t priority = 0;
  bool stop_if_true = false;
  std::optional<CfRenderStyle> style;
  std::optional<CFOperatorWire> op;
  std::vector<std::string> values;
  std::optional<std::string> formula;
  std::optional<CFColorScaleWire> color_scale;
  std::optional<CFDataBarWire> data_bar;
  std::optional<CFIconSetWire> icon_set;
  std::optional<std::string> text;
  std::optional<CFTextOperatorWire> text_operator;
  std::optional<CFDatePeriodWire> date_period;
  std::optional<std::uint32_t> rank;
  std::optional<bool> percent;
  std::optional<bool> bottom;
  std::optional<bool> above;
  std::optional<bool> equal_average;
  std::optional<std::int32_t> std_dev;
  std::optional<bool> unique;
  std::optional<bool> blanks;
  std::optional<bool> errors;
  std::vector<RangePos> ranges;
};

const json::EnumSpec<CFOperatorWire>& json_spec(json::Tag<CFOperatorWire>);
const json::EnumSpec<CFTextOperatorWire>& json_spec(json::Tag<CFTextOperatorWire>);
const json::EnumSpec<CFDatePeriodWire>& json_spec(json::Tag<CFDatePeriodWire>);
const json::EnumSpec<CFIconSetNameWire>& json_spec(json::Tag<CFIconSetNameWire>);
const json::EnumSpec<CFValueType>& json_spec(json::Tag<CFValueType>);
const json::EnumSpec<CFIconThresholdOperator>& json_spec(json::Tag<CFIconThresholdOperator>);
const json::EnumSpec<CFDataBarDirection>& json_spec(json::Tag<CFDataBarDirection>);
const json::EnumSpec<CFDataBarAxisPosition>& json_spec(json::Tag<CFDataBarAxisPosition>);
const json::EnumSpec<CfBorderStyle>& json_spec(json::Tag<CfBorderStyle>);
const json::EnumSpec<UnderlineStyle>& json_spec(json::Tag<UnderlineStyle>);
const json::RecordSpec<CustomIcon>& json_spec(json::Tag<CustomIcon>);
const json::RecordSpec<CFIconThresholdWire>& json_spec(json::Tag<CFIconThresholdWire>);
const json::RecordSpec<CFIconSetWire>& json_spec(json::Tag<CFIconSetWire>);
const json::RecordSpec<CFColorPointWire>& json_spec(json::Tag<CFColorPointWire>);
const json::RecordSpec<CFColorScaleWire>& json_spec(json::Tag<CFColorScaleWire>);
const json::RecordSpec<CFDataBarWire>& json_spec(json::Tag<CFDataBarWire>);
const json::RecordSpec<RangePosRaw>& json_spec(json::Tag<RangePosRaw>);
const json::RecordSpec<CfRenderStyle>& json_spec(json::Tag<CfRenderStyle>);
const json::RecordSpec<CFRuleWire>& json_spec(json::Tag<CFRuleWire>);

}  // namespace model

namespace json {
// Read from the 18 spellings; written as the kind's first spelling.
template <>
const Codec& codec_for<model::CFRuleTypeWire>();
// A RangePos is read as a RangePosRaw and its corners ordered; written as one.
template <>
const Codec& codec_for<model::RangePos>();
}  // namespace json

ZUV_JSON_EXTERN_CODEC(model::CFRuleWire);
ZUV_JSON_EXTERN_CODEC(model::CfRenderStyle);
ZUV_JSON_EXTERN_CODEC(model::CFIconSetWire);
ZUV_JSON_EXTERN_CODEC(model::CustomIcon);
ZUV_JSON_EXTERN_CODEC(model::CFColorScaleWire);
ZUV_JSON_EXTERN_CODEC(model::CFDataBarWire);
ZUV_JSON_EXTERN_CODEC(std::vector<model::CFRuleWire>);
