#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "formats/general.h"
#include "formats/number_format.h"
#include "formats/render_cases.h"
#include "formats/value_display.h"

using namespace formats;
using C = FormatColor::Kind;

namespace {

using Case = formats::testing::RenderCase;

void check(const std::vector<Case>& cases, const LocaleInfo& loc) { formats::testing::check_renderings(cases, loc); }

LocaleInfo comma_decimal_locale() {
  LocaleInfo l = en_us_locale();
  l.decimal_separator = ",";
  l.thousands_separator = ".";
  return l;
}

}  // namespace

// Expected texts are the documented renderings of the number formats.
TEST(NumberFormat, DocumentedRenderings) {
  check({
            {1.234567e3, "#,##0.00", "1,234.57"},
            {-1.234567e3, "#,##0.00", "-1,234.57"},
            {-1.234567e3, "#,##0.00;[Red](#,##0.00)", "(1,234.57)", FormatColor{C::Red, 0}},
            {0, "0.00;-0.00;\"zero\"", "zero"},
            {0, "0;;", ""},
            {-5, "0;;", ""},
            {-0.004, "0.00", "0.00"},
            {-0.001, "0.00;-0.00", "-0.00"},
            {-1.2345e3, "$#,##0.00", "-$1,234.50"},
            {0.5, "0.00%%", "50.00%%"},
            {1.2345e3, "#,##0.00_);(#,##0.00)", "1,234.50 "},
            {0, "#,###", ""},
            {12, "?,???", "  12"},
            {12, "000,000", "000,012"},
            {0.5, "0%", "50%"},
            {1234567, "#,##0,", "1,235"},
            {0.1 + 0.2, "0.000000000000000", "0.300000000000000"},
            {2.5, "0", "3"},
            {-2.5, "0", "-3"},
            {0.5, ".00", "0.50"},
            {0.5, "#.00", ".50"},
            {0.5, "#.##", ".5"},
            {5, "#.##", "5."},
            {1.5, "0.0?", "1.50"},
            {7, "00000", "00007"},
            {7, "??0", "  7"},
            {123, "0-00", "123-"},
            {12345, "0.00E+00", "1.23E+04"},
            {0.00012, "0.00E-00", "1.20E-04"},
            {12345, "0.00E-00", "1.23E04"},
            {-12345, "0.00E+00;(0.00E+00)", "-1.23E+04"},
            {1e20, "0", "1E20"},
            {12345, "##0.0E+0", "1.2E+4"},
            {1500, "[>=1000]#,##0,\"K\";0", "2K"},
            {0.5, "0.00E+00%", "5.00E+01"},
            {150, "[>100][Red]0;[<=100]0", "150", FormatColor{C::Red, 0}},
            {50, "[>100]0;0", "50"},
            {5, "[Color10]0", "5", FormatColor{C::Indexed, 10}},
            {5, "[Color57]0", "5"},
            {-5, "@", "-5"},
            {45000, "yyyy @", " 45000"},
            {5, "0 @", "5 5"},
            {1.25, "0.0.0", "1.25.25"},
            {5, "General", "5"},
            {5, "general", "5"},
            {3, "\"N/A\"", "N/A"},
            {-3, "\"N/A\"", "N/A"},
            {3, "0 \"General\"", "3"},
            {1.5, "", "1.5"},
        },
        en_us_locale());
}

TEST(NumberFormat, LocaleSeparators) {
  check({{1.2345e3, "#,##0.00", "1.234,50"}, {12345, "0.00E+00", "1,23E+04"}}, comma_decimal_locale());
}

TEST(NumberFormat, SectionChoiceAndConditions) {
  check({
            {0, "0;-0;\"z\";\"t\"", "z"},
            {-1, "0;(0);\"z\"", "(1)"},
            {2, "[=2]\"two\";0", "two"},
            {0.1 + 0.2 - 0.2, "[=0.1]\"tenth\";0", "tenth"},  // within 2^-52
            {3, "[<>2]\"not\";0", "not"},
            {1, "[>abc]\"x\";0", "1"},              // unreadable number never holds
            {1, "[>]\"x\";0", "1"},                 // too short
            {1, "[>  0.5 ]\"x\";0", "x"},           // trimmed on both sides
            {1, "[<0]\"neg\";[>5]\"big\"", "big"},  // all sections conditional: the last
            {1, "[>1e999]\"x\";0", "1"},            // out of range never holds
        },
        en_us_locale());
}

