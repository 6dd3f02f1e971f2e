#include "values/colors.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "json/spec.h"
#include "values/number_display.h"

namespace values {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One channel pair of a tint input: a base-16 number with an optional "+";
// anything else reads as 0.
double channel_pair(std::string_view pair) {
  if (!pair.empty() && pair[0] == '+') pair.remove_prefix(1);
  if (pair.empty()) return 0;
  int v = 0;
  for (char c : pair) {
    int d = hex_digit(c);
    if (d < 0) return 0;
    v = v * 16 + d;
  }
  return v / 255.0;
}

double hue_to_component(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

int to_byte(double channel) {
  double v = std::round(channel * 255);  // halves away from zero
  if (!(v > 0)) return 0;
  return v > 255 ? 255 : static_cast<int>(v);
}

}  // namespace

std::string HexColorError::text() const {
  if (kind == Kind::InvalidLength)
    return fmt::format("invalid hex color length: expected 3, 6, or 8 hex digits, got {}", digits);
  return "invalid hex character in color string";
}

std::expected<RgbaColor, HexColorError> parse_hex_color(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  std::size_t count = text.size();  // bytes: any non-ASCII byte is no digit anyway
  if (count != 3 && count != 6 && count != 8) return std::unexpected(HexColorError{HexColorError::Kind::InvalidLength, count});
  std::uint8_t d[8];
  for (std::size_t i = 0; i < count; ++i) {
    int v = hex_digit(text[i]);
    if (v < 0) return std::unexpected(HexColorError{HexColorError::Kind::InvalidHexChar});
    d[i] = static_cast<std::uint8_t>(v);
  }
  auto pair = [&](std::size_t i) { return static_cast<std::uint8_t>(d[i] * 16 + d[i + 1]); };
  if (count == 3)
    return RgbaColor::from_channels(static_cast<std::uint8_t>(d[0] * 17), static_cast<std::uint8_t>(d[1] * 17),
                                    static_cast<std::uint8_t>(d[2] * 17), 255);
  if (count == 6) return RgbaColor::from_channels(pair(0), pair(2), pair(4), 255);
  return RgbaColor::from_channels(pair(2), pair(4), pair(6), pair(0));
}

std::expected<RgbaColor, std::string> parse_color_member(std::string_view text) {
  auto c = parse_hex_color(text);
  if (!c) return std::unexpected(fmt::format("invalid color: {}: {}", text, c.error().text()));
  return *c;
}

std::string color_text(RgbaColor c) {
  if (c.a() == 255) return fmt::format("#{:02x}{:02x}{:02x}", c.r(), c.g(), c.b());
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.a(), c.r(), c.g(), c.b());
}

std::string apply_theme_tint(std::string_view color, double tint) {
  std::string_view hex = color;
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() < 6) return std::string(color);
  double r = channel_pair(hex.substr(0, 2)), g = channel_pair(hex.substr(2, 2)), b = channel_pair(hex.substr(4, 2));

  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2;
  double h = 0, s = 0;
  bool grey = mx - mn < 1e-10;
  if (!grey) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (std::fabs(mx - r) < 1e-10) h = (g - b) / d + (g < b ? 6 : 0);
    else if (std::fabs(mx - g) < 1e-10) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
  }
  double l2 = tint < 0 ? l * (1 + tint) : tint + (1 - tint) * l;
  double r2 = l2, g2 = l2, b2 = l2;
  if (!grey) {
    double q = l2 < 0.5 ? l2 * (1 + s) : l2 + s - l2 * s;
    double p = 2 * l2 - q;
    double hh = h / 360;
    r2 = hue_to_component(p, q, hh + 1.0 / 3);
    g2 = hue_to_component(p, q, hh);
    b2 = hue_to_component(p, q, hh - 1.0 / 3);
  }
  return fmt::format("#{:02X}{:02X}{:02X}", to_byte(r2), to_byte(g2), to_byte(b2));
}

std::string resolve_theme_color(std::string_view reference, const ThemeColors& theme) {
  constexpr std::string_view kPrefix = "theme:";
  if (theme.empty() || !reference.starts_with(kPrefix)) return std::string(reference);
  std::string_view rest = reference.substr(kPrefix.size());
  std::size_t colon = rest.find(':');
  std::string_view name = rest.substr(0, colon);
  auto found = theme.find(name);
  if (found == theme.end()) return std::string(reference);
  if (colon != std::string_view::npos)
    if (auto tint = parse_number_text(rest.substr(colon + 1))) return apply_theme_tint(found->second, *tint);
  return found->second;
}

}  // namespace values

namespace json {

template <>
const Codec& codec_for<values::RgbaColor>() {
  constexpr auto parse = [](std::string_view text, values::RgbaColor& out) -> std::expected<void, std::string> {
    auto c = values::parse_color_member(text);
    if (!c) return std::unexpected(std::move(c.error()));
    out = *c;
    return {};
  };
  constexpr auto format = [](const values::RgbaColor& c, std::string& out) { out += values::color_text(c); };
  return text_codec<values::RgbaColor, parse, format>();
}

}  // namespace json
