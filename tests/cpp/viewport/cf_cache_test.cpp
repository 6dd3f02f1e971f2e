// The conditional-format render cache over a fake evaluation: which result a
// position keeps, the colour overrides patches carry, and an edit's patch
// picking them up.
#include <gtest/gtest.h>

#include <cstring>

#include "common/engine_fixture.h"
#include "storage/cell_editing.h"
#include "storage/pending_changes.h"
#include "storage/viewport/cf_cache.h"
#include "storage/viewport/input.h"
#include "storage/viewport/registry.h"

namespace {

using storage::CfCellResult;
using storage::CfStyle;
using storage::Rgba;

constexpr const char* kSnapshot = R"({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S",
  "rows":10,"cols":5,"cells":[{"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":1}]}]})";

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 128}, kGreen{0, 255, 0, 255};

CfCellResult at(std::uint32_t row, std::uint32_t col) {
  CfCellResult r;
  r.row = row, r.col = col;
  return r;
}
CfStyle style(std::optional<Rgba> fill, std::optional<Rgba> font, std::optional<bool> bold = {}) {
  CfStyle s;
  s.background_color = fill, s.font_color = font, s.bold = bold;
  return s;
}

struct CfCache : ::testing::Test {
  std::unique_ptr<storage::StorageEngine> engine = engine_test::from_snapshot(kSnapshot);
  base::SheetId sheet{0, 1};
  std::optional<std::vector<CfCellResult>> results;

  void SetUp() override {
    engine->cf_evaluation = [this](const storage::StorageEngine&, base::SheetId s) {
      return s == sheet ? results : std::nullopt;
    };
  }
};

TEST_F(CfCache, OverridesFromTheLastResultOfEachPosition) {
  std::vector<CfCellResult> r;
  auto first = at(0, 0);
  first.style = style(kRed, std::nullopt);
  auto last = at(0, 0);
  last.style = style(kGreen, std::nullopt);
  r.push_back(first), r.push_back(last);
  auto scale = at(1, 0);  // a colour scale and a style: the scale fills, the style colours the font
  scale.color_scale = kBlue;
  scale.style = style(kRed, kGreen);
  r.push_back(scale);
  auto bold = at(2, 0);  // bold only: no colour to override
  bold.style = style(std::nullopt, std::nullopt, true);
  r.push_back(bold);
  auto bar = at(3, 0);  // neither colour nor style
  bar.data_bar = storage::CfDataBar{};
  r.push_back(bar);
  results = r;
  storage::refresh_sheet_cf_cache(*engine, sheet);
  ASSERT_EQ(engine->cf_caches.at(sheet).size(), 4u);
  auto colours = storage::cf_colour_overrides(*engine, sheet);
  ASSERT_TRUE(colours.has_value());
  EXPECT_EQ(colours->size(), 2u);
  EXPECT_EQ(colours->at({0, 0}), std::pair(0x00FF00FFu, 0u));
  EXPECT_EQ(colours->at({1, 0}), std::pair(0x0000FF80u, 0x00FF00FFu));
}

TEST_F(CfCache, NoColourNoMapAndNoRuleNoEntry) {
  auto bold = at(0, 0);
  bold.style = style(std::nullopt, std::nullopt, true);
  results = std::vector{bold};
  storage::refresh_sheet_cf_cache(*engine, sheet);
  EXPECT_TRUE(engine->cf_caches.contains(sheet));
  EXPECT_FALSE(storage::cf_colour_overrides(*engine, sheet).has_value());
  results.reset();  // the last rule deleted
  storage::refresh_all_cf_caches(*engine);
  EXPECT_FALSE(engine->cf_caches.contains(sheet));
  // The stand-in evaluation finds no rule anywhere.
  engine->cf_evaluation = storage::evaluate_sheet_conditional_formats;
  storage::refresh_sheet_cf_cache(*engine, sheet);
  EXPECT_TRUE(engine->cf_caches.empty());
}

TEST_F(CfCache, AnEditsPatchCarriesTheRefreshedColours) {
  ASSERT_TRUE(storage::register_viewport(*engine, "v", sheet, 0, 0, 9, 4).has_value());
  results = std::vector<CfCellResult>{};
  storage::refresh_all_cf_caches(*engine);  // the sheet has rules, no hit yet
  ASSERT_TRUE(engine->cf_caches.contains(sheet));
  auto hit = at(0, 0);
  hit.style = style(kRed, kBlue);
  results = std::vector{hit};
  auto reply = storage::set_cell(*engine, sheet, base::CellId{0, 0x11}, 0, 0, "5");
  ASSERT_TRUE(reply.has_value());
  const auto& b = reply->patches;
  // One entry "v"; its one record's colours sit at bytes 32 to 39.
  const std::size_t record = 2 + 1 + 1 + 4 + 16 + 32;
  ASSERT_EQ(b.size(), record + 40 + 1);  // the text "5"
  std::uint32_t fill, font;
  std::memcpy(&fill, &b[record + 32], 4);
  std::memcpy(&font, &b[record + 36], 4);
  EXPECT_EQ(fill, 0xFF0000FFu);
  EXPECT_EQ(font, 0x0000FF80u);
}

TEST_F(CfCache, PayloadsDrawTheStyleIntoTheFormatAndCarryOverlays) {
  auto styled = at(0, 0);
  styled.style = style(Rgba{255, 0, 0, 128}, kBlue, true);
  styled.style->underline = storage::CfUnderline::DoubleAccounting;
  styled.style->number_format = "0.00";
  auto bar = at(1, 1);  // no cell there: no style, but its bar is drawn
  bar.data_bar = storage::CfDataBar{};
  bar.data_bar->fill_percent = 50, bar.data_bar->color = kGreen, bar.data_bar->show_value = false;
  bar.icon = storage::CfIcon{false, 3, 2};
  results = std::vector{styled, bar};
  storage::refresh_sheet_cf_cache(*engine, sheet);
  const storage::ViewportInput in = storage::build_viewport_input(*engine, sheet, {0, 0, 2, 2}, 0, false);
  const auto& a1 = in.cells[0];
  EXPECT_EQ(a1.display_text, "1.00");
  EXPECT_EQ(a1.colour_overrides, 0u);
  const model::CellFormat& f = engine->palettes.at(sheet).formats.at(a1.palette_index);
  EXPECT_EQ(f.background_color, "#80ff0000");
  EXPECT_EQ(f.font_color, "#800000ff");
  EXPECT_EQ(f.bold, true);
  EXPECT_EQ(f.underline_type, "doubleAccounting");
  const auto& b2 = in.cells[3];
  ASSERT_TRUE(b2.data_bar.has_value() && b2.icon.has_value());
  EXPECT_EQ(b2.data_bar->color, 0x00FF00FFu);
  EXPECT_FLOAT_EQ(b2.data_bar->fill_percent, 50.0f);
  EXPECT_TRUE(b2.icon->hide_value);
  EXPECT_EQ(b2.icon->icon_set, 3);
  EXPECT_FALSE(in.cells[1].data_bar.has_value());
}

}  // namespace
