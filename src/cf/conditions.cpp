// The kinds that look at one cell alone: comparisons, text tests, blanks,
// errors and formula results; and the laying of one style over another.
#include <cmath>

#include "base/unicode.h"
#include "cf/internal/kinds.h"
#include "values/number_display.h"

namespace cf {

namespace internal {

namespace {

// Relative difference below 1e-15.
bool approx_equal(double a, double b) {
  const double d = std::fabs(a - b);
  const double m = std::max(std::fabs(a), std::fabs(b));
  return (m == 0 ? d : d / m) < 1e-15;
}

// TRUE is 1 and FALSE 0; a text only when the whole of it reads as a number.
std::optional<double> cell_number(const CellValue& cell) {
  switch (cell.tag()) {
    case values::ValueTag::Number: return cell.as_number();
    case values::ValueTag::Boolean: return cell.as_boolean() ? 1.0 : 0.0;
    case values::ValueTag::Text: return values::parse_number_text(cell.text_view());
    default: return std::nullopt;
  }
}

bool compare_number(const CellValue& cell, CFOperatorWire op, double x) {
  const auto v = cell_number(cell);
  if (!v) return op == CFOperatorWire::NotEqual;
  if (std::isnan(*v)) return false;
  const bool near = approx_equal(*v, x);
  switch (op) {
    case CFOperatorWire::GreaterThan: return *v > x && !near;
    case CFOperatorWire::LessThan: return *v < x && !near;
    case CFOperatorWire::GreaterThanOrEqual: return *v >= x || near;
    case CFOperatorWire::LessThanOrEqual: return *v <= x || near;
    case CFOperatorWire::Equal: return *v == x || near;
    case CFOperatorWire::NotEqual: return !near;
    case CFOperatorWire::Between:
    case CFOperatorWire::NotBetween: return false;
  }
  return false;
}

bool compare_text(const CellValue& cell, CFOperatorWire op, const std::string& operand) {
  if (op != CFOperatorWire::Equal && op != CFOperatorWire::NotEqual) return false;
  std::string text;
  switch (cell.tag()) {
    case values::ValueTag::Text: text = base::to_lower(cell.text_view()); break;
    case values::ValueTag::Number: text = base::to_lower(values::plain_number_text(cell.as_number())); break;
    case values::ValueTag::Null: break;
    default: return false;
  }
  return (text == base::to_lower(operand)) == (op == CFOperatorWire::Equal);
}

bool between(const CellValue& cell, double low, double high, bool inside) {
  const auto v = cell_number(cell);
  if (!v || std::isnan(*v)) return false;
  if (inside) return (*v >= low || approx_equal(*v, low)) && (*v <= high || approx_equal(*v, high));
  return (*v < low && !approx_equal(*v, low)) || (*v > high && !approx_equal(*v, high));
}

}  // namespace

bool cell_value_matches(const CellValue& cell, const cond::CellValue& c) {
  return std::visit(
      [&](const auto& operand) {
        using T = std::decay_t<decltype(operand)>;
        if constexpr (std::is_same_v<T, cond::NumberOperand>) return compare_number(cell, c.op, operand.number);
        else if constexpr (std::is_same_v<T, cond::TextOperand>) return compare_text(cell, c.op, operand.text);
        else if constexpr (std::is_same_v<T, cond::Between>) return between(cell, operand.low, operand.high, true);
        else return between(cell, operand.low, operand.high, false);
      },
      c.operand);
}

bool text_matches(const CellValue& cell, const cond::Text& c) {
  std::string text;
  switch (cell.tag()) {
    case values::ValueTag::Error: return false;
    case values::ValueTag::Null: break;
    case values::ValueTag::Text: text = base::to_lower(cell.text_view()); break;
    default: text = base::to_lower(cell.display_text()); break;
  }
  const std::string_view t = text;
  switch (c.op) {
    case CFTextOperatorWire::Contains: return t.find(c.text) != std::string_view::npos;
    case CFTextOperatorWire::NotContains: return t.find(c.text) == std::string_view::npos;
    case CFTextOperatorWire::BeginsWith: return t.starts_with(c.text);
    case CFTextOperatorWire::EndsWith: return t.ends_with(c.text);
  }
  return false;
}

bool blanks_match(const CellValue& cell, const cond::Blanks& c) {
  const bool blank = cell.is_null() || (cell.is_text() && base::trim_white_space(cell.text_view()).empty());
  return blank == c.blanks;
}

bool formula_matches(const std::optional<CellValue>& result) {
  if (!result) return false;
  if (result->is_boolean()) return result->as_boolean();
  if (result->is_number()) return result->as_number() != 0;  // NaN counts as not 0
  return false;
}

}  // namespace internal

CfRenderStyle merge_cf_styles(CfRenderStyle base, CfRenderStyle overlay) {
  auto take = [](auto& into, auto& from) {
    if (from) into = std::move(from);
  };
  take(base.background_color, overlay.background_color);
  take(base.font_color, overlay.font_color);
  take(base.bold, overlay.bold);
  take(base.italic, overlay.italic);
  take(base.underline_type, overlay.underline_type);
  take(base.strikethrough, overlay.strikethrough);
  take(base.border_color, overlay.border_color);
  take(base.border_style, overlay.border_style);
  take(base.border_top_color, overlay.border_top_color);
  take(base.border_top_style, overlay.border_top_style);
  take(base.border_bottom_color, overlay.border_bottom_color);
  take(base.border_bottom_style, overlay.border_bottom_style);
  take(base.border_left_color, overlay.border_left_color);
  take(base.border_left_style, overlay.border_left_style);
  take(base.border_right_color, overlay.border_right_color);
  take(base.border_right_style, overlay.border_right_style);
  take(base.number_format, overlay.number_format);
  return base;
}

}  // namespace cf
