// Overlay and write-path merge, the layers of an effective format,
// number-format inheritance and the properties writers.
#include <gtest/gtest.h>

#include <map>

#include "crdt/peer.h"
#include "document/format_layers.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "json/spec.h"

namespace {

using model::CellFormat;

CellFormat fmt_of(std::string_view json_text) {
  auto f = json::read_text<CellFormat>(json_text);
  EXPECT_TRUE(f.has_value()) << json_text;
  return f ? *f : CellFormat{};
}
std::string text(const CellFormat& f) { return model::write_cell_format_json(f); }

TEST(Overlay, FieldByFieldAndTintsDropped) {
  struct Case {
    const char* base;
    const char* over;
    const char* effective;
    const char* merged;
  };
  const Case cases[] = {
      {R"({"bold":true})", R"({"bold":false})", R"({"bold":false})", R"({"bold":false})"},
      {R"({"fontColor":"#111111"})", "{}", R"({"fontColor":"#111111"})", R"({"fontColor":"#111111"})"},
      {R"({"fontColor":"#111111"})", R"({"fontColor":"#222222"})", R"({"fontColor":"#222222"})", R"({"fontColor":"#222222"})"},
      {R"({"borders":{"top":{},"left":{},"bottom":{},"right":{}}})", R"({"borders":{"top":{"style":"thin"}}})",
       R"({"borders":{"top":{"style":"thin"}}})", R"({"borders":{"top":{"style":"thin"}}})"},
      // The write path keeps stored tints and stores new ones.
      {R"({"fontColorTint":0.4,"autoIndent":true})", R"({"bold":true})", R"({"bold":true})",
       R"({"fontColorTint":0.4,"bold":true,"autoIndent":true})"},
      {"{}", R"({"backgroundColorTint":0.2,"patternForegroundColorTint":0.1})", "{}",
       R"({"backgroundColorTint":0.2,"patternForegroundColorTint":0.1})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(document::overlay_cell_format(fmt_of(c.base), fmt_of(c.over))), c.effective) << c.base << c.over;
    EXPECT_EQ(text(document::merge_cell_format(fmt_of(c.base), fmt_of(c.over))), c.merged) << c.base << c.over;
  }
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(41));
    model::SheetSnapshot sheet;
    sheet.id = model::IdText(hex(100));
    sheet.rows = 2;
    sheet.cols = 2;
    model::WorkbookSnapshot snap;
    snap.sheets.push_back(sheet);
    ASSERT_TRUE(document::write_snapshot(storage_, snap).has_value());
    grid_ = *base::GridIndex::from_id_texts(kSheet, std::vector{hex(1), hex(2)}, std::vector{hex(3), hex(4)}, nullptr);
  }
  static std::string hex(std::uint64_t lo) {
    auto b = base::encode_id_hex(base::Id128{0, lo});
    return std::string(b.data(), b.size());
  }
  crdt::MapRef sheet_map(std::string_view key) {
    auto sheet = crdt::as_map(storage_.sheets.get(hex(100)));
    return *crdt::as_map(sheet->get(key));
  }
  void set_line(std::string_view map, std::string_view id, const char* f) {
    auto txn = storage_.doc->transact();
    sheet_map(map).set(*txn, id, document::cell_format_to_doc_entries(fmt_of(f)));
  }
  void set_text_entry(const std::string& cell, const char* text) {
    auto txn = storage_.doc->transact();
    sheet_map(document::key::kProperties).set(*txn, cell, crdt::Any(text));
  }
  CellFormat resolved(const std::string& cell, std::uint32_t row, std::uint32_t col, const CellFormat* table = nullptr) {
    return document::get_resolved_format(storage_, kSheet, cell, row, col, table, &grid_);
  }
  const base::SheetId kSheet{0, 100};
  document::WorkbookStorage storage_;
  base::GridIndex grid_ = *base::GridIndex::from_id_texts(kSheet, {}, {}, nullptr);
};

TEST_F(LayerTest, LaterLayersWin) {
  EXPECT_EQ(resolved("", 0, 0), model::default_cell_format());
  set_line(document::key::kColFormats, hex(3), R"({"fontColor":"#0000FF","italic":true})");
  set_line(document::key::kRowFormats, hex(1), R"({"bold":true,"borders":{"top":{},"left":{}}})");
  set_line(document::key::kRowFormats, hex(2), R"({"fontColor":"#FF0000"})");
  EXPECT_EQ(resolved("", 1, 0).font_color, "#FF0000");
  EXPECT_EQ(resolved("", 1, 0).italic, true);
  EXPECT_EQ(resolved("", 0, 1).font_color, "#000000");
  EXPECT_EQ(resolved("", 0, 0).font_color, "#0000FF");

  const std::vector<std::string> cells{"c1"};
  document::set_format_for_cells(storage_, kSheet, cells, fmt_of(R"({"bold":false,"fontColorTint":0.4})"));
  const CellFormat table = fmt_of(R"({"italic":false,"numberFormat":"0%"})");
  const CellFormat r = resolved("c1", 0, 0, &table);
  EXPECT_EQ(r.bold, false);
  EXPECT_EQ(r.italic, false);
  EXPECT_EQ(r.number_format, "0%");
  EXPECT_FALSE(r.font_color_tint.has_value());
  // The tint is kept in the stored format.
  EXPECT_EQ(document::read_cell_format(storage_, kSheet, "c1")->font_color_tint, 0.4);
}

TEST_F(LayerTest, PaletteEntriesSetAndCleared) {
  {
    auto txn = storage_.doc->transact();
    storage_.workbook.set_map(*txn, document::key::kStylePalette, crdt::PrelimMap{{{"0", crdt::Any(R"({"fontFamily":"Arial"})")}}});
  }
  set_text_entry("a", R"({"s":0})");
  set_text_entry("b", R"({"s":0})");
  document::merge_cell_format_into_properties(storage_, kSheet, "a", fmt_of(R"({"bold":true})"));
  auto entry = crdt::as_map(sheet_map(document::key::kProperties).get("a"));
  ASSERT_TRUE(entry.has_value());
  auto p = document::read_cell_properties_from_map(*entry);
  EXPECT_EQ(text(*p->format), R"({"fontFamily":"Arial","bold":true})");
  EXPECT_TRUE(p->extra.empty());

  document::CellProperties with_text;
  with_text.format = fmt_of(R"({"bold":true})");
  with_text.provenance = "import";
  document::write_cell_properties(storage_, kSheet, "c", with_text);
  const std::vector<std::string> cells{"b", "c", "missing"};
  document::clear_format_for_cells(storage_, kSheet, cells);
  EXPECT_FALSE(sheet_map(document::key::kProperties).contains("b"));
  auto c = document::read_cell_properties(storage_, kSheet, "c");
  ASSERT_TRUE(c.has_value());
  EXPECT_FALSE(c->format.has_value());
  EXPECT_EQ(c->provenance, "import");
  EXPECT_EQ(document::read_all_cell_properties(storage_, kSheet).size(), 2u);
}

TEST_F(LayerTest, MissingPropertiesMapChangesNothing) {
  {
    auto txn = storage_.doc->transact();
    crdt::as_map(storage_.sheets.get(hex(100)))->remove(*txn, document::key::kProperties);
  }
  const std::string before = storage_.doc->encode_full_state();
  const std::vector<std::string> cells{"x"};
  document::set_format_for_cells(storage_, kSheet, cells, fmt_of(R"({"bold":true})"));
  EXPECT_EQ(storage_.doc->encode_full_state(), before);
}

document::CellProperties props_of(std::string_view format_json) {
  document::CellProperties p;
  p.format = fmt_of(format_json);
  return p;
}

// A chain of cells, each referring to the next.
class Chain : public document::FormulaCellSource {
 public:
  std::map<std::uint64_t, std::uint64_t> next;
  std::optional<base::CellId> first_cell_reference(base::CellId c) const override {
    auto it = next.find(c.v.lo);
    if (it == next.end()) return std::nullopt;
    return base::CellId(0, it->second);
  }
  std::optional<Position> position_of(base::CellId c) const override { return Position{base::SheetId(0, 100), 0, 0}; }
};

TEST_F(LayerTest, NumberFormatFollowsTheFirstCellReference) {
  Chain chain;
  for (std::uint64_t i = 0; i < 12; ++i) chain.next[i] = i + 1;
  auto infer = [&] { return document::infer_number_format(base::CellId(0, 0), chain, storage_, nullptr, nullptr); };
  EXPECT_FALSE(infer());
  document::write_cell_properties(storage_, kSheet, hex(9), props_of(R"({"numberFormat":"0.0"})"));
  EXPECT_FALSE(infer());  // nine steps away
  document::write_cell_properties(storage_, kSheet, hex(8), props_of(R"({"numberFormat":"General"})"));
  EXPECT_FALSE(infer());
  document::write_cell_properties(storage_, kSheet, hex(8), props_of(R"({"numberFormat":"yyyy-mm-dd"})"));
  EXPECT_EQ(infer(), "yyyy-mm-dd");
  document::write_cell_properties(storage_, kSheet, hex(2), props_of(R"({"numberFormat":"general"})"));
  EXPECT_EQ(infer(), "general");
}

TEST_F(LayerTest, PeerSeesCompactKindsAndJsonTexts) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  const std::vector<std::string> cells{"c1"};
  document::set_format_for_cells(
      storage_, kSheet, cells,
      fmt_of(R"({"fontSize":11,"bold":true,"indent":2,"fontColor":"#FF0000","borders":{"top":{"style":"thin"}}})"));
  peer.new_doc("p", 98);
  peer.apply("p", storage_.doc->encode_full_state());
  const std::string dump = peer.json("p", R"({"sheets":"map"})");
  EXPECT_NE(dump.find(R"("c1":{"$map":{"bd":"{\"top\":{\"style\":\"thin\"}}","bo":true,"fc":"#FF0000","fs":11000,"in":2}})"),
            std::string::npos)
      << dump;
}

}  // namespace
