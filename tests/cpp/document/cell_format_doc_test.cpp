// Compact format maps, properties entries in both forms, the palette and
// row/column formats.
#include <gtest/gtest.h>

#include <cmath>

#include "crdt/peer.h"
#include "document/cell_format_doc.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "json/spec.h"

namespace {

using model::CellFormat;

class FormatDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(31));
    model::SheetSnapshot sheet;
    sheet.id = model::IdText("00000000000000000000000000000064");
    sheet.rows = 2;
    sheet.cols = 2;
    model::WorkbookSnapshot snap;
    snap.sheets.push_back(sheet);
    ASSERT_TRUE(document::write_snapshot(storage_, snap).has_value());
  }
  crdt::MapRef sheet_map(std::string_view key) {
    auto sheet = crdt::as_map(storage_.sheets.get("00000000000000000000000000000064"));
    return *crdt::as_map(sheet->get(key));
  }
  // Writes one entry into a fresh map of "properties" and reads it back.
  std::optional<document::CellProperties> props(crdt::Input entry) {
    {
      auto txn = storage_.doc->transact();
      sheet_map(document::key::kProperties).set(*txn, "c", std::move(entry));
    }
    return document::read_cell_properties(storage_, kSheet, "c");
  }
  std::optional<CellFormat> compact(crdt::PrelimMap m) {
    auto txn = storage_.doc->transact();
    auto map = sheet_map(document::key::kRowFormats).set_map(*txn, "r", std::move(m));
    txn->commit();
    return document::cell_format_from_doc_map(map);
  }
  static crdt::PrelimMap one(const char* k, crdt::Any v) { return crdt::PrelimMap{{{k, std::move(v)}}}; }
  const base::SheetId kSheet{0, 100};
  document::WorkbookStorage storage_;
};

TEST_F(FormatDocTest, CompactKeysTakeOnlyTheirKind) {
  EXPECT_FALSE(compact(one("bo", crdt::Any(1.0))).has_value());
  EXPECT_FALSE(compact(one("ff", crdt::Any(crdt::BigInt{3}))).has_value());
  EXPECT_FALSE(compact(crdt::PrelimMap{{{"ff", crdt::PrelimMap{}}}}).has_value());
  EXPECT_EQ(compact(one("fs", crdt::Any(11000.9)))->font_size->value, 11000u);
  EXPECT_EQ(compact(one("in", crdt::Any(-2.0)))->indent, 0u);
  EXPECT_EQ(compact(one("ro", crdt::Any(-90.7)))->text_rotation, -90);
  EXPECT_EQ(compact(one("cs", crdt::Any(5e9)))->font_charset, 4294967295u);
}

TEST_F(FormatDocTest, CompactRoundTripKeepsEveryKeyedField) {
  auto f = json::read_text<CellFormat>(
      R"({"fontFamily":"Arial","fontSize":10.5,"fontColor":"#112233","fontColorTint":-0.25,"bold":true,"italic":false,)"
      R"("underlineType":"single","strikethrough":true,"superscript":true,"subscript":false,"fontOutline":true,)"
      R"("fontShadow":false,"fontTheme":"minor","fontCharset":1,"fontFamilyType":2,"horizontalAlign":"center",)"
      R"("verticalAlign":"top","wrapText":true,"indent":2,"textRotation":-45,"shrinkToFit":true,"readingOrder":"rtl",)"
      R"("autoIndent":true,"numberFormat":"0.00","backgroundColor":"#FFFF00","backgroundColorTint":0.5,)"
      R"("patternType":"solid","patternForegroundColor":"#000000","patternForegroundColorTint":0.1,"locked":false,)"
      R"("hidden":true,"quotePrefix":true})");
  ASSERT_TRUE(f.has_value());
  auto prelim = document::cell_format_to_doc_entries(*f);
  EXPECT_EQ(prelim.entries.size(), 32u);
  EXPECT_EQ(compact(prelim), *f);
}

