// Built-in fonts and auto-fit measurement. Widths are compared with HarfBuzz
// advances of the same faces (through measure_text_width), never with pinned
// pixel values, which follow the font packages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/engine_fixture.h"
#include "storage/autofit.h"
#include "storage/cell_editing.h"
#include "storage/font_db.h"
#include "storage/formatting.h"
#include "storage/merge_methods.h"
#include "storage/sheet_dimensions.h"

namespace {

using base::SheetId;
using storage::FontDb;

const SheetId kSheet{0, 1};
constexpr const char* kSnapshot =
    R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S","rows":10,"cols":6,"cells":[
      {"cellId":"00000000-0000-0000-0000-000000000099","row":9,"col":5,"value":"x\n"}]}]})";

const FontDb& db() { return FontDb::builtin(); }
constexpr float kPx = 11.0f * 4 / 3;

TEST(FontDb, FaceResolution) {
  struct Case {
    const char* family;
    bool bold, italic;
    const char* key;
  };
  const Case cases[] = {
      {"Calibri", false, false, "carlito"},
      {"CALIBRI", false, false, "carlito"},
      // An alias keeps the requested style.
      {"Calibri", true, false, "carlito bold"},
      {"Arial", true, true, "liberation sans bolditalic"},
      {"Times New Roman", false, true, "liberation serif italic"},
      {"courier", false, false, "liberation mono"},
      {"Cambria", true, false, "caladea bold"},
      {"Carlito", true, false, "carlito bold"},
      {"Liberation Sans", false, true, "liberation sans italic"},
      {"Comic Sans", false, false, "carlito"},
      {"", false, false, "carlito"},
  };
  for (const Case& c : cases) {
    const storage::FontFace* face = db().face_for(c.family, c.bold, c.italic);
    ASSERT_NE(face, nullptr) << c.family;
    EXPECT_EQ(face->key, c.key) << c.family << " " << c.bold << c.italic;
    EXPECT_NE(face->font, nullptr) << c.key;
    EXPECT_GT(face->units_per_em, 0u);
  }
}

TEST(FontDb, AFaceOfAnotherStyleIsUsedWhenTheStyleIsMissing) {
  storage::FontDb small;
  small.add_face({"carlito", nullptr, 0, 0, 0, 0});
  small.add_alias("calibri", {"carlito"});
  EXPECT_EQ(small.face_for("Calibri", true, true)->key, "carlito");
  storage::FontDb empty;
  EXPECT_EQ(empty.face_for("Calibri", false, false), nullptr);
  // An unreadable face measures nothing.
  EXPECT_EQ(storage::measure_text(small, "Calibri", false, false, "abc", 0, 11), std::make_pair(0.0f, 0.0f));
}

TEST(FontDb, BoldMeasuresWiderThanRegular) {
  const auto* regular = db().face_for("Calibri", false, false);
  const auto* bold = db().face_for("Calibri", true, false);
  EXPECT_GT(storage::measure_text_width(*bold, "Quarterly revenue", kPx),
            storage::measure_text_width(*regular, "Quarterly revenue", kPx));
}

TEST(FontDb, MeasureTextRotations) {
  const auto* face = db().face_for("Calibri", false, false);
  const float w = storage::measure_text_width(*face, "Total", kPx);
  const float h = storage::line_height(*face, kPx);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, kPx);  // a line is taller than the em
  EXPECT_EQ(storage::measure_text(db(), "Calibri", false, false, "", 0, 11), std::make_pair(10.0f, h + 8));
  auto near = [](std::pair<float, float> got, float x, float y) {
    EXPECT_NEAR(got.first, x, 1e-3);
    EXPECT_NEAR(got.second, y, 1e-3);
  };
  near(storage::measure_text(db(), "Calibri", false, false, "Total", 0, 11), w + 10, h + 8);
  near(storage::measure_text(db(), "Calibri", false, false, "Total", 90, 11), h + 10, w + 8);
  near(storage::measure_text(db(), "Calibri", false, false, "Total", 180, 11), h + 10, w + 8);
  const float r = static_cast<float>(std::sqrt(0.5));
  near(storage::measure_text(db(), "Calibri", false, false, "Total", 45, 11), r * (w + h) + 10, r * (w + h) + 8);
  near(storage::measure_text(db(), "Calibri", false, false, "Total", 135, 11), r * (w + h) + 10, r * (w + h) + 8);
  // Stacked: one line per character (code points, not bytes).
  near(storage::measure_text(db(), "Calibri", false, false, "aé漢", 255, 11), kPx + 8, 3 * h + 8);
}

