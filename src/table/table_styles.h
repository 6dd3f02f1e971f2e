// The built-in table styles, each reduced to seven colours, and what a
// table's style gives one of its cells where the cell has no format of its own.
//
//   auto style = table::resolve_table_cell_style(stored_table, row, col);
//   auto format = table::table_cell_format(stored_table, row, col);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// None when the cell lies outside the table's area. A style name not in the
// catalogue resolves as the default style.
std::optional<TableCellStyle> resolve_table_cell_style(const model::StoredTable& table, std::uint32_t row,
                                                       std::uint32_t col);

// The same answer as a cell format: colours as "#rrggbb" in lower case.
std::optional<model::CellFormat> table_cell_format(const model::StoredTable& table, std::uint32_t row,
                                                   std::uint32_t col);

// "#rrggbb", lower case, alpha dropped.
std::string rgb_hex_text(values::RgbaColor color);

}  // namespace table
