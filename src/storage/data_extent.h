// Where a sheet's data lies, for a host's navigation and selection code: the
// used bounds, the last row of a column and last column of a row (data and
// formatting), the landing cell of a jump to the data's edge, and a
// full-column or full-row selection narrowed to the data. Reads only; every
// answer costs what the sheet holds, never what a rectangle spans.
//
//   auto b = storage::sheet_data_bounds(engine, sheet);   // none for an empty sheet
//   auto j = storage::find_data_edge(engine, sheet, 0, 0, "down");  // {"row":..,"col":..}
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "storage/range_walk.h"
#include "storage/storage_engine.h"

namespace storage {

// What the used bounds count besides mirrored cells with a value or a
// formula and spilled areas: stored properties holding a cell format, or
// any stored properties record.
enum class PropertiesCount : std::uint8_t { WithFormat, AnyRecord };

// None when the sheet is not mirrored or holds nothing counted. Rows and
// columns are bounded independently.
std::optional<WalkRect> used_bounds(const StorageEngine& engine, base::SheetId sheet, PropertiesCount properties);
inline std::optional<WalkRect> sheet_data_bounds(const StorageEngine& engine, base::SheetId sheet) {
  return used_bounds(engine, sheet, PropertiesCount::WithFormat);
}

// {"minRow","minCol","maxRow","maxCol"} or null.
std::string data_bounds_json(const StorageEngine& engine, base::SheetId sheet);
// {"lastDataRow": n|null, "lastFormatRow": n|null}
std::string find_last_row(const StorageEngine& engine, base::SheetId sheet, std::uint32_t col);
// {"lastDataCol": n|null, "lastFormatCol": n|null}
std::string find_last_column(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row);

// {"row","col"}: where a jump "up", "down", "left" or "right" from the cell
// lands; the start for any other direction or an unknown sheet.
std::string find_data_edge(StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                           std::string_view direction);

// Rows scanned from the top for a full-column selection, columns from the
// left for a full-row one.
inline constexpr std::uint32_t kFullColumnScanRows = 10000;
inline constexpr std::uint32_t kFullRowScanCols = 1000;
struct SelectionBounds {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  bool is_full_column = false, is_full_row = false;
};
// {"startRow","startCol","endRow","endCol"} or null.
std::string data_bounds_for_range(const StorageEngine& engine, base::SheetId sheet, const SelectionBounds& selection);

}  // namespace storage