TEST(WrappedLines, Cases) {
  const auto* face = db().face_for("Calibri", false, false);
  auto width = [&](std::string_view t) { return storage::measure_text_width(*face, t, kPx); };
  struct Case {
    std::string text;
    float available;
    std::uint32_t lines;
  };
  const float word = width("abcdefgh");
  const Case cases[] = {
      {"abcdefghijklmnopqrstuvwxyz", width("abc"), 1},  // one long word never splits
      {"abcdefgh abcdefgh", word * 1.5f, 2},
      {"abcdefgh abcdefgh", width("abcdefgh abcdefgh") + 1, 1},
      {"abcdefgh abcdefgh abcdefgh", width("abcdefgh abcdefgh ") + 1, 2},
      {"x\n", 1000, 2},  // a final line feed makes an empty last line
      {"a\n\nb", 1000, 3},
      {"", 1000, 1},
      {"漢字漢字漢字", width("漢字") + 0.5f, 3},  // CJK breaks between any two characters
      {"abcdefghijklmnop abc", width("abc"), 2},  // the overflowing word keeps its own line
  };
  for (const Case& c : cases)
    EXPECT_EQ(storage::count_wrapped_lines(*face, c.text, kPx, c.available), c.lines) << c.text;
}

class AutoFit : public ::testing::Test {
 protected:
  void SetUp() override {
    e = engine_test::from_snapshot(kSnapshot);
    ASSERT_NE(e, nullptr);
    face = db().face_for("Calibri", false, false);
  }
  void put(std::uint32_t row, std::uint32_t col, std::string_view text) {
    ASSERT_TRUE(storage::set_cell(*e, kSheet, base::CellId{0, 5000 + next++}, row, col, text).has_value());
  }
  void format(storage::CellRect rect, std::string_view json) {
    auto patch = json::read_text<model::CellFormat>(json);
    ASSERT_TRUE(patch.has_value());
    const storage::CellRect ranges[] = {rect};
    ASSERT_TRUE(storage::set_format_for_ranges(*e, kSheet, ranges, *patch).has_value());
  }
  double row(std::uint32_t r) { return storage::measure_row_height(*e, kSheet, r); }
  double col(std::uint32_t c) { return storage::measure_column_width(*e, kSheet, c); }
  double line() const { return storage::line_height(*face, kPx); }
  double text_width(std::string_view t, const storage::FontFace* f = nullptr) const {
    return storage::measure_text_width(f ? *f : *face, t, kPx) + 10.0;
  }

  std::unique_ptr<storage::StorageEngine> e;
  const storage::FontFace* face = nullptr;
  std::uint64_t next = 0;
};

TEST_F(AutoFit, EmptyAndUnknown) {
  EXPECT_EQ(row(0), 16);
  EXPECT_EQ(col(0), 20);
  put(0, 0, "");
  EXPECT_EQ(row(0), 16);
  EXPECT_EQ(storage::measure_row_height(*e, SheetId{0, 99}, 0), 20);
  EXPECT_EQ(storage::measure_column_width(*e, SheetId{0, 99}, 0), 72);
}

TEST_F(AutoFit, TextSizesWithTheDefaultFont) {
  put(1, 1, "Quarterly revenue");
  put(2, 1, "Q1");
  EXPECT_NEAR(col(1), text_width("Quarterly revenue"), 1e-3);  // widest cell wins
  EXPECT_NEAR(row(1), std::max(16.0, line() + 8), 1e-3);
  // Line feeds: a row counts lines, a column takes the widest line.
  EXPECT_NEAR(row(9), 2 * line() + 8, 1e-3);  // "x" and a line feed
  EXPECT_NEAR(col(5), std::max(20.0, text_width("x")), 1e-3);
  put(4, 2, "ab\r\nabcdef\nabc");
  EXPECT_NEAR(col(2), text_width("abcdef"), 1e-3);
}

