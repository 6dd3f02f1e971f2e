#include "storage/sheet_sizes.h"

#include <algorithm>
#include <cmath>

#include "document/keys.h"
#include "document/reads.h"
#include "storage/sheet_meta.h"

namespace storage {

double height_px_to_points(double px) { return px * 72.0 / 96.0; }

double width_px_to_chars(double px) {
  if (!(px > 0)) return 0;
  const double v = px >= 13 ? (px - 5) / 8 : px / 13;
  return std::trunc(v * 256) / 256;
}

double width_chars_to_px(double chars) { return std::trunc(((chars * 256 + 16) / 256) * 8) + 5; }

double row_height_px(double points) {
  if (!(points > 0)) return 0;
  return std::min(points, kMaxRowHeightPoints) * 96.0 / 72.0;
}

double col_width_px(double chars) {
  if (!(chars > 0)) return 0;
  return width_chars_to_px(std::min(chars, kMaxColWidthChars));
}

namespace {

// The number under the identity of entry `index`; `fallback` without one.
template <class Ids>
double read_stored_size(const document::WorkbookStorage& storage, base::SheetId sheet, std::string_view map_key,
                        const Ids* ids, std::uint32_t index, double fallback) {
  if (ids == nullptr || index >= ids->size()) return fallback;
  auto sizes = document::get_sheet_submap_by_id(storage.sheets, sheet, map_key);
  if (!sizes) return fallback;
  return number_at(*sizes, base::id_hex((*ids)[index])).value_or(fallback);
}

}  // namespace

double default_row_height_points(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return (meta ? number_at(*meta, document::key::kDefaultRowHeight) : std::nullopt).value_or(15.0);
}

double default_col_width_chars(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return (meta ? number_at(*meta, document::key::kDefaultColWidth) : std::nullopt).value_or(8.43);
}

// A row or column without its own size has the sheet's default, as the layout draws it.
double read_stored_row_height(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                              const base::GridIndex* grid) {
  return read_stored_size(storage, sheet, document::key::kRowHeights, grid ? &grid->row_ids() : nullptr, row,
                          default_row_height_points(storage, sheet));
}

double read_stored_col_width(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col,
                             const base::GridIndex* grid) {
  return read_stored_size(storage, sheet, document::key::kColWidths, grid ? &grid->col_ids() : nullptr, col,
                          default_col_width_chars(storage, sheet));
}

double read_row_height(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                       const base::GridIndex* grid) {
  return is_row_hidden(storage, sheet, row) ? 0.0 : read_stored_row_height(storage, sheet, row, grid);
}

double read_col_width(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col,
                      const base::GridIndex* grid) {
  return is_col_hidden(storage, sheet, col) ? 0.0 : read_stored_col_width(storage, sheet, col, grid);
}

}  // namespace storage
