// The record of how a cell looks (font, fill, borders, alignment, number
// format, protection), shared by cells, rows, columns, the style palette,
// custom styles and the formatting methods. Every field is optional: absent
// is a state of its own. JSON keys are camelCase; `font_size` is counted in
// thousandths of a point and shown in points.
//
//   auto f = json::read_text<model::CellFormat>(R"({"bold":true,"fontSize":11})");
//   std::string text = model::write_cell_format_json(*f);  // {"fontSize":11.0,"bold":true}
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"
#include "values/colors.h"

namespace json {
class Value;
}

namespace model {

// A font size in thousandths of a point (11 pt is 11000).
struct FontSizeThousandths {
  std::uint32_t value = 0;
  friend bool operator==(const FontSizeThousandths&, const FontSizeThousandths&) = default;
};
// Largest size accepted on input, in thousandths of a point.
inline constexpr std::uint32_t kMaxFontSizeThousandths = 409'000;

struct CellBorderSide {
  std::optional<std::string> style;
  std::optional<std::string> color;
  std::optional<double> color_tint;
  friend bool operator==(const CellBorderSide&, const CellBorderSide&) = default;
};

struct CellBorders {
  std::optional<CellBorderSide> top;
  std::optional<CellBorderSide> right;
  std::optional<CellBorderSide> bottom;
  std::optional<CellBorderSide> left;
  std::optional<CellBorderSide> diagonal;
  std::optional<bool> diagonal_up;
  std::optional<bool> diagonal_down;
  std::optional<CellBorderSide> vertical;
  std::optional<CellBorderSide> horizontal;
  std::optional<bool> outline;
  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

struct GradientCenter {
  double left = 0;
  double top = 0;
  friend bool operator==(const GradientCenter&, const GradientCenter&) = default;
};

struct GradientStopFormat {
  double position = 0;
  std::string color;
  friend bool operator==(const GradientStopFormat&, const GradientStopFormat&) = default;
};

struct GradientFillFormat {
  std::string gradient_type;
  std::optional<double> degree;
  std::optional<GradientCenter> center;
  std::vector<GradientStopFormat> stops;
  friend bool operator==(const GradientFillFormat&, const GradientFillFormat&) = default;
};

// Field order is the JSON member order, the array form's order and the
// order of comparison. Equality compares doubles as doubles (NaN equals
// nothing, 0.0 equals -0.0).
struct CellFormat {
  std::optional<std::string> font_family;
  std::optional<FontSizeThousandths> font_size;
  std::optional<std::string> font_color;
  std::optional<double> font_color_tint;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> underline_type;
  std::optional<bool> strikethrough;
  std::optional<bool> superscript;
  std::optional<bool> subscript;
  std::optional<bool> font_outline;
  std::optional<bool> font_shadow;
  std::optional<std::string> font_theme;
  std::optional<std::uint32_t> font_charset;
  std::optional<std::uint32_t> font_family_type;
  std::optional<std::string> horizontal_align;
  std::optional<std::string> vertical_align;
  std::optional<bool> wrap_text;
  std::optional<std::uint32_t> indent;
  std::optional<std::int32_t> text_rotation;
  std::optional<bool> shrink_to_fit;
  std::optional<std::string> reading_order;
  std::optional<bool> auto_indent;
  std::optional<std::string> number_format;
  std::optional<std::string> background_color;
  std::optional<double> background_color_tint;
  std::optional<std::string> pattern_type;
  std::optional<std::string> pattern_foreground_color;
  std::optional<double> pattern_foreground_color_tint;
  std::optional<GradientFillFormat> gradient_fill;
  std::optional<CellBorders> borders;
  std::optional<bool> locked;
  std::optional<bool> hidden;
  std::optional<bool> quote_prefix;
  friend bool operator==(const CellFormat&, const CellFormat&) = default;
};
inline constexpr int kCellFormatFieldCount = 34;

// The bottom layer of every effective format: Calibri 11 pt, black, no
// emphasis, general/bottom alignment, no wrap, locked, not hidden.
const CellFormat& default_cell_format();

// Compact JSON text, absent fields left out; it cannot fail.
std::string write_cell_format_json(const CellFormat& format);

// The same form as a JSON value tree (for larger results).
json::Value cell_format_to_json(const CellFormat& format);

// Replaces every colour field (font, fill, pattern, border sides, gradient
// stops) that holds a "theme:" reference with its colour from the table.
void resolve_theme_colors(CellFormat& format, const values::ThemeColors& theme);

// Points on input (values below 1000) or thousandths (1000 and above),
// rounded half away from zero and clamped to 0..4294967295.
std::uint32_t font_size_from_json_number(double x);

const json::RecordSpec<CellBorderSide>& json_spec(json::Tag<CellBorderSide>);
const json::RecordSpec<CellBorders>& json_spec(json::Tag<CellBorders>);
const json::RecordSpec<GradientCenter>& json_spec(json::Tag<GradientCenter>);
const json::RecordSpec<GradientStopFormat>& json_spec(json::Tag<GradientStopFormat>);
const json::RecordSpec<GradientFillFormat>& json_spec(json::Tag<GradientFillFormat>);
const json::RecordSpec<CellFormat>& json_spec(json::Tag<CellFormat>);

}  // namespace model

namespace json {
struct Codec;
template <class T>
const Codec& codec_for();
template <>
const Codec& codec_for<model::FontSizeThousandths>();
}  // namespace json

ZUV_JSON_EXTERN_CODEC(model::CellFormat);
ZUV_JSON_EXTERN_CODEC(model::CellBorders);
ZUV_JSON_EXTERN_CODEC(model::GradientFillFormat);
