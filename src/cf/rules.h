// The evaluation form of a conditional-format rule, and its conversion from
// the flat rule a caller hands in: fields checked, number and colour texts
// parsed, operands ordered and lower-cased. A rule that does not convert is
// left out of the evaluation; nothing is reported for it.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/cf_wire_records.h"
#include "values/colors.h"

namespace cf {

using model::CFDataBarAxisPosition;
using model::CFDataBarDirection;
using model::CFDatePeriodWire;
using model::CFIconSetNameWire;
using model::CFOperatorWire;
using model::CFTextOperatorWire;
using model::CFValueType;
using model::CfRenderStyle;
using model::CustomIcon;
using values::RgbaColor;

// A colour-scale or data-bar point: its kind, its value (none for min and
// max, for absent values, and for formula texts) and its colour.
struct CfThresholdPoint {
  CFValueType kind = CFValueType::Min;
  std::optional<double> value;
  RgbaColor color;
  friend bool operator==(const CfThresholdPoint&, const CfThresholdPoint&) = default;
};

struct CfIconThreshold {
  CFValueType kind = CFValueType::Min;
  std::optional<double> value;
  bool greater_or_equal = true;
  std::optional<CustomIcon> custom_icon;
};

struct CfDataBarSettings {
  CfThresholdPoint min_point;
  CfThresholdPoint max_point;
  RgbaColor positive_color;
  std::optional<RgbaColor> negative_color;
  std::optional<RgbaColor> border_color;
  std::optional<RgbaColor> negative_border_color;
  std::optional<RgbaColor> axis_color;
  CFDataBarDirection direction = CFDataBarDirection::LeftToRight;
  CFDataBarAxisPosition axis_position = CFDataBarAxisPosition::Automatic;
  bool gradient = false;
  bool show_border = false;
  bool show_value = true;
  bool match_positive_fill_color = false;
  bool match_positive_border_color = false;
  std::uint8_t min_length = 10;  // percentages
  std::uint8_t max_length = 90;
};

namespace cond {

// The operand of a comparison: a text, a number with the text it was read
// from, or the ordered bounds of a two-operand comparison (low <= high).
struct TextOperand {
  std::string text;
  friend bool operator==(const TextOperand&, const TextOperand&) = default;
};
struct NumberOperand {
  double number = 0;
  std::string text;
  friend bool operator==(const NumberOperand&, const NumberOperand&) = default;
};
struct Between {
  double low = 0, high = 0;
  friend bool operator==(const Between&, const Between&) = default;
};
struct NotBetween {
  double low = 0, high = 0;
  friend bool operator==(const NotBetween&, const NotBetween&) = default;
};
using Operand = std::variant<TextOperand, NumberOperand, Between, NotBetween>;

struct CellValue {
  CFOperatorWire op = CFOperatorWire::Equal;
  Operand operand;
};
struct Formula {
  std::string formula;
};
struct Top {
  std::uint32_t rank = 10;
  bool percent = false;
  bool bottom = false;
};
struct Average {
  std::int32_t std_dev = 0;
  bool above = true;
  bool equal_average = false;
};
struct Duplicates {
  bool unique = false;
};
struct Text {
  CFTextOperatorWire op = CFTextOperatorWire::Contains;
  std::string text;  // lower-cased
};
struct Blanks {
  bool blanks = true;
};
struct Errors {
  bool errors = true;
};
struct TimePeriod {
  CFDatePeriodWire period = CFDatePeriodWire::Today;
};
struct ColorScale {
  CfThresholdPoint min_point;
  std::optional<CfThresholdPoint> mid_point;
  CfThresholdPoint max_point;
};
struct DataBar {
  CfDataBarSettings bar;
};
struct IconSet {
  CFIconSetNameWire icon_set = CFIconSetNameWire::Arrows3;
  std::vector<CfIconThreshold> thresholds;
  bool reverse = false;
  bool show_icon_only = false;
};

}  // namespace cond

using CfCondition = std::variant<cond::CellValue, cond::Formula, cond::Top, cond::Average, cond::Duplicates, cond::Text,
                                 cond::Blanks, cond::Errors, cond::TimePeriod, cond::ColorScale, cond::DataBar,
                                 cond::IconSet>;

struct CfEvalRule {
  CfCondition condition;
  std::vector<model::RangePos> ranges;
  std::optional<CfRenderStyle> style;
  std::int32_t priority = 0;
  bool stop_if_true = false;
};

struct CfConvertError {
  enum class Kind : std::uint8_t {
    MissingOperator,
    MissingFormula,
    MissingColorScale,
    MissingDataBar,
    MissingIconSet,
    MissingDatePeriod,
    MissingTextOperator,
    InvalidColor,           // text
    InvalidThresholdValue,  // text
    WrongValueCount,        // op, expected, given
    InvalidOperand,         // text
    InvalidBarLength,       // min_length, max_length
    WrongThresholdCount,    // expected, given
  };
  Kind kind;
  std::string text;
  CFOperatorWire op = CFOperatorWire::Equal;
  std::size_t expected = 0;
  std::size_t given = 0;
  std::uint8_t min_length = 0;
  std::uint8_t max_length = 0;
  friend bool operator==(const CfConvertError&, const CfConvertError&) = default;
};

std::expected<CfEvalRule, CfConvertError> convert_cf_rule(model::CFRuleWire wire);

// Icons in a set: 3, 4 or 5; none for "NoIcons" and "Custom".
std::optional<std::size_t> icon_count(CFIconSetNameWire set);

}  // namespace cf
