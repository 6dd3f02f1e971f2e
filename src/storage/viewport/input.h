// Everything the payload encoder needs about a rectangle of a sheet, gathered
// in one record: a cell entry per position (texts, number, kind and
// decoration flags, palette index, conditional-format overlay), the palette
// entries the host lacks, the merged areas, row and column sizes, and the
// pixel offsets.
//
//   auto in = storage::build_viewport_input(engine, sheet, {0, 0, 50, 20}, 0, false);
//   auto bytes = storage::encode_viewport(in, storage::ViewportMode::Full, 0);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/cell_format.h"
#include "storage/storage_engine.h"
#include "storage/viewport/decorations.h"
#include "values/cell_value.h"

namespace storage {

// Rows [start_row, end_row) and columns [start_col, end_col); an axis whose
// end is not after its start is empty.
struct ViewportRect {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  std::uint32_t rows() const { return end_row > start_row ? end_row - start_row : 0; }
  std::uint32_t cols() const { return end_col > start_col ? end_col - start_col : 0; }
  friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

// Colours are 0xRRGGBBAA.
struct ViewportDataBar {
  float fill_percent = 0;
  std::uint32_t color = 0;
  float axis_position = 0;
  std::uint32_t negative_color = 0;
  bool negative = false, gradient = false, show_value = false, show_axis = false;
};
struct ViewportIcon {
  bool hide_value = false;
  std::uint8_t icon_set = 0;
  std::uint8_t icon_index = 0;
};

struct ViewportInputCell {
  std::optional<std::string> display_text;
  std::optional<std::string_view> error_text;  // static code texts
  std::optional<ViewportDataBar> data_bar;
  std::optional<ViewportIcon> icon;
  double number = 0;
  std::uint32_t row = 0, col = 0;
  // Conditional fill and font colours; 0 in a payload, whose formats already
  // carry the conditional style.
  std::uint64_t colour_overrides = 0;
  std::uint16_t palette_index = 0;
  std::uint16_t flags = 0;
};

// All four bounds inclusive.
struct ViewportMerge {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
};

struct ViewportAxisEntry {
  std::uint32_t index = 0;
  float size = 0;
  bool hidden = false;
};

struct ViewportInput {
  std::vector<ViewportInputCell> cells;  // row by row
  std::vector<model::CellFormat> palette_additions;
  std::vector<ViewportMerge> merges;
  std::vector<ViewportAxisEntry> rows;
  std::vector<ViewportAxisEntry> cols;
  std::vector<double> row_offsets;
  std::vector<double> col_offsets;
  std::uint32_t row_count = 0, col_count = 0;
  std::uint32_t start_row = 0, start_col = 0;
};

// The quiet NaN every non-number cell carries.
double viewport_nan();
// A value's kind on the wire (an array counts as a number) and its number:
// booleans 0.0 or 1.0, NaN for every non-number.
WireValueType wire_value_type(const values::CellValue& v);
double wire_number(const values::CellValue& v);

// Creates the sheet's palette when it has none and adds the rectangle's new
// formats to it; the additions are the palette from `palette_base` on.
// Callers bound the rectangle (the cells are reserved up front).
ViewportInput build_viewport_input(StorageEngine& engine, base::SheetId sheet, const ViewportRect& rect,
                                   std::uint16_t palette_base, bool show_formulas);

}  // namespace storage
