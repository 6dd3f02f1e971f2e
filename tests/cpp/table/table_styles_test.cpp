// Built-in table styles: the catalogue, and what a style gives each cell.
#include <gtest/gtest.h>


#include "table/table_styles.h"

namespace {

using table::TableCellStyle;

values::RgbaColor hex(std::string_view text) { return *values::parse_hex_color(text); }

// Rows 2..6, columns 1..3 (three listed columns), header row, banded rows.
model::StoredTable table_at(std::string style = "TableStyleMedium2") {
  model::StoredTable t;
  t.style_name = std::move(style);
  t.start_row = 2;
  t.end_row = 6;
  t.start_col = 1;
  t.end_col = 3;
  t.columns.resize(3);
  return t;
}

TableCellStyle cell(values::RgbaColor fill, values::RgbaColor font, bool bold = false) {
  return {fill, font, bold ? std::optional<bool>(true) : std::nullopt};
}

TEST(BuiltInTableStyles, CatalogueHoldsEveryStyleInOrderWithOpaqueColours) {
  const auto& styles = table::built_in_styles();
  ASSERT_EQ(styles.size(), 67u);
  std::vector<std::string> expected;
  for (int i = 1; i <= 28; ++i) expected.push_back("TableStyleLight" + std::to_string(i));
  for (int i = 1; i <= 28; ++i) expected.push_back("TableStyleMedium" + std::to_string(i));
  for (int i = 1; i <= 11; ++i) expected.push_back("TableStyleDark" + std::to_string(i));
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const auto& s = styles[i];
    EXPECT_EQ(s.id, expected[i]);
    EXPECT_EQ(table::find_built_in_style(s.id), &s);
    for (auto c : {s.header_fill, s.header_font, s.band1_fill, s.band2_fill, s.body_font, s.totals_fill, s.totals_font})
      EXPECT_EQ(c.a(), 255) << s.id;
  }
  const auto* dark11 = table::find_built_in_style("TableStyleDark11");
  ASSERT_NE(dark11, nullptr);
  EXPECT_EQ(dark11->band2_fill, hex("#2E75B6"));
  EXPECT_EQ(dark11->totals_fill, hex("#2E75B6"));
  EXPECT_EQ(table::find_built_in_style("tablestylemedium2"), nullptr);
  EXPECT_EQ(table::find_built_in_style("TableStyleMedium2 "), nullptr);
}

TEST(BuiltInTableStyles, Medium2HeaderAndBandedBody) {
  const auto t = table_at();
  EXPECT_EQ(table::resolve_table_cell_style(t, 2, 1), cell(hex("#4472C4"), hex("#FFFFFF"), true));
  EXPECT_EQ(table::resolve_table_cell_style(t, 3, 2), cell(hex("#FFFFFF"), hex("#000000")));
  EXPECT_EQ(table::resolve_table_cell_style(t, 4, 2), cell(hex("#D6DCE5"), hex("#000000")));
  EXPECT_EQ(table::resolve_table_cell_style(t, 5, 3), cell(hex("#FFFFFF"), hex("#000000")));
}

TEST(BuiltInTableStyles, CellsOutsideTheAreaGetNothing) {
  const auto t = table_at();
  for (auto [r, c] : {std::pair{7u, 1u}, {1u, 1u}, {3u, 0u}, {3u, 4u}, {0xFFFFFFFFu, 0xFFFFFFFFu}})
    EXPECT_EQ(table::resolve_table_cell_style(t, r, c), std::nullopt) << r << "," << c;
}

