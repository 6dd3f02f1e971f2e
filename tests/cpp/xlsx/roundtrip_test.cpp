// Root namespaces, entity decoding, and the keeping of unknown elements.
#include <gtest/gtest.h>

#include "xlsx/roundtrip/namespaces.h"
#include "xlsx/roundtrip/unknown_elements.h"

namespace {

using xlsx::NamespaceDecl;
using Decls = std::vector<NamespaceDecl>;

TEST(Namespaces, RootDeclarations) {
  const char* main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const char* rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const char* ac = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac";
  struct Case {
    const char* what;
    std::string part;
    Decls decls;
  };
  const Case cases[] = {
      {"three in order",
       std::string("<?xml version=\"1.0\"?>\r\n<workbook xmlns=\"") + main + "\" xmlns:r='" + rels + "' xmlns:x14ac=\"" +
           ac + "\">",
       {{main, std::nullopt, true}, {rels, "r", true}, {ac, "x14ac", true}}},
      {"space before '=' of a default", R"(<a xmlns ="u">)", {}},
      {"space before '=' of a prefix", R"(<a xmlns:p ="u">)", {{"u", "p", false}}},
      {"attribute that only begins with xmlns", R"(<a xmlnsfoo="u" xmlns:q="v">)", {{"v", "q", false}}},
      {"comment before the root", R"(<!-- c --><a xmlns="u">)", {}},
      {"'>' inside a quoted value", R"(<a b="x>y" xmlns="u">)", {{"u", std::nullopt, false}}},
      {"unterminated quote", R"(<a xmlns="u>)", {}},
      {"invalid UTF-8 in the tag", "<a xmlns=\"u\" b=\"\xFF\">", {}},
      {"no root", "   ", {}},
      {"empty URI", R"(<a xmlns:e="">)", {{"", "e", false}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xlsx::collect_root_namespaces(c.part).decls, c.decls) << c.what;
  }

  const auto twice = xlsx::collect_root_namespaces(R"(<a xmlns:p="one" xmlns:p="two" xmlns="d1" xmlns="d2">)");
  EXPECT_EQ(twice.decls.size(), 4u);
  EXPECT_EQ(twice.by_prefix.at("p"), "two");
  EXPECT_EQ(twice.by_uri.at("one"), "p");
  EXPECT_EQ(twice.default_uri, "d2");
}

TEST(Namespaces, KnownSet) {
  const char* known[] = {
      "urn:schemas-microsoft-com:vml",
      "http://www.w3.org/XML/1998/namespace",
      "http://schemas.openxmlformats.org/drawingml/2006/main",
      "http://schemas.openxmlformats.org/drawingml/2006/chart",
      "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "http://schemas.openxmlformats.org/markup-compatibility/2006",
      "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac",
      "http://schemas.openxmlformats.org/package/2006/content-types",
      "http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac",
      "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main",
      "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main",
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
      "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
      "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
  };
  // The lengths the format's namespaces have, one per row of the known set.
  const std::size_t lengths[] = {29, 36, 53, 54, 57, 59, 59, 60, 60, 61, 62, 67, 67, 71, 73};
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_TRUE(xlsx::is_known_namespace(known[i])) << known[i];
    EXPECT_EQ(std::string_view(known[i]).size(), lengths[i]) << known[i];
    EXPECT_FALSE(xlsx::is_known_namespace(std::string(known[i]) + "/"));
  }
  EXPECT_FALSE(xlsx::is_known_namespace("URN:schemas-microsoft-com:vml"));
  EXPECT_FALSE(xlsx::is_known_namespace(""));
}

TEST(Namespaces, DecodeBasicEntities) {
  const std::pair<std::string, std::string> cases[] = {
      {"a&lt;b", "a<b"}, {"&amp;lt;", "&lt;"}, {"&amp;amp;", "&amp;"}, {"&#38;", "&#38;"}, {"&nbsp;", "&nbsp;"},
      {"&quot;&apos;&gt;", "\"'>"}, {"x\xFFy", "x\xEF\xBF\xBDy"}, {"&amp;\xFF", "&\xEF\xBF\xBD"}, {"&", "&"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(xlsx::decode_basic_entities(in), want) << in;
}

TEST(UnknownElements, ElementSpans) {
  struct Case {
    std::string part;
    std::size_t start;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {R"(<x><ext uri="x"/></x>)", 3, R"(<ext uri="x"/>)"},
      {"<a><a/></a>tail", 0, "<a><a/></a>"},
      {"<a><a></a></a>tail", 0, "<a><a></a></a>"},
      {"<x:foo a='1'><b/></y:foo >z", 0, "<x:foo a='1'><b/></y:foo >"},
      {R"(<a v="1>2"><b/></a>)", 0, R"(<a v="1>2"><b/></a>)"},
      {"<a v='1>2'/></a>x", 0, "<a v='1>2'/></a>"},  // the tag ends inside the single-quoted value, so not self-closing
      {"<a><b></b>", 0, std::nullopt},      // never closed
      {"<a></a", 0, std::nullopt},          // closing name runs to the end
      {"< a/>", 0, std::nullopt},           // empty name
      {"x<a/>", 0, std::nullopt},
      {"<a><!-- </a> --></a>", 0, "<a><!-- </a>"},  // comments are not recognised
  };
  for (const auto& c : cases) {
    const auto span = xlsx::find_element_span(c.part, c.start);
    std::optional<std::string> got;
    if (span) got = c.part.substr(span->first, span->second - span->first);
    EXPECT_EQ(got, c.want) << c.part;
  }
}

TEST(UnknownElements, MakeAndStore) {
  using Pos = xlsx::ElementPosition;
  const auto a = xlsx::make_unknown_element("workbook", "<x14:workbookPr a=\"1\"/>", Pos{Pos::Kind::After, "sheets"});
  EXPECT_EQ(a.prefix, "x14");
  EXPECT_EQ(a.local_name, "workbookPr");
  EXPECT_EQ(a.parent, "workbook");
  EXPECT_EQ(a.position, (Pos{Pos::Kind::After, "sheets"}));
  const auto b = xlsx::make_unknown_element("worksheet", "<extLst><ext/></extLst>", Pos{Pos::Kind::First});
  EXPECT_EQ(b.prefix, std::nullopt);
  EXPECT_EQ(b.local_name, "extLst");
  EXPECT_EQ(xlsx::make_unknown_element("w", "<:odd/>", {}).prefix, "");
  EXPECT_EQ(xlsx::make_unknown_element("w", "text only", {}).local_name, "");

  xlsx::UnknownElementMap map;
  for (const char* raw : {"<a/>", "<b/>", "<c/>"}) store_unknown_element(map, xlsx::make_unknown_element("workbook", raw, {}));
  store_unknown_element(map, b);
  ASSERT_EQ(map.size(), 2u);
  ASSERT_EQ(map["workbook"].size(), 3u);
  EXPECT_EQ(map["workbook"][0].raw_xml, "<a/>");
  EXPECT_EQ(map["workbook"][2].raw_xml, "<c/>");
  EXPECT_EQ(map["worksheet"][0].local_name, "extLst");
}

}  // namespace