TEST_F(AutoFit, FontsIndentsAndBounds) {
  put(0, 0, "Sales");
  put(0, 1, "Sales");
  format({0, 0, 0, 0}, R"({"bold":true,"fontFamily":"Calibri"})");
  format({0, 1, 0, 1}, R"({"indent":2})");
  EXPECT_NEAR(col(0), text_width("Sales", db().face_for("Carlito", true, false)), 1e-3);
  EXPECT_NEAR(col(1), text_width("Sales") + 16, 1e-3);
  put(1, 2, "Big");
  format({1, 2, 1, 2}, R"({"fontSize":64000})");
  EXPECT_GT(row(1), 16);  // grows with the font, within the bound
  EXPECT_LE(row(1), 409);
  format({1, 2, 1, 2}, R"({"fontSize":400000})");
  EXPECT_EQ(row(1), 409);
  put(2, 3, std::string(300, 'W'));
  EXPECT_EQ(col(3), 500);
  // A number shows in its number format.
  put(3, 4, "0.5");
  format({3, 4, 3, 4}, R"({"numberFormat":"0.000%"})");
  EXPECT_NEAR(col(4), text_width("50.000%"), 1e-3);
}

TEST_F(AutoFit, MergedAndHiddenCells) {
  put(0, 0, "a long piece of text");
  ASSERT_TRUE(storage::merge_range(*e, kSheet, {0, 0, 1, 0}).has_value());  // two rows
  format({0, 0, 0, 0}, R"({"fontSize":30000})");
  EXPECT_EQ(row(0), 16);
  EXPECT_EQ(row(1), 16);
  put(3, 1, "a long piece of text");
  ASSERT_TRUE(storage::merge_range(*e, kSheet, {3, 1, 3, 3}).has_value());  // one row, three columns
  format({3, 1, 3, 1}, R"({"fontSize":30000})");
  EXPECT_GT(row(3), 30);
  EXPECT_EQ(col(1), 20);
  put(5, 4, "hidden column");
  put(6, 5, "hidden row");
  format({5, 4, 6, 5}, R"({"fontSize":30000})");
  const std::uint32_t c4[] = {4}, r6[] = {6};
  ASSERT_TRUE(storage::set_cols_hidden(*e, kSheet, c4, true).has_value());
  ASSERT_TRUE(storage::set_rows_hidden(*e, kSheet, r6, true).has_value());
  EXPECT_EQ(row(5), 16);
  EXPECT_EQ(col(5), 20);
}

TEST_F(AutoFit, WrappedRowsFollowTheColumnWidth) {
  put(0, 0, "alpha beta alpha beta");
  format({0, 0, 0, 0}, R"({"wrapText":true})");
  ASSERT_TRUE(storage::set_col_width_px(*e, kSheet, 0, 1000).has_value());
  EXPECT_NEAR(row(0), std::max(16.0, line() + 8), 1e-3);
  ASSERT_TRUE(storage::set_col_width_px(*e, kSheet, 0, text_width("alpha beta") + 2).has_value());
  EXPECT_NEAR(row(0), 2 * line() + 8, 1e-3);
  ASSERT_TRUE(storage::set_col_width_px(*e, kSheet, 0, 30).has_value());
  EXPECT_NEAR(row(0), 4 * line() + 8, 1e-3);  // one word a line
  // 8 pixels or narrower: only line feeds count.
  ASSERT_TRUE(storage::set_col_width_px(*e, kSheet, 0, 8).has_value());
  EXPECT_NEAR(row(0), std::max(16.0, line() + 8), 1e-3);
}

TEST_F(AutoFit, RotatedText) {
  put(0, 0, "Rotated");
  format({0, 0, 0, 0}, R"({"textRotation":90})");
  const auto box = storage::measure_text(db(), "Calibri", false, false, "Rotated", 90, 11);
  EXPECT_NEAR(row(0), box.second, 1e-3);
  EXPECT_NEAR(col(0), std::max(20.0f, box.first), 1e-3);
}

TEST_F(AutoFit, SettingIsOneUndoStepAndRefusesBeforeWriting) {
  put(0, 0, "first");
  put(1, 0, "second");
  const std::uint32_t rows[] = {0, 1, 1, 150};
  auto r = storage::auto_fit_rows_and_set(*e, kSheet, rows);
  ASSERT_TRUE(r.has_value()) << r.error().text();
  ASSERT_EQ(r->dimension_changes.size(), 4u);
  EXPECT_EQ(r->dimension_changes[3].index, 150u);
  EXPECT_GE(e->grid(kSheet)->row_ids().size(), 151u);  // grown to hold row 150

  const double before = e->layouts.at(kSheet).cols.size_of(0);
  const std::uint32_t bad[] = {0, 1048576};
  auto refused = storage::auto_fit_columns_and_set(*e, kSheet, bad);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(e->layouts.at(kSheet).cols.size_of(0), before);  // nothing written
  auto unknown = storage::auto_fit_rows_and_set(*e, SheetId{0, 99}, rows);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_NE(unknown.error().text().find("Sheet not found"), std::string::npos);
}

}  // namespace
