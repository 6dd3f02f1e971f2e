// Conditional-format entries and their rules as the host and the document
// store exchange them: an entry with its areas and rules, the twelve rule
// kinds, and the settings nested in rules. Texts (operators, periods, icon-set
// names, colours) are kept unchanged; they are interpreted when rules are
// prepared for evaluation. Entry and settings keys are camelCase, rule keys
// snake_case.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/error.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "model/position_records.h"  // SheetRangeRaw: a rectangle by position, corners not compared

namespace model {

// A rectangle by the identity texts of its corner cells, taken unchanged.
struct CellIdRange {
  std::string top_left_cell_id;
  std::string bottom_right_cell_id;
  friend bool operator==(const CellIdRange&, const CellIdRange&) = default;
};

// The format a matching rule applies; nothing set is a valid style.
struct CFStyle {
  std::optional<std::string> font_color;
  std::optional<std::string> background_color;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
  std::optional<std::string> number_format;
  std::optional<std::string> border_color;
  std::optional<std::uint32_t> dxf_id;
  friend bool operator==(const CFStyle&, const CFStyle&) = default;
};

// One point of a colour scale, or one end of a data bar.
struct CFColorPoint {
  std::string type;
  std::optional<json::Value> value;
  std::string color;
  std::optional<std::uint32_t> color_theme;
  std::optional<double> color_tint;
  std::optional<std::uint32_t> color_indexed;
  std::optional<bool> color_auto;
  friend bool operator==(const CFColorPoint&, const CFColorPoint&) = default;
};

struct CFColorScale {
  CFColorPoint min_point;
  std::optional<CFColorPoint> mid_point;  // none: a two-colour scale
  CFColorPoint max_point;
  friend bool operator==(const CFColorScale&, const CFColorScale&) = default;
};

struct CFDataBar {
  CFColorPoint min_point;
  CFColorPoint max_point;
  std::string positive_color;
  std::optional<std::string> negative_color;
  std::optional<std::string> border_color;
  std::optional<bool> show_border;
  std::optional<bool> gradient;
  std::optional<std::string> direction;
  std::optional<std::string> axis_position;
  std::optional<std::string> axis_color;
  std::optional<bool> show_value;
  std::optional<bool> match_positive_fill_color;
  std::optional<bool> match_positive_border_color;
  std::optional<std::string> ext_id;
  friend bool operator==(const CFDataBar&, const CFDataBar&) = default;
};

struct CFIconThreshold {
  std::string type;
  std::optional<std::string> value;
  bool gte = false;
  friend bool operator==(const CFIconThreshold&, const CFIconThreshold&) = default;
};

struct CFCustomIcon {
  std::string icon_set;
  std::uint32_t icon_id = 0;
  friend bool operator==(const CFCustomIcon&, const CFCustomIcon&) = default;
};

struct CFIconSet {
  std::string icon_set_name;
  std::optional<bool> reverse_order;
  std::optional<bool> show_icon_only;
  std::vector<CFIconThreshold> thresholds;
  // Per icon position; none keeps the set's own icon there.
  std::vector<std::optional<CFCustomIcon>> custom_icons;
  friend bool operator==(const CFIconSet&, const CFIconSet&) = default;
};

// The rule kinds. Every kind begins with id, priority and stop_if_true.
namespace cf_rule {

struct CellValue {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  std::string op;
  json::Value value1;  // null is an operand, not an absence
  std::optional<json::Value> value2;
  CFStyle style;
  std::optional<std::string> text;
  friend bool operator==(const CellValue&, const CellValue&) = default;
};
struct Formula {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  std::string formula;
  CFStyle style;
  std::optional<std::string> text;
  friend bool operator==(const Formula&, const Formula&) = default;
};
struct ColorScale {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  CFColorScale color_scale;
  friend bool operator==(const ColorScale&, const ColorScale&) = default;
};
struct DataBar {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  CFDataBar data_bar;
  friend bool operator==(const DataBar&, const DataBar&) = default;
};
struct IconSet {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  CFIconSet icon_set;
  friend bool operator==(const IconSet&, const IconSet&) = default;
};
struct Top10 {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  std::uint32_t rank = 0;
  std::optional<bool> percent;
  std::optional<bool> bottom;
  CFStyle style;
  friend bool operator==(const Top10&, const Top10&) = default;
};
struct AboveAverage {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  bool above_average = true;
  std::optional<bool> equal_average;
  std::optional<std::int32_t> std_dev;
  CFStyle style;
  std::optional<std::string> formula;
  friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
};
struct DuplicateValues {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  std::optional<bool> unique;
  CFStyle style;
  friend bool operator==(const DuplicateValues&, const DuplicateValues&) = default;
};
struct ContainsText {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  std::string op;
  std::string text;
  CFStyle style;
  std::optional<std::string> formula;
  friend bool operator==(const ContainsText&, const ContainsText&) = default;
};
struct ContainsBlanks {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  bool blanks = true;
  CFStyle style;
  std::optional<std::string> formula;
  friend bool operator==(const ContainsBlanks&, const ContainsBlanks&) = default;
};
struct ContainsErrors {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  bool errors = true;
  CFStyle style;
  std::optional<std::string> formula;
  friend bool operator==(const ContainsErrors&, const ContainsErrors&) = default;
};
struct TimePeriod {
  std::string id;
  std::int32_t priority = 0;
  std::optional<bool> stop_if_true;
  std::string time_period;
  CFStyle style;
  std::optional<std::string> formula;
  friend bool operator==(const TimePeriod&, const TimePeriod&) = default;
};

using Variant = std::variant<CellValue, Formula, ColorScale, DataBar, IconSet, Top10, AboveAverage, DuplicateValues,
                             ContainsText, ContainsBlanks, ContainsErrors, TimePeriod>;

}  // namespace cf_rule

// One rule of an entry: tagged by "type" in its JSON form.
struct CFRule : cf_rule::Variant {
  using cf_rule::Variant::variant;
  using CellValue = cf_rule::CellValue;
  using Formula = cf_rule::Formula;
  using ColorScale = cf_rule::ColorScale;
  using DataBar = cf_rule::DataBar;
  using IconSet = cf_rule::IconSet;
  using Top10 = cf_rule::Top10;
  using AboveAverage = cf_rule::AboveAverage;
  using DuplicateValues = cf_rule::DuplicateValues;
  using ContainsText = cf_rule::ContainsText;
  using ContainsBlanks = cf_rule::ContainsBlanks;
  using ContainsErrors = cf_rule::ContainsErrors;
  using TimePeriod = cf_rule::TimePeriod;

