// "[Content_Types].xml" reading, and the parse diagnostics collector.
#include <gtest/gtest.h>

#include "xlsx/domain/content_types.h"
#include "xlsx/infra/diagnostics.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(ContentTypes, Cases) {
  struct Case {
    const char* what;
    std::string part;
    Pairs defaults;
    Pairs overrides;
  };
  const std::string rels = "application/vnd.openxmlformats-package.relationships+xml";
  const Case cases[] = {
      {"self-closing root", "<Types/>", {}, {}},
      {"one default",
       R"(<?xml version="1.0"?><Types xmlns="x"><Default Extension="rels" ContentType=")" + rels + R"("/></Types>)",
       {{"rels", rels}},
       {}},
      {"override slashes",
       R"(<Types><Override PartName="/xl/workbook.xml" ContentType="a"/><Override PartName="//x" ContentType="b"/>)"
       R"(<Override PartName="y" ContentType="c"/></Types>)",
       {},
       {{"xl/workbook.xml", "a"}, {"/x", "b"}, {"y", "c"}}},
      {"missing attributes",
       R"(<Types><Default Extension="a"/><Override ContentType="b"/><Default ContentType="c" Extension="d"/></Types>)",
       {{"d", "c"}},
       {}},
      {"verbatim values",
       "<Types><Default Extension=\"a&amp;b\" ContentType=\"t\xFF\"/></Types>",
       {{"a&amp;b", "t\xEF\xBF\xBD"}},
       {}},
      {"single quotes", R"(<Types><Default Extension='x' ContentType='y'/></Types>)", {}, {}},
      {"duplicates kept",
       R"(<Types><Default Extension="xml" ContentType="1"/><Default Extension="xml" ContentType="2"/></Types>)",
       {{"xml", "1"}, {"xml", "2"}},
       {}},
      {"'>' inside a value", R"(<Types><Default Extension="a>b" ContentType="c"/></Types>)", {{"a>b", "c"}}, {}},
      {"longer element names",
       R"(<Types><DefaultX Extension="a" ContentType="b"/><Overrides PartName="c" ContentType="d"/></Types>)",
       {},
       {}},
      {"unterminated tag", R"(<Types><Default Extension="a" ContentType="b")", {}, {}},
      {"probe glued to another name", R"(<Types><Default xExtension="a" ContentType="b"/></Types>)", {}, {}},
      {"unterminated value", R"(<Types><Default ContentType="b" Extension="a></Types>)", {}, {}},
  };
  for (const auto& c : cases) {
    const auto r = xlsx::read_content_types(c.part);
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(r->defaults, c.defaults) << c.what;
    EXPECT_EQ(r->overrides, c.overrides) << c.what;
  }
  for (const char* missing : {"", "<TypesX/>", "<Type/>", "no tags"}) {
    EXPECT_EQ(xlsx::read_content_types(missing).error(), xlsx::MissingElement{"Types"}) << missing;
  }
  EXPECT_TRUE(xlsx::read_content_types("<Types").has_value());  // the name ends the text
}

TEST(Diagnostics, CapConversionAndLocations) {
  using xlsx::DiagnosticCategory;
  xlsx::DiagnosticCollector c;
  EXPECT_EQ(c.current_part, "xlsx archive");
  push_warning_at(c, DiagnosticCategory::MissingCount, "no count", std::nullopt);
  c.current_part = "xl/worksheets/sheet2.xml";
  record_error(c, DiagnosticCategory::PartUnreadable, "Failed to read worksheet 2: Corrupted archive");
  push_warning_at(c, DiagnosticCategory::CountMismatch, "located", xlsx::DiagnosticLocation{"p", 3, 4});
  for (int i = 0; i < 1200; ++i) record_error(c, DiagnosticCategory::PartUnreadable, "e" + std::to_string(i));
  ASSERT_EQ(c.diagnostics.size(), 1000u);
  EXPECT_EQ(c.diagnostics.back().message, "e996");

  const auto entries = xlsx::to_diagnostic_entries(c);
  ASSERT_EQ(entries.size(), 1000u);
  EXPECT_EQ(entries[0], (xlsx::DiagnosticEntry{"warning", "no count", std::nullopt, std::nullopt, std::nullopt, 202}));
  EXPECT_EQ(entries[1], (xlsx::DiagnosticEntry{"error", "Failed to read worksheet 2: Corrupted archive",
                                               "xl/worksheets/sheet2.xml", std::nullopt, std::nullopt, 102}));
  EXPECT_EQ(entries[2], (xlsx::DiagnosticEntry{"warning", "located", "p", 3u, 4u, 701}));

  const std::uint32_t codes[] = {100, 101, 102, 200, 201, 202, 300, 301, 302, 400, 401, 500, 501, 600, 700, 701};
  for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(xlsx::category_code(DiagnosticCategory{i}), codes[i]);
  EXPECT_EQ(xlsx::severity_text(xlsx::DiagnosticSeverity::Fatal), "fatal");
}

}  // namespace
