// The built-in table styles, each reduced to seven colours, and what a
// table's style gives one of its cells where the cell has no format of its own.
//
//   auto style = table::resolve_table_cell_style(stored_table, row, col);
//   auto format = table::table_cell_format(table::styled_table(record), row, col);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirror/table_records.h"
#include "model/cell_format.h"
#include "model/table_column_records.h"
#include "values/colors.h"

namespace table {

struct BuiltInTableStyle {
  std::string id;
  values::RgbaColor header_fill, header_font;
  values::RgbaColor band1_fill, band2_fill;
  values::RgbaColor body_font;
  values::RgbaColor totals_fill, totals_font;
};

inline constexpr std::string_view DEFAULT_STYLE_ID = "TableStyleMedium2";

struct TableCellStyle {
  std::optional<values::RgbaColor> fill;
  std::optional<values::RgbaColor> font_color;
  std::optional<bool> bold;  // true, or unset: the cell's own weight applies
  friend bool operator==(const TableCellStyle&, const TableCellStyle&) = default;
};

// The style of that exact id (case and spaces count), or null.
const BuiltInTableStyle* find_built_in_style(std::string_view id);
// Every built-in style, in catalogue order.
const std::vector<BuiltInTableStyle>& built_in_styles();

// What of a table its style reads: the area, the flags, the style name and
// the number of listed columns.
struct StyledTable {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  std::size_t column_count = 0;
  std::string_view style_name;
  bool has_header_row = true, has_totals_row = false;
  bool show_row_stripes = true, show_column_stripes = false;
  bool show_first_column = false, show_last_column = false;
};
StyledTable styled_table(const model::StoredTable& table);
StyledTable styled_table(const mirror::TableRecord& table);

// None when the cell lies outside the table's area. A style name not in the
// catalogue resolves as the default style.
std::optional<TableCellStyle> resolve_table_cell_style(const StyledTable& table, std::uint32_t row, std::uint32_t col);
inline std::optional<TableCellStyle> resolve_table_cell_style(const model::StoredTable& table, std::uint32_t row,
                                                              std::uint32_t col) {
  return resolve_table_cell_style(styled_table(table), row, col);
}

// The same answer as a cell format: colours as "#rrggbb" in lower case.
std::optional<model::CellFormat> table_cell_format(const StyledTable& table, std::uint32_t row, std::uint32_t col);

// "#rrggbb", lower case, alpha dropped.
std::string rgb_hex_text(values::RgbaColor color);

}  // namespace table
