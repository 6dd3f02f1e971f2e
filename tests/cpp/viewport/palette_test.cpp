// The sheet palette: one index per distinct format, the section bytes each
// field encodes to, and the full palette.
#include <gtest/gtest.h>

#include <string>

#include "storage/viewport/palette.h"

namespace {

using model::CellFormat;

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) out += kDigits[b >> 4], out += kDigits[b & 15];
  return out;
}

struct SectionCase {
  const char* what;
  CellFormat format;
  std::uint16_t first_index;
  const char* bytes;  // written out by hand from the section layout
};

CellFormat with(auto&& set) {
  CellFormat f;
  set(f);
  return f;
}

TEST(PaletteSection, EachFieldKindEncodesAsLaidOut) {
  const SectionCase cases[] = {
      {"bold false", with([](CellFormat& f) { f.bold = false; }), 0,
       "0000" "0100" "00000000" "08000000" "00"},
      {"11 pt is 11000 thousandths", with([](CellFormat& f) { f.font_size = model::FontSizeThousandths{11000}; }), 3,
       "0300" "0100" "00000000" "02000000" "f82a0000"},
      {"one colour text stored once",
       with([](CellFormat& f) { f.font_color = f.background_color = "#ff0000"; }), 0,
       "0000" "0100" "07000000" "04004000" "000000000700" "000000000700" "23666630303030"},
      {"tints and quote prefix are not sent",
       with([](CellFormat& f) { f.font_color_tint = 0.5, f.quote_prefix = true, f.auto_indent = true; }), 0,
       "0000" "0100" "00000000" "00000000"},
      {"gradient with a center and no degree",
       with([](CellFormat& f) { f.gradient_fill = model::GradientFillFormat{"path", std::nullopt, model::GradientCenter{0.5, 0.25}, {}}; }),
       0, "0000" "0100" "04000000" "00000002" "000000000400" "02" "000000000000e03f" "000000000000d03f" "0000" "70617468"},
      {"gradient stops", with([](CellFormat& f) {
         f.gradient_fill = model::GradientFillFormat{"linear", 90.0, std::nullopt, {{0.0, "#fff"}, {1.0, "#fff"}}};
       }),
       0, "0000" "0100" "0a000000" "00000002" "000000000600" "01" "0000000000805640" "0200"
          "0000000000000000" "060000000400" "000000000000f03f" "060000000400" "6c696e656172" "23666666"},
      {"a left border with a style and no colour", with([](CellFormat& f) {
         f.borders = model::CellBorders{};
         f.borders->left = model::CellBorderSide{"thin", std::nullopt, std::nullopt};
       }),
       0, "0000" "0100" "04000000" "00000004" "0800" "01" "000000000400" "7468696e"},
      {"signed rotation and the last bit", with([](CellFormat& f) { f.text_rotation = -90, f.hidden = true; }), 0,
       "0000" "0100" "00000000" "00000410" "a6ffffff" "01"},
  };
  for (const auto& c : cases) {
    const CellFormat run[] = {c.format};
    EXPECT_EQ(hex(storage::encode_palette_entries(run, c.first_index)), c.bytes) << c.what;
  }
  EXPECT_EQ(hex(storage::encode_palette_entries({}, 7)), "0700000000000000");
}

TEST(Palette, EqualFormatsShareAnIndexAndEveryFieldTellsFormatsApart) {
  storage::SheetPalette p;
  const CellFormat bold = with([](CellFormat& f) { f.bold = true; });
  const CellFormat tinted = with([](CellFormat& f) { f.bold = true, f.font_color_tint = 0.25; });
  EXPECT_EQ(storage::build_palette(p, bold), 0);
  EXPECT_EQ(storage::build_palette(p, bold), 0);
  EXPECT_EQ(storage::build_palette(p, tinted), 1);
  EXPECT_EQ(storage::build_palette(p, CellFormat{}), 2);
  // -0.0 equals 0.0, so it finds the same entry.
  EXPECT_EQ(storage::build_palette(p, with([](CellFormat& f) { f.bold = true, f.font_color_tint = -0.0; })), 3);
  EXPECT_EQ(storage::build_palette(p, with([](CellFormat& f) { f.bold = true, f.font_color_tint = 0.0; })), 3);
  EXPECT_EQ(p.formats.size(), 4u);
  // The tint is not sent: both entries read the same on the wire.
  const CellFormat a[] = {bold}, b[] = {tinted};
  EXPECT_EQ(storage::encode_palette_entries(a, 0), storage::encode_palette_entries(b, 0));
}

TEST(Palette, AFullPaletteAddsNothing) {
  storage::SheetPalette p;
  for (std::uint32_t i = 0; i < storage::kMaxPaletteEntries; ++i)
    ASSERT_EQ(storage::build_palette(p, with([&](CellFormat& f) { f.indent = i; })), i);
  EXPECT_EQ(storage::build_palette(p, with([](CellFormat& f) { f.indent = 70000; })), std::nullopt);
  EXPECT_EQ(storage::build_palette(p, with([](CellFormat& f) { f.indent = 17; })), 17);
  EXPECT_EQ(p.formats.size(), storage::kMaxPaletteEntries);
}

}  // namespace
