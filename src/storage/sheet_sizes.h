// The units of row heights and column widths, in one place: the document
// keeps heights in points and widths in characters, the layout and the host
// work in pixels. Every reader and writer of sizes converts through these.
//
//   storage::height_px_to_points(20.0);   // 15
//   storage::width_px_to_chars(72.0);     // 8.375
//   storage::width_chars_to_px(10.0);     // 85
#pragma once
#include <cstdint>

#include "base/grid_index.h"
#include "base/id.h"
#include "document/workbook_document.h"

namespace storage {

// The largest sizes a sheet accepts.
inline constexpr double kMaxRowHeightPoints = 409.0;
inline constexpr double kMaxColWidthChars = 255.0;

double height_px_to_points(double px);
// Truncated toward zero to 256ths of a character; 0 for 0 pixels or less.
double width_px_to_chars(double px);
double width_chars_to_px(double chars);

// Stored sizes in layout pixels: a row height in points, a column width in
// characters; 0 for a size of 0 or less or no number, at most 409 points and
// 255 characters (a peer may store any number: larger sizes would let the
// layout's sums overflow, a negative one would run offsets backwards).
double row_height_px(double points);
double col_width_px(double chars);

// The sheet's own defaults: "defaultRowHeight" in points and
// "defaultColWidth" in characters when numbers, else 15 and 8.43.
double default_row_height_points(const document::WorkbookStorage& storage, base::SheetId sheet);
double default_col_width_chars(const document::WorkbookStorage& storage, base::SheetId sheet);

// Sizes as stored: a row's height in points (0 when hidden, the sheet's
// default without a grid, past its rows or without a numeric entry), a
// column's width in characters (0 when hidden, else the sheet's default in
// the same cases).
double read_row_height(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                       const base::GridIndex* grid);
double read_col_width(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col,
                      const base::GridIndex* grid);
// The same, hidden or not: a hidden row keeps its size for when it shows again.
double read_stored_row_height(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                              const base::GridIndex* grid);
double read_stored_col_width(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col,
                             const base::GridIndex* grid);

}  // namespace storage