TEST_F(FormatDocTest, PropertiesMapForm) {
  auto p = props(crdt::PrelimMap{{{"bd", crdt::Any(R"({"top":{"style":"thin"}})")}}});
  ASSERT_TRUE(p && p->format);
  EXPECT_EQ(model::write_cell_format_json(*p->format), R"({"borders":{"top":{"style":"thin"}}})");
  EXPECT_FALSE(props(crdt::PrelimMap{{{"bd", crdt::Any(R"({"top":{}} x)")}}}));
  EXPECT_FALSE(props(crdt::PrelimMap{{{"ex", crdt::Any("{}")}}}));
  EXPECT_FALSE(props(crdt::PrelimMap{{{"ex", crdt::Any("[1]")}}}));
  p = props(crdt::PrelimMap{{{"ex", crdt::Any(R"({"a":1,"a":2})")}, {"pv", crdt::Any("import")}, {"bo", crdt::Any(true)}}});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->extra.at("a").as_uint(), 2u);
  EXPECT_EQ(p->provenance, "import");
  EXPECT_EQ(p->format->bold, true);
}

TEST_F(FormatDocTest, PropertiesTextFormAndPalette) {
  {
    auto txn = storage_.doc->transact();
    storage_.workbook.set_map(*txn, document::key::kStylePalette, crdt::PrelimMap{{{"2", crdt::Any(R"({"italic":true})")}}});
  }
  auto p = props(crdt::Any(R"({"s":2})"));
  ASSERT_TRUE(p && p->format);
  EXPECT_EQ(p->format->italic, true);
  EXPECT_EQ(p->extra.at("s").as_uint(), 2u);
  for (const char* s : {R"({"s":-1})", R"({"s":1.5})", R"({"s":7})"}) {
    p = props(crdt::Any(s));
    ASSERT_TRUE(p.has_value()) << s;
    EXPECT_FALSE(p->format.has_value()) << s;
    EXPECT_EQ(p->extra.size(), 1u);
  }
  EXPECT_FALSE(props(crdt::Any("not json")));
  EXPECT_FALSE(props(crdt::Any("[1]")));
  EXPECT_FALSE(props(crdt::Any(5.0)));
}

TEST_F(FormatDocTest, ColumnAndRowFormatsByIndex) {
  auto grid = *base::GridIndex::from_id_texts(kSheet, std::vector<std::string>{"00000000000000000000000000000001"},
                                           std::vector<std::string>{"00000000000000000000000000000003",
                                                                    "00000000000000000000000000000004"},
                                           nullptr);
  {
    auto txn = storage_.doc->transact();
    sheet_map(document::key::kColFormats).set_map(*txn, "00000000000000000000000000000004", one("bo", crdt::Any(true)));
  }
  EXPECT_EQ(document::read_col_format(storage_, kSheet, 1, &grid)->bold, true);
  EXPECT_FALSE(document::read_col_format(storage_, kSheet, 0, &grid));
  EXPECT_FALSE(document::read_col_format(storage_, kSheet, 2, &grid));
  EXPECT_FALSE(document::read_col_format(storage_, kSheet, 1, nullptr));
}

}  // namespace

namespace {

TEST(CompactWriter, EntriesAndTexts) {
  auto entries = [](const char* f) {
    std::string out;
    for (const auto& [k, v] : document::cell_format_to_doc_entries(*json::read_text<model::CellFormat>(f)).entries)
      out += k + "=" + crdt::to_canonical_json(std::get<crdt::Any>(v.value)) + ";";
    return out;
  };
  EXPECT_EQ(entries(R"({"bold":false})"), "bo=false;");
  EXPECT_EQ(entries(R"({"textRotation":-90,"indent":0,"fontSize":11})"), "fs=11000;in=0;ro=-90;");
  EXPECT_EQ(entries("{}"), "");

  document::CellProperties p;
  p.provenance = "x";
  auto only_pv = document::cell_properties_to_doc_entries(p);
  ASSERT_EQ(only_pv.entries.size(), 1u);
  EXPECT_EQ(only_pv.entries[0].first, "pv");

  model::GradientFillFormat g{.gradient_type = "linear", .degree = std::nullopt, .center = std::nullopt, .stops = {{std::nan(""), "#000000"}, {1, "#FFFFFF"}}};
  p = {};
  p.format.emplace().gradient_fill = g;
  auto with_gf = document::cell_properties_to_doc_entries(p);
  ASSERT_EQ(with_gf.entries.size(), 1u);
  const crdt::Any& gf = std::get<crdt::Any>(with_gf.entries[0].second.value);
  EXPECT_EQ(gf.as<std::string>(),
            R"({"gradientType":"linear","stops":[{"position":null,"color":"#000000"},{"position":1.0,"color":"#FFFFFF"}]})");
}

}  // namespace
