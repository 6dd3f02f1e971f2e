#include <gtest/gtest.h>

#include "formats/detection.h"
#include "formats/locale.h"

using namespace formats;

TEST(Locale, TagsMatchExactlyOrFallBackToEnglishUs) {
  for (const char* tag : {"en-us", "DE-DE", "de_DE", "de-DE ", "", "en-US", "xx-XX"})
    EXPECT_EQ(locale_for_culture(tag).tag, "en-US") << '"' << tag << '"';
  for (const char* tag : {"en-GB", "de-DE", "fr-FR", "es-ES", "it-IT", "pt-BR", "ja-JP", "zh-CN", "ko-KR"})
    EXPECT_EQ(locale_for_culture(tag).tag, tag);
}

// Spot checks against the culture tables, spelled here in plain UTF-8.
TEST(Locale, RecordsCarryTheirCultureData) {
  auto fr = locale_for_culture("fr-FR");
  EXPECT_EQ(fr.thousands_separator, "\xC2\xA0");
  EXPECT_EQ(fr.native_name, "français (France)");
  EXPECT_EQ(fr.short_month_names[8], "sept.");
  auto de = locale_for_culture("de-DE");
  EXPECT_EQ(de.am_designator, "");
  EXPECT_EQ(de.true_text, "WAHR");
  EXPECT_EQ(de.list_separator, ";");
  auto zh = locale_for_culture("zh-CN");
  EXPECT_EQ(zh.short_month_names[0], "1月");
  EXPECT_EQ(zh.month_names[10], "十一月");
  EXPECT_EQ(zh.native_name, "中文(中国)");
  auto ko = locale_for_culture("ko-KR");
  EXPECT_EQ(ko.pm_designator, "오후");
  EXPECT_EQ(ko.long_date_pattern, "yyyy년 M월 d일 dddd");
  EXPECT_EQ(ko.currency_symbol, "₩");
  auto gb = locale_for_culture("en-GB");
  EXPECT_EQ(gb.month_names, en_us_locale().month_names);
  EXPECT_EQ(gb.currency_negative_pattern, 1);
  EXPECT_EQ(gb.first_day_of_week, 1);
  EXPECT_EQ(gb.short_date_pattern, "dd/MM/yyyy");
  auto pt = locale_for_culture("pt-BR");
  EXPECT_EQ(pt.currency_negative_pattern, 9);
  EXPECT_EQ(pt.day_names[1], "segunda-feira");
  EXPECT_EQ(locale_for_culture("ja-JP").currency_decimal_digits, 0);
  EXPECT_EQ(locale_for_culture("es-ES").shortest_day_names[3], "X");
}

