#include <gtest/gtest.h>

#include "values/colors.h"
#include "values/validation.h"

using namespace values;

TEST(Colors, ParseHex) {
  auto fa0 = parse_hex_color("#fa0");
  ASSERT_TRUE(fa0);
  EXPECT_EQ(*fa0, RgbaColor::from_channels(0xFF, 0xAA, 0x00, 0xFF));
  EXPECT_EQ(parse_hex_color("FA0"), fa0);
  EXPECT_EQ(parse_hex_color("#FFAA00"), fa0);
  auto argb = parse_hex_color("80FF8800");
  ASSERT_TRUE(argb);
  EXPECT_EQ(argb->a(), 0x80);
  EXPECT_EQ(argb->r(), 0xFF);
  EXPECT_EQ(argb->g(), 0x88);
  EXPECT_EQ(argb->b(), 0x00);
  EXPECT_EQ(argb->bits, 0x800088FFu);

  struct Bad {
    const char* text;
    HexColorError error;
  };
  const Bad bad[] = {
      {"", {HexColorError::Kind::InvalidLength, 0}},
      {"#", {HexColorError::Kind::InvalidLength, 0}},
      {"#FF88", {HexColorError::Kind::InvalidLength, 4}},
      {"##FFF", {HexColorError::Kind::InvalidLength, 4}},
      {"#GGG", {HexColorError::Kind::InvalidHexChar}},
      {" FFF", {HexColorError::Kind::InvalidLength, 4}},
      {"#\u00e4\u00e4\u00e4", {HexColorError::Kind::InvalidHexChar}},
  };
  for (const Bad& b : bad) EXPECT_EQ(parse_hex_color(b.text).error(), b.error) << b.text;
  EXPECT_EQ(HexColorError({HexColorError::Kind::InvalidLength, 4}).text(),
            "invalid hex color length: expected 3, 6, or 8 hex digits, got 4");
  EXPECT_EQ(parse_color_member("#GGG").error(), "invalid color: #GGG: invalid hex character in color string");
}

TEST(Colors, Tints) {
  struct Case {
    const char* color;
    double tint;
    const char* expected;
  };
  const Case cases[] = {
      {"#808080", 0.5, "#C0C0C0"},
      {"#808080", -0.5, "#404040"},
      {"#4472C4", 0.4, "#8FAADC"},
      {"#4472C4", 0, "#4472C4"},
      {"4472c4", 0, "#4472C4"},
      {"#FFFFFF", -1, "#000000"},
      {"#000000", 1, "#FFFFFF"},
      {"#ABC", 0.5, "#ABC"},          // too short: unchanged
      {"#ZZ+F00", 0, "#000F00"},      // a pair that is no number reads as 0; "+F" reads as 15
      {"#FF0000", 0.5, "#FF8080"},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_theme_tint(c.color, c.tint), c.expected) << c.color << " " << c.tint;
}

TEST(Colors, ThemeReferences) {
  ThemeColors theme = {{"accent1", "#4472C4"}, {"blank", ""}};
  EXPECT_EQ(resolve_theme_color("theme:accent1:0.4", theme), "#8FAADC");
  EXPECT_EQ(resolve_theme_color("theme:accent1", theme), "#4472C4");
  EXPECT_EQ(resolve_theme_color("theme:accent1:abc", theme), "#4472C4");
  EXPECT_EQ(resolve_theme_color("theme:accent1:", theme), "#4472C4");
  EXPECT_EQ(resolve_theme_color("theme:Accent1", theme), "theme:Accent1");
  EXPECT_EQ(resolve_theme_color("theme:accent2:0.4", theme), "theme:accent2:0.4");
  EXPECT_EQ(resolve_theme_color("theme:blank", theme), "");
  EXPECT_EQ(resolve_theme_color("theme:accent1:0.4", {}), "theme:accent1:0.4");
}

TEST(Validation, Cells) {
  struct Case {
    const char* text;
    std::optional<ValidationCell> cell;
  };
  const Case cases[] = {
      {"$B$5", ValidationCell{4, 1}}, {"B$5", ValidationCell{4, 1}}, {"b5", ValidationCell{4, 1}},
      {"$$A1", ValidationCell{0, 0}}, {"B+5", ValidationCell{4, 1}}, {"AA10", ValidationCell{9, 26}},
      {"XFE1", ValidationCell{0, 16384}},  // no sheet limit on the column
      {"B0", std::nullopt}, {"5", std::nullopt}, {"B", std::nullopt}, {"B-5", std::nullopt},
      {"B+", std::nullopt}, {"B5x", std::nullopt}, {"B4294967296", std::nullopt}, {"", std::nullopt},
      {"ZZZZZZZZ1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_validation_cell(c.text), c.cell) << c.text;

  std::vector<std::string> ranges = {"A1:B2", "C3", "X", "A1:B2:C3", "A1:", "B5:A1"};
  auto keys = validation_range_keys(ranges);
  std::vector<std::pair<std::string, std::string>> expected = {
      {"0:0", "1:1"}, {"2:2", "2:2"}, {"0:0", "0:0"}, {"4:1", "0:0"}};
  EXPECT_EQ(keys, expected);
}

TEST(Validation, Constraints) {
  SchemaConstraints between = validation_constraints(0, "1", "10");
  EXPECT_EQ(between.min, 1);
  EXPECT_EQ(between.max, 10);
  SchemaConstraints half = validation_constraints(0, "1", "abc");
  EXPECT_EQ(half.min, 1);
  EXPECT_FALSE(half.max);
  EXPECT_FALSE(validation_constraints(1, "1", std::nullopt).not_between_max);
  EXPECT_EQ(validation_constraints(1, "1", "2").not_between_max, 2);
  SchemaConstraints only_max;
  only_max.exclusive_max = 100;
  EXPECT_EQ(validation_constraints(5, "100", "7"), only_max);
  EXPECT_EQ(validation_constraints(2, "2.5e1", std::nullopt).equal, 25);
  EXPECT_EQ(validation_constraints(3, "-4", std::nullopt).not_equal, -4);
  EXPECT_EQ(validation_constraints(4, "0", std::nullopt).exclusive_min, 0);
  EXPECT_EQ(validation_constraints(6, " 1", std::nullopt), SchemaConstraints{});  // no surrounding spaces
  EXPECT_EQ(validation_constraints(7, "9", std::nullopt).max, 9);
  EXPECT_EQ(validation_constraints(8, "9", "10"), SchemaConstraints{});
}
