#include "table/table_styles.h"

#include <array>
#include <map>

#include <fmt/format.h>

#include "base/fault.h"

namespace table {

namespace {

// id, header fill, header font, band 1 fill, band 2 fill, body font, totals fill, totals font.
using StyleRow = std::array<std::string_view, 8>;

constexpr StyleRow kCatalogue[] = {
    {"TableStyleLight1", "#000000", "#FFFFFF", "#FFFFFF", "#F2F2F2", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight2", "#4472C4", "#FFFFFF", "#FFFFFF", "#D6DCE5", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight3", "#ED7D31", "#FFFFFF", "#FFFFFF", "#FCE4D6", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight4", "#A5A5A5", "#FFFFFF", "#FFFFFF", "#EDEDED", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight5", "#FFC000", "#000000", "#FFFFFF", "#FFF2CC", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight6", "#5B9BD5", "#FFFFFF", "#FFFFFF", "#DDEBF7", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight7", "#70AD47", "#FFFFFF", "#FFFFFF", "#E2EFDA", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleLight8", "#FFFFFF", "#4472C4", "#FFFFFF", "#D6DCE5", "#000000", "#FFFFFF", "#4472C4"},
    {"TableStyleLight9", "#FFFFFF", "#ED7D31", "#FFFFFF", "#FCE4D6", "#000000", "#FFFFFF", "#ED7D31"},
    {"TableStyleLight10", "#FFFFFF", "#A5A5A5", "#FFFFFF", "#EDEDED", "#000000", "#FFFFFF", "#A5A5A5"},
    {"TableStyleLight11", "#FFFFFF", "#FFC000", "#FFFFFF", "#FFF2CC", "#000000", "#FFFFFF", "#FFC000"},
    {"TableStyleLight12", "#FFFFFF", "#5B9BD5", "#FFFFFF", "#DDEBF7", "#000000", "#FFFFFF", "#5B9BD5"},
    {"TableStyleLight13", "#FFFFFF", "#70AD47", "#FFFFFF", "#E2EFDA", "#000000", "#FFFFFF", "#70AD47"},
    {"TableStyleLight14", "#4472C4", "#FFFFFF", "#D6DCE5", "#B4C6E7", "#000000", "#4472C4", "#FFFFFF"},
    {"TableStyleLight15", "#ED7D31", "#FFFFFF", "#FCE4D6", "#F8CBAD", "#000000", "#ED7D31", "#FFFFFF"},
    {"TableStyleLight16", "#A5A5A5", "#FFFFFF", "#EDEDED", "#DBDBDB", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleLight17", "#FFC000", "#000000", "#FFF2CC", "#FFE699", "#000000", "#FFC000", "#000000"},
    {"TableStyleLight18", "#5B9BD5", "#FFFFFF", "#DDEBF7", "#BDD7EE", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleLight19", "#70AD47", "#FFFFFF", "#E2EFDA", "#C6E0B4", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleLight20", "#9E480E", "#FFFFFF", "#FFFFFF", "#F4B183", "#000000", "#9E480E", "#FFFFFF"},
    {"TableStyleLight21", "#7030A0", "#FFFFFF", "#FFFFFF", "#E2D1F2", "#000000", "#7030A0", "#FFFFFF"},
    {"TableStyleLight22", "#4472C4", "#FFFFFF", "#FFFFFF", "#D6E4F0", "#000000", "#4472C4", "#FFFFFF"},
    {"TableStyleLight23", "#ED7D31", "#FFFFFF", "#FFFFFF", "#F8CBAD", "#000000", "#ED7D31", "#FFFFFF"},
    {"TableStyleLight24", "#A5A5A5", "#FFFFFF", "#FFFFFF", "#D9D9D9", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleLight25", "#FFC000", "#FFFFFF", "#FFFFFF", "#FFE699", "#000000", "#FFC000", "#FFFFFF"},
    {"TableStyleLight26", "#5B9BD5", "#FFFFFF", "#FFFFFF", "#BDD7EE", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleLight27", "#70AD47", "#FFFFFF", "#FFFFFF", "#C6EFCE", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleLight28", "#264478", "#FFFFFF", "#FFFFFF", "#B4C6E7", "#000000", "#264478", "#FFFFFF"},
    {"TableStyleMedium1", "#FFFFFF", "#000000", "#FFFFFF", "#F2F2F2", "#000000", "#FFFFFF", "#000000"},
    {"TableStyleMedium2", "#4472C4", "#FFFFFF", "#FFFFFF", "#D6DCE5", "#000000", "#4472C4", "#FFFFFF"},
    {"TableStyleMedium3", "#ED7D31", "#FFFFFF", "#FFFFFF", "#FCE4D6", "#000000", "#ED7D31", "#FFFFFF"},
    {"TableStyleMedium4", "#A5A5A5", "#FFFFFF", "#FFFFFF", "#EDEDED", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleMedium5", "#FFC000", "#000000", "#FFFFFF", "#FFF2CC", "#000000", "#FFC000", "#000000"},
    {"TableStyleMedium6", "#5B9BD5", "#FFFFFF", "#FFFFFF", "#DDEBF7", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleMedium7", "#70AD47", "#FFFFFF", "#FFFFFF", "#E2EFDA", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleMedium8", "#4472C4", "#FFFFFF", "#D6DCE5", "#B4C6E7", "#000000", "#4472C4", "#FFFFFF"},
    {"TableStyleMedium9", "#ED7D31", "#FFFFFF", "#FCE4D6", "#F8CBAD", "#000000", "#ED7D31", "#FFFFFF"},
    {"TableStyleMedium10", "#A5A5A5", "#FFFFFF", "#EDEDED", "#DBDBDB", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleMedium11", "#FFC000", "#000000", "#FFF2CC", "#FFE699", "#000000", "#FFC000", "#000000"},
    {"TableStyleMedium12", "#5B9BD5", "#FFFFFF", "#DDEBF7", "#BDD7EE", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleMedium13", "#70AD47", "#FFFFFF", "#E2EFDA", "#C6E0B4", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleMedium14", "#FFFFFF", "#4472C4", "#FFFFFF", "#D6DCE5", "#000000", "#4472C4", "#FFFFFF"},
    {"TableStyleMedium15", "#FFFFFF", "#ED7D31", "#FFFFFF", "#FCE4D6", "#000000", "#ED7D31", "#FFFFFF"},
    {"TableStyleMedium16", "#FFFFFF", "#A5A5A5", "#FFFFFF", "#EDEDED", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleMedium17", "#FFFFFF", "#BF8F00", "#FFFFFF", "#FFF2CC", "#000000", "#FFC000", "#000000"},
    {"TableStyleMedium18", "#FFFFFF", "#5B9BD5", "#FFFFFF", "#DDEBF7", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleMedium19", "#FFFFFF", "#70AD47", "#FFFFFF", "#E2EFDA", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleMedium20", "#FFFFFF", "#000000", "#FFFFFF", "#D9D9D9", "#000000", "#000000", "#FFFFFF"},
    {"TableStyleMedium21", "#4472C4", "#FFFFFF", "#FFFFFF", "#B4C6E7", "#000000", "#4472C4", "#FFFFFF"},
    {"TableStyleMedium22", "#ED7D31", "#FFFFFF", "#FFFFFF", "#F8CBAD", "#000000", "#ED7D31", "#FFFFFF"},
    {"TableStyleMedium23", "#A5A5A5", "#FFFFFF", "#FFFFFF", "#DBDBDB", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleMedium24", "#FFC000", "#000000", "#FFFFFF", "#FFE699", "#000000", "#FFC000", "#000000"},
    {"TableStyleMedium25", "#5B9BD5", "#FFFFFF", "#FFFFFF", "#BDD7EE", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleMedium26", "#70AD47", "#FFFFFF", "#FFFFFF", "#C6E0B4", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleMedium27", "#9E480E", "#FFFFFF", "#FFFFFF", "#F4B183", "#000000", "#9E480E", "#FFFFFF"},
    {"TableStyleMedium28", "#7030A0", "#FFFFFF", "#FFFFFF", "#CDA3DE", "#000000", "#7030A0", "#FFFFFF"},
    {"TableStyleDark1", "#000000", "#FFFFFF", "#737373", "#595959", "#FFFFFF", "#000000", "#FFFFFF"},
    {"TableStyleDark2", "#4472C4", "#FFFFFF", "#8FAADC", "#6F92D2", "#FFFFFF", "#4472C4", "#FFFFFF"},
    {"TableStyleDark3", "#ED7D31", "#FFFFFF", "#F4B183", "#E9956A", "#FFFFFF", "#ED7D31", "#FFFFFF"},
    {"TableStyleDark4", "#A5A5A5", "#FFFFFF", "#C9C9C9", "#B7B7B7", "#000000", "#A5A5A5", "#FFFFFF"},
    {"TableStyleDark5", "#FFC000", "#000000", "#FFD966", "#FFC93D", "#000000", "#FFC000", "#000000"},
    {"TableStyleDark6", "#5B9BD5", "#FFFFFF", "#9DC3E6", "#7DAFE0", "#000000", "#5B9BD5", "#FFFFFF"},
    {"TableStyleDark7", "#70AD47", "#FFFFFF", "#A9D18E", "#8CC265", "#000000", "#70AD47", "#FFFFFF"},
    {"TableStyleDark8", "#4472C4", "#FFFFFF", "#4472C4", "#2F5496", "#FFFFFF", "#2F5496", "#FFFFFF"},
    {"TableStyleDark9", "#ED7D31", "#FFFFFF", "#ED7D31", "#C65911", "#FFFFFF", "#C65911", "#FFFFFF"},
    {"TableStyleDark10", "#A5A5A5", "#FFFFFF", "#A5A5A5", "#7F7F7F", "#FFFFFF", "#7F7F7F", "#FFFFFF"},
    {"TableStyleDark11", "#5B9BD5", "#FFFFFF", "#5B9BD5", "#2E75B6", "#FFFFFF", "#2E75B6", "#FFFFFF"},
};

struct Catalogue {
  std::vector<BuiltInTableStyle> styles;
  std::map<std::string, std::size_t, std::less<>> by_id;
  const BuiltInTableStyle* fallback = nullptr;
};

values::RgbaColor catalogue_color(std::string_view text) {
  auto color = values::parse_hex_color(text);
  if (!color)
    base::fault(fmt::format("built-in table style colour {}: {}",
                            text, color.error().kind == values::HexColorError::Kind::InvalidLength ? "InvalidLength"
                                                                                                  : "InvalidHexChar"));
  return *color;
}

Catalogue build_catalogue() {
  Catalogue c;
  c.styles.reserve(std::size(kCatalogue));
  for (const StyleRow& row : kCatalogue) {
    c.styles.push_back({std::string(row[0]), catalogue_color(row[1]), catalogue_color(row[2]), catalogue_color(row[3]),
                        catalogue_color(row[4]), catalogue_color(row[5]), catalogue_color(row[6]),
                        catalogue_color(row[7])});
  }
  for (std::size_t i = 0; i < c.styles.size(); ++i) c.by_id.emplace(c.styles[i].id, i);
  auto it = c.by_id.find(DEFAULT_STYLE_ID);
  if (it == c.by_id.end()) base::fault("DEFAULT_STYLE_ID must exist in BUILT_IN_STYLES");
  c.fallback = &c.styles[it->second];
  return c;
}

// Built on first use (a static's initialisation is guarded), read unlocked after.
const Catalogue& catalogue() {
  static const Catalogue c = build_catalogue();
  return c;
}

}  // namespace

const BuiltInTableStyle* find_built_in_style(std::string_view id) {
  const Catalogue& c = catalogue();
  auto it = c.by_id.find(id);
  return it == c.by_id.end() ? nullptr : &c.styles[it->second];
}

const std::vector<BuiltInTableStyle>& built_in_styles() { return catalogue().styles; }

StyledTable styled_table(const model::StoredTable& t) {
  return {t.start_row,        t.start_col,          t.end_row,           t.end_col,
          t.columns.size(),   t.style_name,         t.has_header_row,    t.has_totals_row,
          t.show_row_stripes, t.show_column_stripes, t.show_first_column, t.show_last_column};
}

StyledTable styled_table(const mirror::TableRecord& t) {
  return {t.range.first_row, t.range.first_col,   t.range.last_row,         t.range.last_col,
          t.columns.size(),  t.style,             t.has_header_row,         t.has_totals_row,
          t.banded_rows,     t.banded_columns,    t.emphasize_first_column, t.emphasize_last_column};
}

std::optional<TableCellStyle> resolve_table_cell_style(const StyledTable& t, std::uint32_t row, std::uint32_t col) {
  if (row < t.start_row || row > t.end_row || col < t.start_col || col > t.end_col) return std::nullopt;
  const BuiltInTableStyle* style = find_built_in_style(t.style_name);
  if (!style) style = catalogue().fallback;

  if (t.has_header_row && row == t.start_row) return TableCellStyle{style->header_fill, style->header_font, true};
  if (t.has_totals_row && row == t.end_row) return TableCellStyle{style->totals_fill, style->totals_font, true};

  TableCellStyle out{std::nullopt, style->body_font, std::nullopt};
  const std::uint32_t first_body_row = t.has_header_row ? t.start_row + 1 : t.start_row;
  if (t.show_row_stripes) out.fill = (row - first_body_row) % 2 == 0 ? style->band1_fill : style->band2_fill;
  else if (t.show_column_stripes) out.fill = (col - t.start_col) % 2 == 0 ? style->band1_fill : style->band2_fill;

  const TableCellStyle emphasis{style->header_fill, style->header_font, true};
  // The last entry of the column list, which may differ from the area's last column.
  const std::size_t last_offset = t.column_count == 0 ? 0 : t.column_count - 1;
  if (t.show_last_column && col - t.start_col == last_offset) out = emphasis;
  if (t.show_first_column && col == t.start_col) out = emphasis;
  return out;
}

std::string rgb_hex_text(values::RgbaColor color) {
  return fmt::format("#{:02x}{:02x}{:02x}", color.r(), color.g(), color.b());
}

std::optional<model::CellFormat> table_cell_format(const StyledTable& table, std::uint32_t row, std::uint32_t col) {
  auto style = resolve_table_cell_style(table, row, col);
  if (!style) return std::nullopt;
  model::CellFormat f;
  if (style->fill) f.background_color = rgb_hex_text(*style->fill);
  if (style->font_color) f.font_color = rgb_hex_text(*style->font_color);
  f.bold = style->bold;
  return f;
}

}  // namespace table