TEST(Locale, MonthFromName) {
  struct M {
    const char* tag;
    const char* text;
    std::optional<int> month;
  };
  const M cases[] = {
      {"en-US", "Sept", 9},      {"en-US", "june", 6},     {"en-US", "Mayday", 5},  {"en-US", "", std::nullopt},
      {"en-US", "Ju", std::nullopt}, {"fr-FR", "juillet", 7}, {"fr-FR", "sept", std::nullopt},
      {"de-DE", "MAI", 5},       {"de-DE", "März", 3},     {"de-DE", "MÄRZ", 3},    {"ja-JP", "10月", 10},
      {"zh-CN", "十一月", 11},   {"es-ES", "mar", std::nullopt}, {"es-ES", "mar.", 3}, {"ko-KR", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(month_from_name(c.text, locale_for_culture(c.tag)), c.month) << c.tag << ' ' << c.text;
}

// Categories as the classification rules assign them, case by case.
TEST(FormatClassification, Categories) {
  using C = FormatCategory;
  struct Case {
    const char* code;
    C category;
  };
  // "??" "/??" is split so the compiler never sees a trigraph.
  const Case cases[] = {
      {"", C::General}, {"General", C::General}, {"general", C::General}, {"GENERAL", C::General},
      {"General;@", C::Custom}, {"[Red]General", C::Custom}, {"Gen", C::Custom}, {"@;@", C::Custom},
      {";;;", C::Custom}, {"x", C::Custom}, {"mmmm", C::Custom}, {"\"Total\"", C::Custom},
      {"@", C::Text},
      {"m/d/yyyy", C::Date}, {"dd/mm/yyyy", C::Date}, {"yy", C::Date}, {"dd", C::Date}, {"DD", C::Date},
      {"Y", C::Date}, {"m/d/yyyy h:mm", C::Date}, {"[$-409]m/d/yyyy", C::Date},
      {"h:mm AM/PM", C::Time}, {"hh", C::Time}, {"ss", C::Time}, {"mm:ss", C::Time}, {"[h]:mm:ss", C::Time},
      {"AM/PM", C::Time}, {"am/pm", C::Time}, {"a/p", C::Time}, {"0 s", C::Time},
      {"[h]:mm", C::Custom}, {"0s", C::Number}, {"#s", C::Number}, {"\\d0", C::Number}, {"\"d\"0", C::Number},
      {"\"abc", C::Custom},
      {"0.00%", C::Percentage},
      {"0.00E+00", C::Scientific}, {"0.00e-00", C::Scientific}, {"E+", C::Scientific}, {"0.0E3", C::Number},
      {"# ?/?", C::Fraction}, {"?/?", C::Fraction}, {"??" "/??", C::Fraction}, {"1/2", C::Fraction},
      {"0.0/0", C::Fraction}, {"1/", C::Custom}, {"/1", C::Custom},
      {"_($* #,##0.00_)", C::Accounting}, {"_(0", C::Accounting},
      {"$#,##0.00", C::Currency}, {"$0;($0)", C::Currency}, {"€#,##0", C::Currency}, {"£0", C::Currency},
      {"¥0", C::Currency}, {"฿0", C::Currency}, {"₩0", C::Currency}, {"₱0", C::Currency}, {"₹0", C::Currency},
      {"₺0", C::Currency}, {"₽0", C::Currency}, {"A$#,##0", C::Currency}, {"CA$0", C::Currency},
      {"NT$0", C::Currency}, {"R$ 0,00", C::Currency}, {"Mex$0", C::Currency}, {"0SAR", C::Currency},
      {"#S$", C::Currency},
      {"[$€-407] #,##0.00", C::Number}, {"#,##0 \"CHF\"", C::Number},
      {"00000", C::Special}, {"00000-0000", C::Special}, {"000-00-0000", C::Special}, {"(###) ###-####", C::Special},
      {"00000-00000", C::Number},
      {"0", C::Number}, {"#,##0", C::Number}, {"[Red]0", C::Number}, {"0;-0;;@", C::Number},
      {"#,##0;(#,##0)", C::Number}, {"0.00_);(0.00)", C::Number},
      // Currency texts are read before date and time letters.
      {"CHF 0", C::Currency}, {"0 AED", C::Currency}, {"HK$#,##0", C::Currency}, {"#,##0 SAR", C::Currency},
      {"S$0.00", C::Currency}, {"CHF 0%", C::Percentage}, {"CHF dd/mm", C::Date}, {"\"CHF\" hh:mm", C::Time},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_category_text(detect_format_category(c.code)), format_category_text(c.category)) << c.code;
}

TEST(FormatClassification, StrippingAndTokenTests) {
  EXPECT_EQ(strip_format_literals("[Red]0\\d\"x\"0"), "00");
  EXPECT_EQ(strip_format_literals("0\\"), "0\\");
  EXPECT_EQ(strip_format_literals("0[Red"), "0");
  EXPECT_EQ(strip_format_literals("0\"abc"), "0");
  EXPECT_TRUE(has_date_tokens("\"y\"0"));  // callers strip first
  EXPECT_FALSE(has_date_tokens(strip_format_literals("\"y\"0")));
  EXPECT_TRUE(has_time_tokens("a/p"));
  EXPECT_FALSE(has_time_tokens("mm"));
  EXPECT_FALSE(is_date_time_format("@"));
  EXPECT_FALSE(is_date_time_format("General"));
  EXPECT_FALSE(is_date_time_format("mm"));
  EXPECT_TRUE(is_date_time_format("Ss"));
  EXPECT_EQ(format_category_text(FormatCategory::Custom), "Custom");
  EXPECT_EQ(format_category_text(FormatCategory::Percentage), "Percentage");
}