  const std::string& id() const;
  std::int32_t priority() const;
  std::optional<bool> stop_if_true() const;
  // The kind's tag ("cellValue", "top10" ...).
  std::string_view type_name() const;
  // The style of the kinds that carry one.
  const CFStyle* style() const;

  static std::expected<CFRule, json::Error> deserialize_value(const json::Value& tree);
  friend bool operator==(const CFRule& a, const CFRule& b) {
    return static_cast<const cf_rule::Variant&>(a) == static_cast<const cf_rule::Variant&>(b);
  }
};

// One conditional-format entry of a sheet.
struct ConditionalFormat {
  std::string id;
  std::string sheet_id;
  std::optional<bool> pivot;
  std::vector<SheetRangeRaw> ranges;
  std::optional<std::vector<CellIdRange>> range_identities;
  std::vector<CFRule> rules;

  static std::expected<ConditionalFormat, json::Error> deserialize_value(const json::Value& tree);
  friend bool operator==(const ConditionalFormat&, const ConditionalFormat&) = default;
};

// Value-tree writers: members in declaration order, absent optional members
// left out, empty icon-set lists left out, every style written (an empty one as {}).
json::Value conditional_format_to_json_value(const ConditionalFormat& format);
json::Value cf_rule_to_json_value(const CFRule& rule);
json::Value sheet_range_raw_to_json_value(const SheetRangeRaw& range);
json::Value cell_id_range_to_json_value(const CellIdRange& range);

// Area lists from a whole JSON text (one array, white space around it).
std::expected<std::vector<SheetRangeRaw>, json::Error> parse_sheet_ranges_json(std::string_view text);
std::expected<std::vector<CellIdRange>, json::Error> parse_cell_id_ranges_json(std::string_view text);

const json::RecordSpec<CellIdRange>& json_spec(json::Tag<CellIdRange>);
const json::RecordSpec<CFStyle>& json_spec(json::Tag<CFStyle>);
const json::RecordSpec<CFColorPoint>& json_spec(json::Tag<CFColorPoint>);
const json::RecordSpec<CFColorScale>& json_spec(json::Tag<CFColorScale>);
const json::RecordSpec<CFDataBar>& json_spec(json::Tag<CFDataBar>);
const json::RecordSpec<CFIconThreshold>& json_spec(json::Tag<CFIconThreshold>);
const json::RecordSpec<CFCustomIcon>& json_spec(json::Tag<CFCustomIcon>);
const json::RecordSpec<CFIconSet>& json_spec(json::Tag<CFIconSet>);
const json::UnionSpec<CFRule>& json_spec(json::Tag<CFRule>);
const json::RecordSpec<ConditionalFormat>& json_spec(json::Tag<ConditionalFormat>);

namespace cf_rule {
const json::RecordSpec<CellValue>& json_spec(json::Tag<CellValue>);
const json::RecordSpec<Formula>& json_spec(json::Tag<Formula>);
const json::RecordSpec<ColorScale>& json_spec(json::Tag<ColorScale>);
const json::RecordSpec<DataBar>& json_spec(json::Tag<DataBar>);
const json::RecordSpec<IconSet>& json_spec(json::Tag<IconSet>);
const json::RecordSpec<Top10>& json_spec(json::Tag<Top10>);
const json::RecordSpec<AboveAverage>& json_spec(json::Tag<AboveAverage>);
const json::RecordSpec<DuplicateValues>& json_spec(json::Tag<DuplicateValues>);
const json::RecordSpec<ContainsText>& json_spec(json::Tag<ContainsText>);
const json::RecordSpec<ContainsBlanks>& json_spec(json::Tag<ContainsBlanks>);
const json::RecordSpec<ContainsErrors>& json_spec(json::Tag<ContainsErrors>);
const json::RecordSpec<TimePeriod>& json_spec(json::Tag<TimePeriod>);
}  // namespace cf_rule

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::ConditionalFormat);
ZUV_JSON_EXTERN_CODEC(model::CFRule);
ZUV_JSON_EXTERN_CODEC(model::CFStyle);
ZUV_JSON_EXTERN_CODEC(model::CFColorPoint);
ZUV_JSON_EXTERN_CODEC(model::CFColorScale);
ZUV_JSON_EXTERN_CODEC(model::CFDataBar);
ZUV_JSON_EXTERN_CODEC(model::CFIconSet);
ZUV_JSON_EXTERN_CODEC(model::CellIdRange);
ZUV_JSON_EXTERN_CODEC(std::vector<model::SheetRangeRaw>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::CellIdRange>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::CFRule>);
