#include "cf/sheet_rules.h"

#include <algorithm>
#include <cmath>

#include "json/writer.h"
#include "values/colors.h"

namespace cf {
namespace {

using model::CFRule;
using model::CFRuleTypeWire;
using model::CFRuleWire;
using model::RangePos;

constexpr std::string_view kOperators[] = {"greaterThan", "lessThan", "greaterThanOrEqual", "lessThanOrEqual",
                                           "equal",       "notEqual", "between",            "notBetween"};
constexpr std::string_view kPeriods[] = {"yesterday", "today",       "tomorrow",    "last7Days",   "lastWeek",
                                         "thisWeek",  "nextWeek",    "lastMonth",   "thisMonth",   "nextMonth",
                                         "lastQuarter", "thisQuarter", "nextQuarter", "lastYear", "thisYear",
                                         "nextYear"};
constexpr std::string_view kIconSets[] = {
    "3Arrows",  "3ArrowsGray", "3Flags",      "3TrafficLights1", "3TrafficLights2", "3Signs",   "3Symbols",
    "3Symbols2", "3Stars",     "3Triangles",  "4Arrows",         "4ArrowsGray",     "4RedToBlack", "4Rating",
    "4TrafficLights", "4Symbols", "4Symbols2", "5Arrows",        "5ArrowsGray",     "5Rating",  "5Quarters",
    "5Boxes",   "NoIcons",     "Custom"};

// The enumeration value whose name is exactly the text.
template <class E, std::size_t N>
std::optional<E> by_name(const std::string_view (&names)[N], std::string_view text) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<E>(i);
  return std::nullopt;
}

RangePos normalised(base::SheetId sheet, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
  return RangePos{sheet, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

std::vector<RangePos> format_rectangles(const model::ConditionalFormat& format, const mirror::CellMirror& mirror,
                                        base::SheetId sheet) {
  std::vector<RangePos> out;
  if (format.range_identities) {
    for (const model::CellIdRange& r : *format.range_identities) {
      auto a = resolve_cf_cell_position(mirror, format.sheet_id, r.top_left_cell_id);
      auto b = resolve_cf_cell_position(mirror, format.sheet_id, r.bottom_right_cell_id);
      if (a && b) out.push_back(normalised(sheet, a->row, a->col, b->row, b->col));
    }
  }
  if (!out.empty()) return out;
  for (const model::SheetRangeRaw& r : format.ranges)
    out.push_back(normalised(sheet, r.start_row, r.start_col, r.end_row, r.end_col));
  return out;
}

model::CFDataBarWire data_bar_to_wire(const model::CFDataBar& bar) {
  model::CFDataBarWire w;
  w.min_point = cf_color_point_to_wire(bar.min_point);
  w.max_point = cf_color_point_to_wire(bar.max_point);
  w.positive_color = bar.positive_color;
  w.negative_color = bar.negative_color;
  w.border_color = bar.border_color;
  w.axis_color = bar.axis_color;
  w.show_border = bar.show_border.value_or(false);
  w.gradient = bar.gradient.value_or(false);
  w.match_positive_fill_color = bar.match_positive_fill_color.value_or(false);
  w.match_positive_border_color = bar.match_positive_border_color.value_or(false);
  w.show_value = bar.show_value.value_or(true);
  const std::string_view dir = bar.direction.value_or("");
  w.direction = dir == "rightToLeft" ? CFDataBarDirection::RightToLeft
                : dir == "context"   ? CFDataBarDirection::Context
                                     : CFDataBarDirection::LeftToRight;
  const std::string_view axis = bar.axis_position.value_or("");
  w.axis_position = axis == "midpoint" ? model::CFDataBarAxisPosition::Midpoint
                    : axis == "none"   ? model::CFDataBarAxisPosition::None
                                       : model::CFDataBarAxisPosition::Automatic;
  return w;
}

// Stored thresholds are not used: an n-icon set gets n - 1 even percent steps.
model::CFIconSetWire icon_set_to_wire(const model::CFIconSet& set) {
  model::CFIconSetWire w;
  w.icon_set_name = by_name<CFIconSetNameWire>(kIconSets, set.icon_set_name).value_or(CFIconSetNameWire::Arrows3);
  w.reverse_order = set.reverse_order.value_or(false);
  w.show_icon_only = set.show_icon_only.value_or(false);
  if (auto n = icon_count(w.icon_set_name)) {
    for (std::size_t i = 1; i < *n; ++i) {
      model::CFIconThresholdWire t;
      t.type = CFValueType::Percent;
      t.op = model::CFIconThresholdOperator::GreaterThanOrEqual;
      t.value = std::to_string(static_cast<long long>(std::round(100.0 * static_cast<double>(i) / *n)));
      w.thresholds.push_back(std::move(t));
    }
  }
  return w;
}

CFRuleWire rule_to_wire(const CFRule& rule) {
  CFRuleWire w;
  std::visit(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        namespace k = model::cf_rule;
        if constexpr (std::is_same_v<T, k::ColorScale>) {
          w.rule_type = CFRuleTypeWire::ColorScale;
          model::CFColorScaleWire s;
          s.min_point = cf_color_point_to_wire(r.color_scale.min_point);
          if (r.color_scale.mid_point) s.mid_point = cf_color_point_to_wire(*r.color_scale.mid_point);
          s.max_point = cf_color_point_to_wire(r.color_scale.max_point);
          w.color_scale = std::move(s);
        } else if constexpr (std::is_same_v<T, k::DataBar>) {
          w.rule_type = CFRuleTypeWire::DataBar;
          w.data_bar = data_bar_to_wire(r.data_bar);
        } else if constexpr (std::is_same_v<T, k::IconSet>) {
          w.rule_type = CFRuleTypeWire::IconSet;
          w.icon_set = icon_set_to_wire(r.icon_set);
        } else {
          w.style = cf_style_to_render_style(r.style);
          if constexpr (std::is_same_v<T, k::CellValue>) {
            w.rule_type = CFRuleTypeWire::CellValue;
            w.op = by_name<CFOperatorWire>(kOperators, r.op);
            w.values.push_back(json_value_to_text(r.value1));
            if (r.value2) w.values.push_back(json_value_to_text(*r.value2));
          } else if constexpr (std::is_same_v<T, k::Formula>) {
            w.rule_type = CFRuleTypeWire::Expression;
            w.formula = r.formula;
          } else if constexpr (std::is_same_v<T, k::Top10>) {
            w.rule_type = CFRuleTypeWire::Top10;
            w.rank = r.rank;
            w.percent = r.percent;
            w.bottom = r.bottom;
          } else if constexpr (std::is_same_v<T, k::AboveAverage>) {
            w.rule_type = CFRuleTypeWire::AboveAverage;
            w.above = r.above_average;
            w.equal_average = r.equal_average;
            w.std_dev = r.std_dev;
          } else if constexpr (std::is_same_v<T, k::DuplicateValues>) {
            w.rule_type = CFRuleTypeWire::DuplicateValues;
            w.unique = r.unique;
          } else if constexpr (std::is_same_v<T, k::ContainsText>) {
            using O = CFTextOperatorWire;
            if (r.op == "contains") w.text_operator = O::Contains;
            else if (r.op == "notContains") w.text_operator = O::NotContains;
            else if (r.op == "beginsWith") w.text_operator = O::BeginsWith;
            else if (r.op == "endsWith") w.text_operator = O::EndsWith;
            static constexpr CFRuleTypeWire kTypes[] = {CFRuleTypeWire::ContainsText, CFRuleTypeWire::NotContainsText,
                                                        CFRuleTypeWire::BeginsWith, CFRuleTypeWire::EndsWith};
            w.rule_type = w.text_operator ? kTypes[static_cast<int>(*w.text_operator)] : CFRuleTypeWire::ContainsText;
            w.text = r.text;
          } else if constexpr (std::is_same_v<T, k::ContainsBlanks>) {
            w.rule_type = r.blanks ? CFRuleTypeWire::ContainsBlanks : CFRuleTypeWire::NotContainsBlanks;
            w.blanks = r.blanks;
          } else if constexpr (std::is_same_v<T, k::ContainsErrors>) {
            w.rule_type = r.errors ? CFRuleTypeWire::ContainsErrors : CFRuleTypeWire::NotContainsErrors;
            w.errors = r.errors;
          } else {
            static_assert(std::is_same_v<T, k::TimePeriod>);
            w.rule_type = CFRuleTypeWire::TimePeriod;
            w.date_period = by_name<CFDatePeriodWire>(kPeriods, r.time_period);
          }
        }
      },
      static_cast<const model::cf_rule::Variant&>(rule));
  w.priority = rule.priority();
  w.stop_if_true = rule.stop_if_true().value_or(false);
  return w;
}

}  // namespace

std::string_view icon_set_name(CFIconSetNameWire set) { return kIconSets[static_cast<std::size_t>(set)]; }

std::optional<base::GridPos> resolve_cf_cell_position(const mirror::CellMirror& mirror, std::string_view sheet_id,
                                                      std::string_view cell_id) {
  auto sheet = base::parse_uuid(sheet_id);
  auto cell = base::parse_uuid(cell_id);
  if (!sheet || !cell) return std::nullopt;
  return mirror.position_in_sheet(base::SheetId{*sheet}, base::CellId{*cell});
}

CfRenderStyle cf_style_to_render_style(const model::CFStyle& style) {
  CfRenderStyle out;
  const auto colour = [](const std::optional<std::string>& text) -> std::optional<RgbaColor> {
    if (!text) return std::nullopt;
    auto c = values::parse_hex_color(*text);
    return c ? std::optional<RgbaColor>(*c) : std::nullopt;
  };
  out.font_color = colour(style.font_color);
  out.background_color = colour(style.background_color);
  out.border_color = colour(style.border_color);
  out.number_format = style.number_format;
  out.bold = style.bold;
  out.italic = style.italic;
  out.strikethrough = style.strikethrough;
  if (style.underline) out.underline_type = *style.underline ? model::UnderlineStyle::Single : model::UnderlineStyle::None;
  return out;
}

model::CFColorPointWire cf_color_point_to_wire(const model::CFColorPoint& point) {
  model::CFColorPointWire w;
  const std::string_view t = point.type;
  w.type = t == "min"          ? CFValueType::Min
           : t == "max"        ? CFValueType::Max
           : t == "percent"    ? CFValueType::Percent
           : t == "percentile" ? CFValueType::Percentile
           : t == "formula"    ? CFValueType::Formula
                               : CFValueType::Number;
  if (point.value) w.value = json_value_to_text(*point.value);
  w.color = point.color;
  return w;
}

std::string json_value_to_text(const json::Value& value) {
  if (value.is_null()) return "";
  if (value.is_bool()) return value.as_bool() ? "true" : "false";
  if (value.is_string()) return std::string(value.as_string());
  return json::to_text(value);
}

std::vector<CfEvalRule> convert_sheet_cf_rules(std::span<const model::ConditionalFormat> formats,
                                               const mirror::CellMirror& mirror, base::SheetId sheet) {
  std::vector<CfEvalRule> out;
  for (const model::ConditionalFormat& format : formats) {
    auto own = base::parse_uuid(format.sheet_id);
    const base::SheetId format_sheet = own ? base::SheetId{*own} : sheet;
    std::vector<RangePos> rects = format_rectangles(format, mirror, format_sheet);
    if (rects.empty()) continue;
    for (const CFRule& rule : format.rules) {
      CFRuleWire wire = rule_to_wire(rule);
      wire.ranges = rects;
      if (auto converted = convert_cf_rule(std::move(wire))) out.push_back(std::move(*converted));
    }
  }
  return out;
}

}  // namespace cf
