// Readers of a sheet's "meta" map, the workbook's tab order and the hidden
// rows and columns, and the per-sheet layout built from them. None writes.
//
//   auto meta = storage::read_sheet_meta(engine.storage, sheet);   // none without "meta"
//   auto order = storage::read_sheet_order(engine.storage);         // ComputeError without "sheetOrder"
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "document/workbook_document.h"
#include "model/sheet_settings_records.h"
#include "storage/layout_index.h"
#include "storage/sheet_sizes.h"
#include "values/compute_error.h"

namespace storage {

using model::SheetMeta;

std::optional<crdt::MapRef> get_sheet_meta_map(const crdt::MapRef& sheets, base::SheetId sheet);
std::optional<SheetMeta> read_sheet_meta(const document::WorkbookStorage& storage, base::SheetId sheet);
std::pair<std::uint32_t, std::uint32_t> read_frozen_panes(const document::WorkbookStorage& storage, base::SheetId sheet);
bool read_sheet_is_protected(const document::WorkbookStorage& storage, base::SheetId sheet);

// A number stored for an unsigned 32-bit field: truncated, clamped, NaN as 0.
std::uint32_t clamp_stored_u32(double v);
// A map entry of that kind; none for a missing entry or one of another kind.
std::optional<double> number_at(const crdt::MapRef& map, std::string_view k);
std::optional<bool> bool_at(const crdt::MapRef& map, std::string_view k);
std::optional<std::string> string_at(const crdt::MapRef& map, std::string_view k);
// The map under `k`; one of another kind, or none, is replaced by an empty map.
crdt::MapRef submap_for_write(crdt::Txn& txn, const crdt::MapRef& parent, std::string_view k);
// "+"-optional hexadecimal of any length whose value fits 128 bits.
std::optional<base::Id128> parse_hex_id128(std::string_view text);
// "+"-optional decimal digits whose value fits 32 bits (hidden-row and
// hidden-column keys).
std::optional<std::uint32_t> parse_index_key(std::string_view text);

// Elements that are no readable id are skipped.
std::expected<std::vector<base::SheetId>, values::ComputeError> read_sheet_order(const document::WorkbookStorage& storage);
// The first element of "sheetOrder" when it is a readable id; later ones are
// not tried. None for an empty or missing list.
std::optional<base::SheetId> read_first_sheet_id(const document::WorkbookStorage& storage);
// "name" when the sheet has "meta" and the entry is text.
std::optional<std::string> read_sheet_name(const document::WorkbookStorage& storage, base::SheetId sheet);
// None without "meta"; else whether "hidden" holds true.
std::optional<bool> read_sheet_hidden(const document::WorkbookStorage& storage, base::SheetId sheet);

bool is_row_hidden(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row);
bool is_col_hidden(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col);
// The keys of "hiddenRows" / "hiddenCols" holding true, ascending.
std::vector<std::uint32_t> read_hidden_indexes(const document::WorkbookStorage& storage, base::SheetId sheet,
                                               bool rows);

// Default sizes in pixels from the meta map (20 and 72 for a map without
// the keys); the column width 0 for a stored width of 0 or less.
double default_row_height_px(const std::optional<SheetMeta>& meta);
double default_col_width_px(const std::optional<SheetMeta>& meta);

struct SheetLayout {
  LayoutIndex rows;
  LayoutIndex cols;
};
// Both axes in pixels: defaults from "meta", stored heights and widths (keyed
// by row and column id, looked up through the grid), then the hidden indexes.
SheetLayout build_layout_index(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t rows,
                               std::uint32_t cols, const base::GridIndex* grid);

}  // namespace storage
