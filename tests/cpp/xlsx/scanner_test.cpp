// The byte-level XML scanner: attribute probes, reference decoding, numbers,
// and tag location by local name.
#include <gtest/gtest.h>

#include "base/fault.h"
#include "xlsx/infra/scanner.h"
#include "xlsx/infra/xml.h"

namespace {

using std::nullopt;
using std::optional;
using std::string;

TEST(XmlScanner, AttributeProbes) {
  struct Case {
    const char* tag;
    const char* probe;
    optional<string> attr;
    optional<string> raw;
    bool boolean;
    optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {R"(<c r="A1" t="s")", R"(t=")", "s", "s", false, nullopt},
      {R"(<c r="A1" ext="s")", R"(t=")", nullopt, nullopt, false, nullopt},
      {R"(t="1" x)", R"(t=")", "1", "1", true, 1},                      // probe at the slice start
      {R"(<a xr10:uid="7")", R"(uid=")", nullopt, nullopt, false, nullopt},  // after ':'
      {R"(<a x"uid="7")", R"(uid=")", nullopt, nullopt, false, nullopt},     // after '"'
      {R"(<a name="")", R"(name=")", "", "", false, nullopt},
      {R"(<a name="abc)", R"(name=")", "abc", "abc", false, nullopt},    // unterminated
      {R"(<a name=")", R"(name=")", nullopt, nullopt, false, nullopt},   // probe ends the slice
      {R"(<a v="" v="5")", R"(v=")", "", "", false, nullopt},          // first occurrence wins
      {R"(<a	v="T")", R"(v=")", "T", "T", true, nullopt},
      {R"(<a v="true")", R"(v=")", "true", "true", true, nullopt},
      {R"(<a v="0")", R"(v=")", "0", "0", false, 0},
      {R"(<a v="false")", R"(v=")", "false", "false", false, nullopt},
      {R"(<a v="yes")", R"(v=")", "yes", "yes", false, nullopt},
      {R"(<a v=" 1")", R"(v=")", " 1", " 1", false, nullopt},
      {R"(<a v="007")", R"(v=")", "007", "007", false, 7},
      {R"(<a v="+5")", R"(v=")", "+5", "+5", false, nullopt},
      {R"(<a v="-1")", R"(v=")", "-1", "-1", false, nullopt},
      {R"(<a v="12abc")", R"(v=")", "12abc", "12abc", true, 12},
      {R"(<a v="4294967296")", R"(v=")", "4294967296", "4294967296", false, 4294967295u},
      {R"(<a v="99999999999")", R"(v=")", "99999999999", "99999999999", false, 4294967295u},
      {R"(<a v="a&amp;b")", R"(v=")", "a&b", "a&amp;b", false, nullopt},
      {"", R"(v=")", nullopt, nullopt, false, nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xlsx::read_attr(c.tag, c.probe), c.attr) << c.tag;
    const auto raw = xlsx::read_attr_raw(c.tag, c.probe);
    EXPECT_EQ(raw ? optional<string>(string(*raw)) : nullopt, c.raw) << c.tag;
    EXPECT_EQ(xlsx::read_bool_attr(c.tag, c.probe), c.boolean) << c.tag;
    EXPECT_EQ(xlsx::read_u32_attr(c.tag, c.probe), c.number) << c.tag;
  }
}

TEST(XmlScanner, UnescapeXml) {
  const std::pair<string, string> cases[] = {
      {"a&lt;b&gt;c", "a<b>c"},
      {"&AMP;", "&AMP;"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#+65;", "A"},
      {"&#65", "&#65"},
      {"&#;", "&#;"},
      {"&#xD800;", "&#xD800;"},
      {"&#1114112;", "&#1114112;"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&nbsp;", "&nbsp;"},
      {"&amp;lt;", "&lt;"},
      {"&apos;&quot;", "'\""},
      {"&#4294967296;", "&#4294967296;"},
      {"&#6 5;x;", "&#6 5;x;"},
      {"_x000D_", "\r"},
      {"_x000d_", "\r"},
      {"_X000D_", "_X000D_"},
      {"_x00D_", "_x00D_"},
      {"_xD83D_", "_xD83D_"},
      {"_x0041_x0042_", "Ax0042_"},
      {"\x80", "\xEF\xBF\xBD"},
      {"\xC3" "ab", "\xEF\xBF\xBD" "b"},  // the lead byte's length swallows one ASCII byte
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(xlsx::unescape_xml(in), want) << in;
}

TEST(XmlScanner, NumbersAndReferences) {
  EXPECT_EQ(xlsx::parse_u32_text("  42 "), 42u);
  EXPECT_EQ(xlsx::parse_u32_text("+7"), 7u);
  EXPECT_EQ(xlsx::parse_u32_text("4294967295"), 4294967295u);
  EXPECT_EQ(xlsx::parse_u32_text("4294967296"), nullopt);
  EXPECT_EQ(xlsx::parse_u32_text(""), nullopt);
  EXPECT_EQ(xlsx::parse_u32_text("+"), nullopt);
  EXPECT_EQ(xlsx::parse_u32_text("1\xFF"), nullopt);
  EXPECT_EQ(xlsx::parse_u32_text("\xE2\x80\x83" "9"), 9u);  // em space is Unicode white space

  const std::tuple<std::uint32_t, std::uint32_t, const char*> refs[] = {
      {0, 0, "A1"}, {25, 0, "Z1"}, {26, 9, "AA10"}, {701, 0, "ZZ1"}, {702, 0, "AAA1"}, {2, 4, "C5"},
      {4294967295u, 4294967295u, "MWLQKWV4294967296"}};  // letters from the loop run independently in Python
  for (const auto& [col, row, want] : refs) EXPECT_EQ(xlsx::zero_based_to_a1(col, row), want);
}

TEST(XmlScanner, FindTags) {
  const std::string_view text = "<rows/><!-- <row a='1'> --><x:row r=\"2\"></row><row>";
  EXPECT_EQ(xlsx::find_start_tag(text, 0, "row"), text.find("<row a"));  // inside a comment
  EXPECT_EQ(xlsx::find_start_tag(text, text.find("<row a") + 1, "row"), text.find("<x:row"));
  EXPECT_EQ(xlsx::find_start_tag(text, text.find("<x:row") + 1, "row"), text.rfind("<row>"));
  EXPECT_EQ(xlsx::find_close_tag(text, 0, "row"), text.find("</row>"));
  EXPECT_EQ(xlsx::find_start_tag("<sheetData>", 0, "sheet"), nullopt);
  EXPECT_EQ(xlsx::find_start_tag("<sheet", 0, "sheet"), 0u);  // the text ends after the name
  EXPECT_EQ(xlsx::find_start_tag("<a:b:row>", 0, "b:row"), 0u);  // only the first ':' splits
  EXPECT_EQ(xlsx::find_close_tag("</x:si\n>", 0, "si"), 0u);
  EXPECT_EQ(xlsx::find_close_tag("</si/>", 0, "si"), nullopt);  // '/' is not a close-name end
  EXPECT_EQ(xlsx::find_start_tag("<ro", 0, "row"), nullopt);
  EXPECT_EQ(xlsx::find_start_tag("", 0, "row"), nullopt);

  EXPECT_EQ(xlsx::find_byte_in_range("abcabc", 'c', 3, 6), 5u);
  EXPECT_EQ(xlsx::find_byte_in_range("abcabc", 'c', 3, 5), nullopt);
  EXPECT_EQ(xlsx::find_byte_in_range("abcabc", 'a', 4, 2), nullopt);
  EXPECT_THROW(xlsx::find_start_tag("ab", 3, "a"), base::Fault);
}

TEST(XmlScanner, Utf8Helpers) {
  EXPECT_TRUE(xlsx::is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(xlsx::is_valid_utf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(xlsx::is_valid_utf8("\xC0\xAF"));      // overlong
  EXPECT_EQ(xlsx::utf8_lossy("a\xE2\x82z"), "a\xEF\xBF\xBDz");  // one replacement for the cut sequence
  EXPECT_EQ(xlsx::utf8_lossy("\xFF\xFE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
