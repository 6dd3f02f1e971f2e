// Hexadecimal colour texts, theme colour references ("theme:<name>[:<tint>]")
// and the HSL tint shared by imports and display.
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace values {

// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
struct RgbaColor {
  std::uint32_t bits = 0;
  static constexpr RgbaColor from_channels(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
            static_cast<std::uint32_t>(a) << 24};
  }
  constexpr std::uint8_t r() const { return static_cast<std::uint8_t>(bits); }
  constexpr std::uint8_t g() const { return static_cast<std::uint8_t>(bits >> 8); }
  constexpr std::uint8_t b() const { return static_cast<std::uint8_t>(bits >> 16); }
  constexpr std::uint8_t a() const { return static_cast<std::uint8_t>(bits >> 24); }
  friend bool operator==(const RgbaColor&, const RgbaColor&) = default;
};

struct HexColorError {
  enum class Kind : std::uint8_t { InvalidLength = 0, InvalidHexChar = 1 };
  Kind kind;
  std::size_t digits = 0;  // InvalidLength: the digit count
  std::string text() const;
  friend bool operator==(const HexColorError&, const HexColorError&) = default;
};

// "#" optional; 3 digits RGB (doubled), 6 RRGGBB, 8 AARRGGBB; no trimming.
std::expected<RgbaColor, HexColorError> parse_hex_color(std::string_view text);
// The colour member of a record: the colour, or "invalid color: <text>: <error>".
std::expected<RgbaColor, std::string> parse_color_member(std::string_view text);
// "#rrggbb" when opaque, "#aarrggbb" otherwise; lower case.
std::string color_text(RgbaColor color);

// Lightens (tint > 0) or darkens (tint < 0) "#RRGGBB" in HSL space; gives
// upper-case "#RRGGBB". Texts shorter than six characters come back unchanged.
std::string apply_theme_tint(std::string_view color, double tint);

// Theme colour name to colour text; names match exactly.
using ThemeColors = std::map<std::string, std::string, std::less<>>;

// "theme:<name>" or "theme:<name>:<tint>" against the theme table. A missing
// name leaves the reference unchanged; a tint that is no number is ignored.
std::string resolve_theme_color(std::string_view reference, const ThemeColors& theme);

}  // namespace values

namespace json {
struct Codec;
template <class T>
const Codec& codec_for();
// A colour member: its text read by parse_color_member, written by color_text.
template <>
const Codec& codec_for<values::RgbaColor>();
}  // namespace json
