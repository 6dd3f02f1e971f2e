#include "cf/result_json.h"

#include <utility>
#include <vector>

#include "json/record_io.h"
#include "json/value.h"
#include "json/writer.h"
#include "cf/sheet_rules.h"

namespace cf {
namespace {

using json::Member;
using json::Value;

constexpr std::string_view kDirections[] = {"leftToRight", "rightToLeft", "context"};

Value colour(RgbaColor c) { return json::to_tree(c); }

void put(std::vector<Member>& m, std::string_view key, Value v) { m.emplace_back(key, std::move(v)); }

void put_colour(std::vector<Member>& m, std::string_view key, const std::optional<RgbaColor>& c) {
  if (c) put(m, key, colour(*c));
}

Value data_bar_json(const CfDataBarResult& b) {
  std::vector<Member> m;
  put(m, "fillPercent", Value::number(b.fill_percent));
  put(m, "color", colour(b.color));
  put(m, "gradient", Value::boolean(b.gradient));
  put(m, "axisPosition", Value::number(b.axis_position));
  put(m, "isNegative", Value::boolean(b.is_negative));
  put_colour(m, "negativeColor", b.negative_color);
  put(m, "showValue", Value::boolean(b.show_value));
  put(m, "showAxis", Value::boolean(b.show_axis));
  put_colour(m, "borderColor", b.border_color);
  put_colour(m, "negativeBorderColor", b.negative_border_color);
  put(m, "showBorder", Value::boolean(b.show_border));
  put(m, "direction", Value::string(kDirections[static_cast<std::size_t>(b.direction)]));
  put_colour(m, "axisColor", b.axis_color);
  return Value::object(std::move(m));
}

Value icon_json(const CfIconResult& icon) {
  std::vector<Member> m;
  put(m, "setName", Value::string(icon_set_name(icon.icon_set)));
  put(m, "iconIndex", Value::uinteger(icon.icon_index));
  put(m, "showValue", Value::boolean(icon.show_value));
  return Value::object(std::move(m));
}

}  // namespace

std::string cf_results_json(std::span<const CfPositionResult> results) {
  std::vector<Value> items;
  items.reserve(results.size());
  for (const CfPositionResult& r : results) {
    std::vector<Member> m;
    put(m, "row", Value::uinteger(r.row));
    put(m, "col", Value::uinteger(r.col));
    if (r.style) put(m, "style", json::to_tree(*r.style));
    if (r.data_bar) put(m, "dataBar", data_bar_json(*r.data_bar));
    if (r.color_scale) put(m, "colorScale", [&] {
      std::vector<Member> c;
      put(c, "color", colour(*r.color_scale));
      return Value::object(std::move(c));
    }());
    if (r.icon) put(m, "icon", icon_json(*r.icon));
    items.push_back(Value::object(std::move(m)));
  }
  return json::to_text(Value::array(std::move(items)));
}

}  // namespace cf
