// Text-level normalisation of formulas.
#include <gtest/gtest.h>

#include "formula/normalize.h"

using namespace formula;

TEST(Normalize, FormulaText) {
  const std::vector<std::string> sheets = {"My Sheet", "Data", "It's", "Q1 Data", "Q1"};
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"=SUM(My Sheet!A1:B2)", "=SUM('My Sheet'!A1:B2)"},
      {"=SUM(my sheet!a1)", "=SUM('my sheet'!A1)"},  // written as found, letters compared case-insensitively
      {"='Data'!a1", "=Data!A1"},
      {"=SUM(a1:b2", "=SUM(A1:B2)"},
      {"=IF(A1,(1", "=IF(A1,(1))"},
      {"=1)", "=1)"},
      {"=\"a1\"&a1", "=\"a1\"&A1"},
      {"=MyMy Sheet!A1", "=MyMy Sheet!A1"},  // preceded by a word character
      {"=It's!A1", "='It''s'!A1"},
      {"=Q1 Data!A1+Q1!b2", "='Q1 Data'!A1+Q1!B2"},  // the longest name first
      {"='My Sheet'!A1", "='My Sheet'!A1"},
      {"='It''s'!A1", "='It''s'!A1"},
      {"=''!A1", "=''!A1"},
      {"='Sheet1'!A1+'x'", "=Sheet1!A1+'x'"},
      // Only one to three letters: atan2 is left as written.
      {"=log10(a1)+atan2(1,2)", "=LOG10(A1)+atan2(1,2)"},
      {"=$a$1+abc1!a1", "=$A$1+ABC1!A1"},
      {"=abcd1+a1_x+xa1", "=abcd1+a1_x+XA1"},
      {"=\"(\"&SUM(1", "=\"(\"&SUM(1)"},
      {"=\"unclosed (", "=\"unclosed ("},
      {"sum(a1", "sum(a1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_formula_text(c.in, sheets), c.out) << c.in;
  EXPECT_EQ(normalize_formula_text("=SUM(My Sheet!a1", {}), "=SUM(My Sheet!A1)");
}

TEST(Normalize, FunctionPrefixes) {
  EXPECT_EQ(strip_function_prefixes("=_xlfn.XLOOKUP(A1,B:B,C:C)"), "=XLOOKUP(A1,B:B,C:C)");
  EXPECT_EQ(strip_function_prefixes("=_xlfn._xlws.SORT(A1:A3)"), "=SORT(A1:A3)");
  EXPECT_EQ(strip_function_prefixes("=LAMBDA(_xlpm.x,_xlpm.x+1)"), "=LAMBDA(x,x+1)");
  EXPECT_EQ(strip_function_prefixes("=_XLFN.CONCAT(\"_xlfn.\",A1)"), "=CONCAT(\"_xlfn.\",A1)");
  EXPECT_EQ(strip_function_prefixes("=my_xlfn.x"), "=myx");
}

TEST(Normalize, XmlEntities) {
  EXPECT_FALSE(decode_xml_entities("=A1+B1"));
  EXPECT_EQ(decode_xml_entities("A&amp;B"), "A&B");
  EXPECT_EQ(decode_xml_entities("&#65;&#x42;&#X43;&#+68;"), "ABCD");
  EXPECT_EQ(decode_xml_entities("&lt;&gt;&quot;&apos;"), "<>\"'");
  EXPECT_EQ(decode_xml_entities("&#233;&#x1F600;"), "\u00e9\U0001F600");
  for (const char* kept : {"&foo;", "a & b", "&#xD800;", "&#x110000;", "&#99999999999999999999;", "&#;", "&#x;"})
    EXPECT_EQ(decode_xml_entities(kept), kept) << kept;
  EXPECT_EQ(decode_xml_entities("a & b &amp; c"), "a & b & c");
}