TEST(BuiltInTableStyles, UnknownNamesResolveAsTheDefault) {
  const auto medium2 = table_at();
  for (std::string name : {"MyCustomStyle", "tablestylemedium2", "TableStyleMedium29", ""}) {
    const auto t = table_at(name);
    for (std::uint32_t r = 2; r <= 6; ++r)
      for (std::uint32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(table::resolve_table_cell_style(t, r, c), table::resolve_table_cell_style(medium2, r, c)) << name;
  }
  // A known name is taken as is.
  EXPECT_EQ(table::resolve_table_cell_style(table_at("TableStyleDark1"), 4, 2), cell(hex("#595959"), hex("#FFFFFF")));
}

TEST(BuiltInTableStyles, Banding) {
  auto no_header = table_at();
  no_header.has_header_row = false;
  EXPECT_EQ(table::resolve_table_cell_style(no_header, 2, 1)->fill, hex("#FFFFFF"));
  EXPECT_EQ(table::resolve_table_cell_style(no_header, 3, 1)->fill, hex("#D6DCE5"));

  auto both = table_at();
  both.show_column_stripes = true;  // rows win: the fill follows the row only
  for (std::uint32_t c = 1; c <= 3; ++c) {
    EXPECT_EQ(table::resolve_table_cell_style(both, 3, c)->fill, hex("#FFFFFF"));
    EXPECT_EQ(table::resolve_table_cell_style(both, 4, c)->fill, hex("#D6DCE5"));
  }

  auto columns = table_at();
  columns.show_row_stripes = false;
  columns.show_column_stripes = true;
  for (std::uint32_t r = 3; r <= 6; ++r) {
    EXPECT_EQ(table::resolve_table_cell_style(columns, r, 1)->fill, hex("#FFFFFF"));
    EXPECT_EQ(table::resolve_table_cell_style(columns, r, 2)->fill, hex("#D6DCE5"));
    EXPECT_EQ(table::resolve_table_cell_style(columns, r, 3)->fill, hex("#FFFFFF"));
  }

  auto plain = table_at();
  plain.show_row_stripes = false;
  EXPECT_EQ(table::resolve_table_cell_style(plain, 4, 2), (TableCellStyle{std::nullopt, hex("#000000"), std::nullopt}));
}

TEST(BuiltInTableStyles, FirstAndLastColumnEmphasis) {
  const auto emphasis = cell(hex("#4472C4"), hex("#FFFFFF"), true);
  auto t = table_at();
  t.has_totals_row = true;
  t.show_first_column = true;
  t.show_last_column = true;
  EXPECT_EQ(table::resolve_table_cell_style(t, 3, 1), emphasis);
  EXPECT_EQ(table::resolve_table_cell_style(t, 4, 3), emphasis);
  EXPECT_EQ(table::resolve_table_cell_style(t, 4, 2), cell(hex("#D6DCE5"), hex("#000000")));
  // Header and totals rows keep their own colours in every column.
  EXPECT_EQ(table::resolve_table_cell_style(t, 6, 1), cell(hex("#4472C4"), hex("#FFFFFF"), true));
  EXPECT_EQ(table::resolve_table_cell_style(t, 6, 3), cell(hex("#4472C4"), hex("#FFFFFF"), true));

  // One column, both emphases: header colours and bold, once.
  auto one = table_at();
  one.end_col = 1;
  one.columns.resize(1);
  one.show_first_column = true;
  one.show_last_column = true;
  EXPECT_EQ(table::resolve_table_cell_style(one, 4, 1), emphasis);

  // An area wider than its column list: the list's end is emphasised, not the area's.
  auto wide = table_at();
  wide.end_col = 5;
  wide.show_last_column = true;
  EXPECT_EQ(table::resolve_table_cell_style(wide, 4, 3), emphasis);
  EXPECT_EQ(table::resolve_table_cell_style(wide, 4, 5)->bold, std::nullopt);
  // No columns at all: the first column counts as the last.
  wide.columns.clear();
  EXPECT_EQ(table::resolve_table_cell_style(wide, 4, 1), emphasis);
}

TEST(BuiltInTableStyles, HeaderAndTotalsWithoutBody) {
  auto t = table_at("TableStyleMedium17");
  t.end_row = 3;
  t.has_totals_row = true;
  EXPECT_EQ(table::resolve_table_cell_style(t, 2, 2), cell(hex("#FFFFFF"), hex("#BF8F00"), true));
  EXPECT_EQ(table::resolve_table_cell_style(t, 3, 2), cell(hex("#FFC000"), hex("#000000"), true));
  // A one-row table with both: the header wins.
  t.end_row = 2;
  EXPECT_EQ(table::resolve_table_cell_style(t, 2, 2), cell(hex("#FFFFFF"), hex("#BF8F00"), true));
}

TEST(BuiltInTableStyles, CellFormatUsesLowerCaseHex) {
  const auto t = table_at();
  auto header = table::table_cell_format(table::styled_table(t), 2, 1);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->background_color, "#4472c4");
  EXPECT_EQ(header->font_color, "#ffffff");
  EXPECT_EQ(header->bold, true);
  auto body = table::table_cell_format(table::styled_table(t), 4, 1);
  EXPECT_EQ(body->background_color, "#d6dce5");
  EXPECT_EQ(body->bold, std::nullopt);
  EXPECT_EQ(table::table_cell_format(table::styled_table(t), 7, 1), std::nullopt);
}

}  // namespace
