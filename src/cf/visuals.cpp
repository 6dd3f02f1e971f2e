// Colour scales, data bars and icon sets: where a cell's number lies within
// the range decides its colour, bar or icon.
#include <algorithm>
#include <cmath>

#include "cf/internal/kinds.h"

namespace cf::internal {

namespace {

constexpr double kFlat = 1e-12;

double clamp01(double t) { return std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0); }

double resolve(CFValueType kind, std::optional<double> value, const CfRangeStats& s) {
  const double p = value.value_or(0);
  switch (kind) {
    case CFValueType::Min: return s.min;
    case CFValueType::Max: return s.max;
    case CFValueType::Percent: return s.min + p * (s.max - s.min) / 100;
    case CFValueType::Percentile: return percentile_inclusive(s.sorted_numbers, p / 100);
    case CFValueType::Number:
    case CFValueType::Formula: return p;
  }
  return p;
}

double resolve(const CfThresholdPoint& point, const CfRangeStats& s) { return resolve(point.kind, point.value, s); }

// Per channel, alpha included: halves round away from zero.
RgbaColor interpolate(RgbaColor a, RgbaColor b, double t) {
  const auto channel = [t](std::uint8_t x, std::uint8_t y) {
    const double v = std::round(x + t * (static_cast<double>(y) - x));
    return static_cast<std::uint8_t>(std::isnan(v) ? 0 : std::clamp(v, 0.0, 255.0));
  };
  return RgbaColor::from_channels(channel(a.r(), b.r()), channel(a.g(), b.g()), channel(a.b(), b.b()),
                                  channel(a.a(), b.a()));
}

}  // namespace

RgbaColor color_scale_color(double v, const cond::ColorScale& c, const CfRangeStats& stats) {
  const double lo = resolve(c.min_point, stats), hi = resolve(c.max_point, stats);
  if (!std::isfinite(v) || std::fabs(hi - lo) < kFlat) return c.min_point.color;
  if (!c.mid_point) return interpolate(c.min_point.color, c.max_point.color, clamp01((v - lo) / (hi - lo)));
  const double m = resolve(*c.mid_point, stats);
  if (v <= m) {
    const double t = std::fabs(m - lo) < kFlat ? 0 : (v - lo) / (m - lo);
    return interpolate(c.min_point.color, c.mid_point->color, clamp01(t));
  }
  const double t = std::fabs(hi - m) < kFlat ? 1 : (v - m) / (hi - m);
  return interpolate(c.mid_point->color, c.max_point.color, clamp01(t));
}

CfDataBarResult data_bar_result(double v, const CfDataBarSettings& bar, const CfRangeStats& stats) {
  CfDataBarResult r;
  r.negative_color = bar.negative_color;
  r.border_color = bar.border_color;
  r.negative_border_color = bar.match_positive_border_color ? bar.border_color : bar.negative_border_color;
  r.axis_color = bar.axis_color;
  r.gradient = bar.gradient;
  r.show_border = bar.show_border;
  r.show_value = bar.show_value;
  r.direction = bar.direction;
  r.color = bar.positive_color;
  if (!std::isfinite(v)) return r;

  const double lo = resolve(bar.min_point, stats), hi = resolve(bar.max_point, stats);
  const auto axis = bar.axis_position;
  const bool midpoint = axis == CFDataBarAxisPosition::Midpoint;
  double a = 0;
  if (midpoint) a = 50;
  else if (axis == CFDataBarAxisPosition::Automatic)
    a = lo < 0 && hi > 0 ? (0 - lo) / (hi - lo) * 100 : (lo < 0 ? 100 : 0);
  a = std::isnan(a) ? 0 : std::clamp(a, 0.0, 100.0);

  const bool straddles = lo < 0 && hi > 0;
  double length;
  if (axis == CFDataBarAxisPosition::None || !(hi > 0 || lo < 0)) {
    length = std::fabs(hi - lo) < kFlat ? 50 : (v - lo) / (hi - lo) * 100;
  } else if (straddles) {
    if (v < 0) length = std::fabs(lo) < kFlat ? 50 : a * std::fabs(v) / std::fabs(lo);
    else length = hi < kFlat ? 50 : (100 - a) * v / hi;
  } else if (lo < 0) {
    length = std::fabs(lo) < kFlat ? 50 : std::fabs(v) / std::fabs(lo) * (midpoint ? a : 100);
  } else {
    length = std::fabs(hi - lo) < kFlat ? 50 : (v - lo) / (hi - lo) * (midpoint ? 100 - a : 100);
  }
  length = std::isnan(length) ? 0 : std::clamp(length, 0.0, 100.0);
  // A zero value on the axis keeps a zero bar.
  if (!(straddles && std::fabs(v) < kFlat && length < kFlat))
    length = std::clamp(length, static_cast<double>(bar.min_length), static_cast<double>(bar.max_length));

  r.fill_percent = length;
  r.axis_position = a;
  r.is_negative = v < 0;
  r.show_axis = axis == CFDataBarAxisPosition::Midpoint || (axis == CFDataBarAxisPosition::Automatic && lo < 0);
  if (v < 0 && bar.negative_color && !bar.match_positive_fill_color) r.color = *bar.negative_color;
  return r;
}

std::optional<CfIconResult> icon_result(double v, const cond::IconSet& c, const CfRangeStats& stats) {
  const std::size_t x = c.thresholds.size();
  const auto icons = icon_count(c.icon_set);
  if ((icons && x != *icons - 1) || x > 10) return std::nullopt;
  const bool show_value = !c.show_icon_only;
  std::size_t found = x;
  if (!std::isfinite(v)) {
    found = x;
  } else {
    const double span = stats.max - stats.min;
    const bool flat = std::fabs(span) < kFlat;
    const double q = flat ? 50 : (v - stats.min) / span * 100;
    for (std::size_t i = x; i-- > 0;) {
      const CfIconThreshold& th = c.thresholds[i];
      const double p = th.value.value_or(0);
      double t = p;
      double against = q;
      switch (th.kind) {
        case CFValueType::Min: t = 0; break;
        case CFValueType::Max: t = 100; break;
        case CFValueType::Percentile:
          t = flat ? 50 : (percentile_inclusive(stats.sorted_numbers, p / 100) - stats.min) / span * 100;
          break;
        case CFValueType::Number: against = v; break;
        case CFValueType::Percent:
        case CFValueType::Formula: break;
      }
      if (th.greater_or_equal ? t <= against : t < against) {
        if (th.custom_icon) return CfIconResult{th.custom_icon->icon_set, th.custom_icon->icon_index, show_value};
        found = x - (i + 1);
        break;
      }
    }
  }
  const std::size_t index = std::min(found, x);
  return CfIconResult{c.icon_set, static_cast<std::uint32_t>(c.reverse ? x - index : index), show_value};
}

}  // namespace cf::internal