TEST(NumberFormat, Colours) {
  struct ColourCase {
    const char* name;
    std::optional<FormatColor> colour;
  };
  const ColourCase cases[] = {
      {"red", FormatColor{C::Red, 0}},     {"MAGENTA", FormatColor{C::Magenta, 0}},
      {"Color1", FormatColor{C::Indexed, 1}}, {"color+56", FormatColor{C::Indexed, 56}},
      {"Color", std::nullopt},             {"Color0", std::nullopt},
      {"Color255", std::nullopt},          {"Color1000", std::nullopt},
      {"Color-1", std::nullopt},           {"Color1a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(color_from_name(c.name), c.colour) << c.name;
}

TEST(NumberFormat, ExponentMantissaRoundingUpRenormalises) {
  // Mended: a mantissa that rounds to 10 moves to the next exponent.
  check({
            {9.999, "0.0E+00", "1.0E+01"},
            {9.96, "0.0E+00", "1.0E+01"},
            {0.9999, "0.00E+00", "1.00E+00"},
            {99999, "0E+0", "1E+5"},
            {-9.999, "0.0E+00", "-1.0E+01"},
            {1000, "0.00E+00", "1.00E+03"},
            {1e-5, "0.0E+00", "1.0E-05"},
        },
        en_us_locale());
}

TEST(NumberFormat, ExtremeValuesSaturateInsteadOfOverflowing) {
  // Mended: every float-to-integer step saturates; none of these may crash or
  // show a garbage integer.
  check({
            {1.8446744073709552e19, "0", "2E19"},   // the first value past 2^64
            {-1e300, "#,##0", "-1E300"},
            {1.7976931348623157e308, "0.00", "1.80E308"},
            {4.9406564584124654e-324, "0.00E+00", "4.94E-324"},
            {2.2250738585072014e-308, "0.0E+00", "2.2E-308"},
            {0, "0.00E+00", "0.00E+00"},
            {1.7e308, "0%", "#NUM!"},                // the percent pushes it past the double range
            {INFINITY, "0.00", "#NUM!"},
            {-INFINITY, "0.0E+00", "#NUM!"},
            {NAN, "#,##0", "#NUM!"},
            {NAN, "\"lit\"", "lit"},
            {NAN, "General", "#NUM!"},
            {0.999999, "0.00", "1.00"},
            {0.5, "0.0000000000000000000000", "0.5000000000000000000000"},  // beyond 19 places
            {1.0 / 3, "0.0000000000000000000000", "0.3333333333333333148296"},
        },
        en_us_locale());
  std::string huge(70000, '0');
  auto r = format_number("0." + huge, en_us_locale(), 1.5);
  EXPECT_EQ(r.text.size(), 2 + kMaxFormatWidth);
  std::string commas = "0" + std::string(5000, ',');
  EXPECT_EQ(format_number(commas, en_us_locale(), 1e300).text, "0");
}

TEST(GeneralFormat, DocumentedRenderings) {
  struct G {
    double v;
    std::string text;
  };
  const G cases[] = {
      {12.5, "12.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-1.5, "-1.5"},
      {1e14 + 0.5, "100000000000001"},
      {1e15, "1000000000000000"},
      {-0.0, "0"},
      {1e-300, "0." + std::string(299, '0') + "1"},
      {1e20, "100000000000000000000"},
      {1e-20, "0.00000000000000000001"},
      {-42, "-42"},
      {INFINITY, "#NUM!"},
      {NAN, "#NUM!"},
      {123456789.123456789, "123456789.123457"},
      {-4.9406564584124654e-324, "-0." + std::string(323, '0') + "494065645841247"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_general(c.v), c.text) << c.v;
}

TEST(ValueDisplay, EachValueKind) {
  using values::CellErrorKind;
  using values::CellValue;
  auto loc = en_us_locale();
  auto t = format_cell_value(CellValue::boolean(true), "0.00", loc);
  EXPECT_EQ(t.text, "TRUE");
  EXPECT_FALSE(t.color);
  EXPECT_EQ(format_cell_value(CellValue::boolean(false), "[Red]0", loc).text, "FALSE");
  auto e = format_cell_value(CellValue::error(CellErrorKind::Div0, "boom"), "0", loc);
  EXPECT_EQ(e.text, "#DIV/0!");
  EXPECT_TRUE(e.is_error);
  auto circ = format_cell_value(CellValue::error(CellErrorKind::Circ), "0", loc);
  EXPECT_EQ(circ.text, "#REF!");
  EXPECT_TRUE(circ.is_error);
  EXPECT_EQ(format_cell_value(CellValue::null(), "0.00", loc).text, "");
  EXPECT_EQ(format_cell_value(CellValue::column_array({CellValue::number(1)}), "0", loc).text, "{...}");
  auto n = format_cell_value(CellValue::number(-2), "0;[Blue]0", loc);
  EXPECT_EQ(n.text, "2");
  EXPECT_EQ(n.color, (FormatColor{C::Blue, 0}));
  auto txt = format_cell_value(CellValue::text("abc"), "[Red]@", loc);
  EXPECT_EQ(txt.text, "abc");
  EXPECT_FALSE(txt.color);
}

TEST(ValueDisplay, TextUnderCodes) {
  struct T {
    const char* code;
    const char* text;
  };
  const T cases[] = {
      {"", "abc"},
      {"\"Name: \"@", "Name: abc"},
      {"0.00", "abc"},
      {"0;-0", "abc"},
      {"0;-0;0", "abc"},
      {"0;-0;0;[Red]@", "abc"},
      {"0;-0;0;\"Text\"", "Text"},
      {"0;-0;0;@;\"fifth\"", "abc"},
      {"General", "abc"},
      {"@ _)@", "abc  abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_text("abc", c.code), c.text) << c.code;
}

TEST(ValueDisplay, EnUsEntryAndGrouping) {
  EXPECT_EQ(format_number_en_us("#,##0.00", 1234.5).text, "1,234.50");
  EXPECT_EQ(group_thousands("1234567"), "1,234,567");
  EXPECT_EQ(group_thousands("123"), "123");
  EXPECT_EQ(group_thousands("1234"), "1,234");
  EXPECT_EQ(group_thousands(""), "");
}

TEST(NumberFormat, SweepOfAwkwardCodesAndValues) {
  // Seeded: random codes built from every syntax piece, under awkward values
  // and three locales. Nothing may crash and no text may run away.
  const char* pieces[] = {"0",  "#",     "?",   ".",     ",",      "%",    "E+",      "E-",     "e",     "\"",
                          "\\", "_",     "*",   "@",     "[",      "]",    "[Red]",   "[>5]",   "[<=-1]", "[h]",
                          "[mm]", "[s]", "y",   "m",     "d",      "h",    "s",       "AM/PM",  "A/P",   "/",
                          ";",  " ",     "-",   "General", "$",    "[$\u20AC-407]", "\u00DF", "9", "[Color7]", ":"};
  const double values[] = {0,    -0.0,    1,      -1,     0.5,     1e15,       1e20,      -1e300, 1.7976931348623157e308,
                           4.9e-324, 1e-20, NAN,   INFINITY, -INFINITY, 45000.999999, 9.999, 2958466, 3000001,
                           -2958465.5, 1.8446744073709552e19, 3.14159};
  const LocaleInfo locales[] = {en_us_locale(), locale_for_culture("fr-FR"), locale_for_culture("ko-KR")};
  std::mt19937 rng(20261217);
  for (int it = 0; it < 20000; ++it) {
    std::string code;
    for (int i = static_cast<int>(rng() % 10); i > 0; --i) code += pieces[rng() % std::size(pieces)];
    for (const auto& loc : locales) {
      double v = values[rng() % std::size(values)];
      auto r = format_number(code, loc, v);
      ASSERT_LT(r.text.size(), 2000u) << code << " " << v;
    }
    ASSERT_LT(format_text("abc", code).size(), 2000u) << code;
  }
}
