// The cell-format record's JSON form: reading rules, font sizes, writing.
#include <gtest/gtest.h>

#include <cmath>

#include "json/spec.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/cell_format.h"

namespace {

using model::CellFormat;

std::string round_trip(std::string_view in) {
  auto f = json::read_text<CellFormat>(in);
  if (!f) return "error: " + f.error().message;
  return model::write_cell_format_json(*f);
}

TEST(CellFormatJson, ReadAndWriteBack) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"fontSize":11})", R"({"fontSize":11.0})"},
      {R"({"fontSize":10.5})", R"({"fontSize":10.5})"},
      {R"({"fontSize":12000})", R"({"fontSize":12.0})"},
      {R"({"fontSize":-3})", R"({"fontSize":0.0})"},
      {R"({"fontSize":1000})", R"({"fontSize":1.0})"},
      {R"({"fontSize":0.5})", R"({"fontSize":0.5})"},
      {R"({"fontSize":null,"bold":null})", "{}"},
      {R"({"textRotation":-90,"indent":3})", R"({"indent":3,"textRotation":-90})"},
      {R"({"Bold":true})", "{}"},
      {R"({"x":{"deep":[1,2]},"italic":false})", R"({"italic":false})"},
      {R"({"gradientFill":{"gradientType":"linear","stops":[]}})", R"({"gradientFill":{"gradientType":"linear","stops":[]}})"},
      {R"({"borders":{"diagonalUp":true}})", R"({"borders":{"diagonalUp":true}})"},
      {R"({"borders":{"left":{},"top":{"colorTint":2,"style":"thin"}}})", R"({"borders":{"top":{"style":"thin","colorTint":2.0},"left":{}}})"},
      {R"({"quotePrefix":true,"fontFamily":"Arial"})", R"({"fontFamily":"Arial","quotePrefix":true})"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.in;
}

TEST(CellFormatJson, Refusals) {
  const char* bad[] = {
      R"({"indent":2.0})",
      R"({"indent":-1})",
      R"({"bold":true,"bold":false})",
      R"({"gradientFill":{"stops":[]}})",
      R"({"bold":1})",
      R"({"fontSize":410})",  // above 409 pt
      "{} x",
      "[1,2]",
  };
  for (const char* in : bad) EXPECT_FALSE(json::read_text<CellFormat>(in).has_value()) << in;
  auto dup = json::read_text<CellFormat>(R"({"bold":true,"bold":false})");
  EXPECT_NE(dup.error().message.find("duplicate field `bold`"), std::string::npos) << dup.error().message;
  auto missing = json::read_text<CellFormat>(R"({"gradientFill":{"stops":[]}})");
  EXPECT_NE(missing.error().message.find("missing field `gradientType`"), std::string::npos) << missing.error().message;
}

TEST(CellFormatJson, FontSizeConversionAndEquality) {
  EXPECT_EQ(model::font_size_from_json_number(11), 11000u);
  EXPECT_EQ(model::font_size_from_json_number(999.9996), 1000000u);
  EXPECT_EQ(model::font_size_from_json_number(-3), 0u);
  EXPECT_EQ(model::font_size_from_json_number(1e20), 4294967295u);
  CellFormat a, b;
  a.font_color_tint = 0.0;
  b.font_color_tint = -0.0;
  EXPECT_EQ(a, b);
  a.font_color_tint = b.font_color_tint = std::nan("");
  EXPECT_NE(a, b);
  a.font_color_tint = std::nan("");
  EXPECT_EQ(model::write_cell_format_json(a), R"({"fontColorTint":null})");
  const CellFormat& d = model::default_cell_format();
  EXPECT_EQ(model::write_cell_format_json(d),
            R"({"fontFamily":"Calibri","fontSize":11.0,"fontColor":"#000000","bold":false,"italic":false,)"
            R"("underlineType":"none","strikethrough":false,"horizontalAlign":"general","verticalAlign":"bottom",)"
            R"("wrapText":false,"locked":true,"hidden":false})");
}

}  // namespace

namespace {

TEST(CellFormatJson, TreeFormAndThemeColours) {
  auto f = json::read_text<CellFormat>(
      R"({"fontColor":"theme:accent1:0.4","backgroundColor":"theme","patternForegroundColor":"theme:missing",)"
      R"("borders":{"diagonalUp":true,"left":{"color":"theme:accent1"}},)"
      R"("gradientFill":{"gradientType":"linear","degree":90,"stops":[{"position":0,"color":"theme:accent1"}]}})");
  ASSERT_TRUE(f.has_value());
  f->font_size = model::FontSizeThousandths{409000};
  std::string tree_text;
  json::write_value(tree_text, model::cell_format_to_json(*f));
  EXPECT_EQ(tree_text, model::write_cell_format_json(*f));
  EXPECT_NE(tree_text.find(R"("fontSize":409.0)"), std::string::npos) << tree_text;
  EXPECT_NE(tree_text.find(R"("borders":{"left":{"color":"theme:accent1"},"diagonalUp":true})"), std::string::npos);

  model::resolve_theme_colors(*f, values::ThemeColors{{"accent1", "#4472C4"}});
  EXPECT_EQ(f->font_color, "#8FAADC");
  EXPECT_EQ(f->background_color, "theme");
  EXPECT_EQ(f->pattern_foreground_color, "theme:missing");
  EXPECT_EQ(f->borders->left->color, "#4472C4");
  EXPECT_EQ(f->gradient_fill->stops[0].color, "#4472C4");
}

}  // namespace
