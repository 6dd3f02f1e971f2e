#include <gtest/gtest.h>

#include "formats/format_code.h"

using namespace formats;
using K = FormatTokenKind;

namespace {

std::string kind_name(K k) {
  static const char* kNames[] = {
      "0",  "#",  "?",  ".",  ",",  "S,", "%",  "E",  "L",  "_",  "*",  "@",  "Color", "Cond", "yyyy", "yy", "MM", "M",
      "dd", "d",  "hh", "h",  "mm", "m",  "ss", "s",  "AmPm", "/", "[h]", "[m]", "[s]", "ddd", "dddd", "MMM", "MMMM",
      "MMMMM"};
  return kNames[static_cast<int>(k)];
}

// Compact picture of a section: kinds, with the payload of text-bearing kinds.
std::string picture(const FormatSection& s) {
  std::string out;
  for (const auto& t : s.tokens) {
    if (!out.empty()) out += ' ';
    out += kind_name(t.kind);
    if (t.kind == K::Literal || t.kind == K::Color || t.kind == K::Condition || t.kind == K::AmPm ||
        t.kind == K::Space || t.kind == K::Fill)
      out += "(" + t.text + ")";
  }
  return out;
}

}  // namespace

TEST(FormatCode, TokenisesByTheRules) {
  struct Case {
    const char* code;
    const char* tokens;
  };
  // Expected pictures follow the tokenising rules case by case.
  const Case cases[] = {
      {"0 General", "0 L( ) L(General)"},
      {"[Red]0", "Color(Red) 0"},
      {"[Colour1]0", "L([Colour1]) 0"},
      {"[Purple]0", "L([Purple]) 0"},
      {"[>=100]0", "Cond(>=100) 0"},
      {"[ >=5 ]0", "L([ >=5 ]) 0"},
      {"[h]:mm:ss", "[h] L(:) mm L(:) ss"},
      {"[hhh]", "L([hhh])"},
      {"[$\u20AC-407]#", "L(\u20AC) #"},
      {"[$-409]0", "0"},
      {"h m", "h L( ) m"},
      {"h%m", "h % M"},
      {"am/pm a/p", "AmPm(am/pm) L( ) AmPm(a/p)"},
      {"AM/P", "L(A) M L(/) L(P)"},
      {"0.00E", "0 . 0 0 L(E)"},
      {"dd.mm.yyyy", "dd L(.) MM L(.) yyyy"},
      {"h.mm", "h L(.) MM"},
      {"h,mm", "h L(,) MM"},
      {"# ?/?", "# L( ) ? / ?"},
      {"/?", "L(/) ?"},
      {"0/8", "0 L(/) L(8)"},
      {"# ?/8", "# L( ) ? L(/) L(8)"},
      {"\"a;b\"0\\;", "L(a;b) 0 L(;)"},
      {"\"\"0\"", "0"},
      {"0_)*x_", "0 _()) *(x)"},
      {"\"unclosed", "L(unclosed)"},
      {"[Red", "Color(Red)"},
      {"Dd yYy mmmmm ddddd", "dd L( ) yy L( ) MMMMM L( ) dddd"},
      {"yyyy mm hh mm", "yyyy L( ) MM L( ) hh L( ) mm"},
      {"mm:ss", "mm L(:) ss"},
      {"\u00e9\u20ac0", "L(\u00e9) L(\u20ac) 0"},
  };
  for (const auto& c : cases) {
    auto pf = parse_format_code(c.code);
    ASSERT_EQ(pf.sections.size(), 1u) << c.code;
    EXPECT_EQ(picture(pf.sections[0]), c.tokens) << c.code;
  }
}

TEST(FormatCode, SplitsSections) {
  EXPECT_EQ(parse_format_code("0;").sections.size(), 2u);
  auto three = parse_format_code("0;;");
  ASSERT_EQ(three.sections.size(), 3u);
  EXPECT_TRUE(three.sections[1].tokens.empty());
  EXPECT_TRUE(three.sections[2].tokens.empty());
  EXPECT_EQ(parse_format_code("\"a;b\";0").sections.size(), 2u);
  EXPECT_EQ(parse_format_code("0\\;0").sections.size(), 1u);
  EXPECT_EQ(parse_format_code("[<;0]").sections.size(), 2u);  // brackets do not protect
  auto colours = parse_format_code("[Red]0;[Color12]-0");
  EXPECT_EQ(colours.sections[0].color_name, "Red");
  EXPECT_EQ(colours.sections[1].color_name, "Color12");
}

TEST(FormatCode, SectionFacts) {
  auto s = parse_format_code("0.00E+00").sections[0];
  EXPECT_TRUE(s.has_exponent);
  EXPECT_EQ(s.integer_digits, 1u);
  EXPECT_EQ(s.decimal_digits, 2u);
  EXPECT_TRUE(s.has_digits);

  EXPECT_FALSE(parse_format_code("0.00E").sections[0].has_exponent);

  s = parse_format_code("#,##0.00,,").sections[0];
  EXPECT_TRUE(s.has_grouping);
  EXPECT_EQ(s.scale_commas, 2u);
  EXPECT_EQ(s.decimal_digits, 2u);
  EXPECT_EQ(s.integer_digits, 4u);

  s = parse_format_code("#,##0").sections[0];
  EXPECT_TRUE(s.has_grouping);
  EXPECT_EQ(s.scale_commas, 0u);
  EXPECT_EQ(parse_format_code("0.0,").sections[0].scale_commas, 1u);
  EXPECT_EQ(parse_format_code("#,##0,\"K\"").sections[0].scale_commas, 1u);

  EXPECT_TRUE(parse_format_code("@").sections[0].is_text);
  EXPECT_FALSE(parse_format_code("0@").sections[0].is_text);
  EXPECT_TRUE(parse_format_code("dd.@").sections[0].is_text);  // the dot became a literal first
  EXPECT_TRUE(parse_format_code("yyyy-mm-dd").sections[0].is_date_time);
  EXPECT_FALSE(parse_format_code("0.0").sections[0].is_date_time);
  EXPECT_TRUE(parse_format_code("0%").sections[0].has_percent);
  EXPECT_FALSE(parse_format_code("\"x\"").sections[0].has_digits);
}

TEST(FormatCode, CachedParseMatchesAndIsShared) {
  auto a = parse_format_code_cached("#,##0.00");
  auto b = parse_format_code_cached("#,##0.00");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(picture(a->sections[0]), picture(parse_format_code("#,##0.00").sections[0]));
  // Filling past the bound keeps answers right.
  for (int i = 0; i < 600; ++i) parse_format_code_cached(std::to_string(i) + "0");
  EXPECT_EQ(parse_format_code_cached("#,##0.00")->sections[0].decimal_digits, 2u);
}
