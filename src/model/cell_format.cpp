#include "model/cell_format.h"

#include <cmath>
#include <limits>

#include "base/fault.h"
#include "base/saturating_cast.h"
#include "json/custom_codec.h"
#include "json/spec.h"
#include "json/value.h"

namespace model {

using json::field;

std::uint32_t font_size_from_json_number(double x) {
  if (std::isnan(x)) return 0;
  const double thousandths = x < 1000.0 ? x * 1000.0 : x;
  return base::saturating_cast<std::uint32_t>(std::round(thousandths));
}

const CellFormat& default_cell_format() {
  static const CellFormat f = [] {
    CellFormat d;
    d.font_family = "Calibri";
    d.font_size = FontSizeThousandths{11000};
    d.font_color = "#000000";
    d.bold = false;
    d.italic = false;
    d.underline_type = "none";
    d.strikethrough = false;
    d.horizontal_align = "general";
    d.vertical_align = "bottom";
    d.wrap_text = false;
    d.locked = true;
    d.hidden = false;
    return d;
  }();
  return f;
}

std::string write_cell_format_json(const CellFormat& format) { return json::to_json(format); }

json::Value cell_format_to_json(const CellFormat& format) { return json::to_tree(format); }

void resolve_theme_colors(CellFormat& format, const values::ThemeColors& theme) {
  constexpr std::string_view kPrefix = "theme:";
  auto resolve = [&](std::string& color) {
    if (color.starts_with(kPrefix)) color = values::resolve_theme_color(color, theme);
  };
  auto resolve_opt = [&](std::optional<std::string>& color) {
    if (color) resolve(*color);
  };
  resolve_opt(format.font_color);
  resolve_opt(format.background_color);
  resolve_opt(format.pattern_foreground_color);
  if (format.borders) {
    CellBorders& b = *format.borders;
    for (auto* side : {&b.top, &b.right, &b.bottom, &b.left, &b.diagonal, &b.vertical, &b.horizontal})
      if (*side) resolve_opt((*side)->color);
  }
  if (format.gradient_fill)
    for (auto& stop : format.gradient_fill->stops) resolve(stop.color);
}

const json::RecordSpec<CellBorderSide>& json_spec(json::Tag<CellBorderSide>) {
  using R = CellBorderSide;
  static const json::RecordSpec<R> spec("CellBorderSide", {
                                                              field("style", &R::style),
                                                              field("color", &R::color),
                                                              field("colorTint", &R::color_tint),
                                                          });
  return spec;
}

const json::RecordSpec<CellBorders>& json_spec(json::Tag<CellBorders>) {
  using R = CellBorders;
  static const json::RecordSpec<R> spec("CellBorders", {
                                                           field("top", &R::top),
                                                           field("right", &R::right),
                                                           field("bottom", &R::bottom),
                                                           field("left", &R::left),
                                                           field("diagonal", &R::diagonal),
                                                           field("diagonalUp", &R::diagonal_up),
                                                           field("diagonalDown", &R::diagonal_down),
                                                           field("vertical", &R::vertical),
                                                           field("horizontal", &R::horizontal),
                                                           field("outline", &R::outline),
                                                       });
  return spec;
}

const json::RecordSpec<GradientCenter>& json_spec(json::Tag<GradientCenter>) {
  using R = GradientCenter;
  static const json::RecordSpec<R> spec("GradientCenter", {field("left", &R::left), field("top", &R::top)});
  return spec;
}

const json::RecordSpec<GradientStopFormat>& json_spec(json::Tag<GradientStopFormat>) {
  using R = GradientStopFormat;
  static const json::RecordSpec<R> spec("GradientStopFormat", {field("position", &R::position), field("color", &R::color)});
  return spec;
}

const json::RecordSpec<GradientFillFormat>& json_spec(json::Tag<GradientFillFormat>) {
  using R = GradientFillFormat;
  static const json::RecordSpec<R> spec("GradientFillFormat", {
                                                                  field("gradientType", &R::gradient_type),
                                                                  field("degree", &R::degree),
                                                                  field("center", &R::center),
                                                                  field("stops", &R::stops),
                                                              });
  return spec;
}

const json::RecordSpec<CellFormat>& json_spec(json::Tag<CellFormat>) {
  using R = CellFormat;
  static const json::RecordSpec<R> spec("CellFormat", {
                                                          field("fontFamily", &R::font_family),
                                                          field("fontSize", &R::font_size),
                                                          field("fontColor", &R::font_color),
                                                          field("fontColorTint", &R::font_color_tint),
                                                          field("bold", &R::bold),
                                                          field("italic", &R::italic),
                                                          field("underlineType", &R::underline_type),
                                                          field("strikethrough", &R::strikethrough),
                                                          field("superscript", &R::superscript),
                                                          field("subscript", &R::subscript),
                                                          field("fontOutline", &R::font_outline),
                                                          field("fontShadow", &R::font_shadow),
                                                          field("fontTheme", &R::font_theme),
                                                          field("fontCharset", &R::font_charset),
                                                          field("fontFamilyType", &R::font_family_type),
                                                          field("horizontalAlign", &R::horizontal_align),
                                                          field("verticalAlign", &R::vertical_align),
                                                          field("wrapText", &R::wrap_text),
                                                          field("indent", &R::indent),
                                                          field("textRotation", &R::text_rotation),
                                                          field("shrinkToFit", &R::shrink_to_fit),
                                                          field("readingOrder", &R::reading_order),
                                                          field("autoIndent", &R::auto_indent),
                                                          field("numberFormat", &R::number_format),
                                                          field("backgroundColor", &R::background_color),
                                                          field("backgroundColorTint", &R::background_color_tint),
                                                          field("patternType", &R::pattern_type),
                                                          field("patternForegroundColor", &R::pattern_foreground_color),
                                                          field("patternForegroundColorTint", &R::pattern_foreground_color_tint),
                                                          field("gradientFill", &R::gradient_fill),
                                                          field("borders", &R::borders),
                                                          field("locked", &R::locked),
                                                          field("hidden", &R::hidden),
                                                          field("quotePrefix", &R::quote_prefix),
                                                      });
  return spec;
}

}  // namespace model

namespace json {

// Any JSON number (named as the float type): points below 1000, thousandths from 1000 on; sizes above
// 409 pt are refused.
template <>
const Codec& codec_for<model::FontSizeThousandths>() {
  static const Codec c{
      .shape = Codec::Shape::Custom,
      .custom_read = [](Source& src, void* out) -> std::expected<void, Error> {
        auto k = src.peek();
        if (!k) return std::unexpected(std::move(k.error()));
        if (*k != Kind::Number) return std::unexpected(src.invalid_type_next("f64"));
        auto n = src.read_number();
        if (!n) return std::unexpected(std::move(n.error()));
        const std::uint32_t v = model::font_size_from_json_number(n->as_double());
        if (v > model::kMaxFontSizeThousandths) return std::unexpected(src.error("font size above 409 points"));
        static_cast<model::FontSizeThousandths*>(out)->value = v;
        return {};
      },
      .custom_write =
          [](Sink& sink, const void* in) {
            sink.number(static_cast<double>(static_cast<const model::FontSizeThousandths*>(in)->value) / 1000.0);
          },
      .custom_name = "f64"};
  return c;
}

}  // namespace json

ZUV_JSON_CODEC(model::CellFormat);
ZUV_JSON_CODEC(model::CellBorders);
ZUV_JSON_CODEC(model::GradientFillFormat);
