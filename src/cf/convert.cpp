#include <algorithm>
#include <cmath>

#include "base/fault.h"
#include "base/unicode.h"
#include "cf/rules.h"
#include "values/number_display.h"

namespace cf {

namespace {

using Kind = CfConvertError::Kind;
using Failure = std::unexpected<CfConvertError>;

Failure fail(Kind kind, std::string text = {}) { return Failure(CfConvertError{.kind = kind, .text = std::move(text)}); }

std::expected<RgbaColor, CfConvertError> color(const std::string& text) {
  auto c = values::parse_hex_color(text);
  if (!c) return fail(Kind::InvalidColor, text);
  return *c;
}

std::expected<std::optional<RgbaColor>, CfConvertError> optional_color(const std::optional<std::string>& text) {
  if (!text) return std::optional<RgbaColor>();
  auto c = color(*text);
  if (!c) return std::unexpected(c.error());
  return std::optional<RgbaColor>(*c);
}

// The value of a point or threshold: ignored for min and max, read for the
// numeric kinds, and kept for a formula only when it is a number.
std::expected<std::optional<double>, CfConvertError> point_value(CFValueType kind,
                                                                  const std::optional<std::string>& text) {
  if (kind == CFValueType::Min || kind == CFValueType::Max || !text) return std::optional<double>();
  const auto number = values::parse_number_text(*text);
  if (!number && kind != CFValueType::Formula) return fail(Kind::InvalidThresholdValue, *text);
  return number;
}

// The colour is checked first, also where it is never drawn (data-bar ends).
std::expected<CfThresholdPoint, CfConvertError> point(const model::CFColorPointWire& wire) {
  auto c = color(wire.color);
  if (!c) return std::unexpected(c.error());
  auto value = point_value(wire.type, wire.value);
  if (!value) return std::unexpected(value.error());
  return CfThresholdPoint{wire.type, *value, *c};
}

std::expected<CfCondition, CfConvertError> cell_value(const model::CFRuleWire& wire) {
  if (!wire.op) return fail(Kind::MissingOperator);
  const CFOperatorWire op = *wire.op;
  const bool two = op == CFOperatorWire::Between || op == CFOperatorWire::NotBetween;
  const std::size_t expected = two ? 2 : 1;
  if (wire.values.size() != expected)
    return Failure(
        CfConvertError{.kind = Kind::WrongValueCount, .text = {}, .op = op, .expected = expected, .given = wire.values.size()});
  if (!two) {
    ZUV_ASSERT(!wire.values.empty(), "arity validated above");
    const std::string& text = wire.values.front();
    if (auto n = values::parse_number_text(text)) return cond::CellValue{op, cond::NumberOperand{*n, text}};
    return cond::CellValue{op, cond::TextOperand{text}};
  }
  double bounds[2];
  for (std::size_t i = 0; i < 2; ++i) {
    const auto n = values::parse_number_text(wire.values[i]);
    if (!n || !std::isfinite(*n)) return fail(Kind::InvalidOperand, wire.values[i]);
    bounds[i] = *n;
  }
  const double low = std::min(bounds[0], bounds[1]), high = std::max(bounds[0], bounds[1]);
  if (op == CFOperatorWire::Between) return cond::CellValue{op, cond::Between{low, high}};
  return cond::CellValue{op, cond::NotBetween{low, high}};
}

std::expected<CfCondition, CfConvertError> color_scale(const model::CFRuleWire& wire) {
  if (!wire.color_scale) return fail(Kind::MissingColorScale);
  cond::ColorScale out;
  auto lo = point(wire.color_scale->min_point);
  if (!lo) return std::unexpected(lo.error());
  out.min_point = *lo;
  if (wire.color_scale->mid_point) {
    auto mid = point(*wire.color_scale->mid_point);
    if (!mid) return std::unexpected(mid.error());
    out.mid_point = *mid;
  }
  auto hi = point(wire.color_scale->max_point);
  if (!hi) return std::unexpected(hi.error());
  out.max_point = *hi;
  return out;
}

std::expected<CfCondition, CfConvertError> data_bar(const model::CFRuleWire& wire) {
  if (!wire.data_bar) return fail(Kind::MissingDataBar);
  const model::CFDataBarWire& w = *wire.data_bar;
  if (w.max_length < w.min_length)
    return Failure(CfConvertError{.kind = Kind::InvalidBarLength, .text = {}, .min_length = w.min_length, .max_length = w.max_length});
  CfDataBarSettings bar;
  auto lo = point(w.min_point);
  if (!lo) return std::unexpected(lo.error());
  auto hi = point(w.max_point);
  if (!hi) return std::unexpected(hi.error());
  auto positive = color(w.positive_color);
  if (!positive) return std::unexpected(positive.error());
  bar.min_point = *lo;
  bar.max_point = *hi;
  bar.positive_color = *positive;
  const std::pair<const std::optional<std::string>*, std::optional<RgbaColor>*> optional_colors[] = {
      {&w.negative_color, &bar.negative_color},
      {&w.border_color, &bar.border_color},
      {&w.negative_border_color, &bar.negative_border_color},
      {&w.axis_color, &bar.axis_color},
  };
  for (const auto& [text, out] : optional_colors) {
    auto c = optional_color(*text);
    if (!c) return std::unexpected(c.error());
    *out = *c;
  }
  bar.direction = w.direction;
  bar.axis_position = w.axis_position;
  bar.gradient = w.gradient;
  bar.show_border = w.show_border;
  bar.show_value = w.show_value;
  bar.match_positive_fill_color = w.match_positive_fill_color;
  bar.match_positive_border_color = w.match_positive_border_color;
  bar.min_length = w.min_length;
  bar.max_length = w.max_length;
  return cond::DataBar{bar};
}

std::expected<CfCondition, CfConvertError> icon_set(const model::CFRuleWire& wire) {
  if (!wire.icon_set) return fail(Kind::MissingIconSet);
  const model::CFIconSetWire& w = *wire.icon_set;
  if (const auto icons = icon_count(w.icon_set_name); icons && w.thresholds.size() != *icons - 1)
    return Failure(CfConvertError{.kind = Kind::WrongThresholdCount, .text = {}, .expected = *icons - 1, .given = w.thresholds.size()});
  cond::IconSet out{.icon_set = w.icon_set_name, .thresholds = {}, .reverse = w.reverse_order, .show_icon_only = w.show_icon_only};
  for (const auto& t : w.thresholds) {
    auto value = point_value(t.type, t.value);
    if (!value) return std::unexpected(value.error());
    out.thresholds.push_back(CfIconThreshold{.kind = t.type,
                                             .value = *value,
                                             .greater_or_equal = t.op == model::CFIconThresholdOperator::GreaterThanOrEqual,
                                             .custom_icon = t.custom_icon});
  }
  return out;
}

cond::Text text_condition(CFTextOperatorWire op, const model::CFRuleWire& wire) {
  return cond::Text{op, base::to_lower(wire.text.value_or(""))};
}

std::expected<CfCondition, CfConvertError> condition(const model::CFRuleWire& wire) {
  using T = model::CFRuleTypeWire;
  switch (wire.rule_type) {
    case T::CellValue: return cell_value(wire);
    case T::Expression:
      if (!wire.formula || base::trim_white_space(*wire.formula).empty()) return fail(Kind::MissingFormula);
      return cond::Formula{*wire.formula};
    case T::ColorScale: return color_scale(wire);
    case T::DataBar: return data_bar(wire);
    case T::IconSet: return icon_set(wire);
    case T::Top10: return cond::Top{wire.rank.value_or(10), wire.percent.value_or(false), wire.bottom.value_or(false)};
    case T::AboveAverage:
      return cond::Average{wire.std_dev.value_or(0), wire.above.value_or(true), wire.equal_average.value_or(false)};
    case T::DuplicateValues: return cond::Duplicates{wire.unique.value_or(false)};
    case T::ContainsText:
      if (!wire.text_operator) return fail(Kind::MissingTextOperator);
      return text_condition(*wire.text_operator, wire);
    case T::NotContainsText: return text_condition(CFTextOperatorWire::NotContains, wire);
    case T::BeginsWith: return text_condition(CFTextOperatorWire::BeginsWith, wire);
    case T::EndsWith: return text_condition(CFTextOperatorWire::EndsWith, wire);
    case T::ContainsBlanks: return cond::Blanks{wire.blanks.value_or(true)};
    case T::NotContainsBlanks: return cond::Blanks{false};
    case T::ContainsErrors: return cond::Errors{wire.errors.value_or(true)};
    case T::NotContainsErrors: return cond::Errors{false};
    case T::TimePeriod:
      if (!wire.date_period) return fail(Kind::MissingDatePeriod);
      return cond::TimePeriod{*wire.date_period};
  }
  base::fault("conditional format: a rule kind without a conversion");
}

}  // namespace

std::optional<std::size_t> icon_count(CFIconSetNameWire set) {
  const auto i = static_cast<std::size_t>(set);
  if (i <= static_cast<std::size_t>(CFIconSetNameWire::Triangles3)) return 3;
  if (i <= static_cast<std::size_t>(CFIconSetNameWire::Symbols4b)) return 4;
  if (i <= static_cast<std::size_t>(CFIconSetNameWire::Boxes5)) return 5;
  return std::nullopt;
}

std::expected<CfEvalRule, CfConvertError> convert_cf_rule(model::CFRuleWire wire) {
  auto c = condition(wire);
  if (!c) return std::unexpected(std::move(c.error()));
  return CfEvalRule{.condition = std::move(*c),
                    .ranges = std::move(wire.ranges),
                    .style = std::move(wire.style),
                    .priority = wire.priority,
                    .stop_if_true = wire.stop_if_true};
}

}  // namespace cf
