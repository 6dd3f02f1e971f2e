// What one position shows: its effective format (column, row and the cell's
// own layers, theme colours resolved) and its display text, as the cell
// queries and the range walks read them. Reads only.
//
//   std::string text = storage::cell_display_text_at(engine, sheet, 0, 2);
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/id.h"
#include "document/format_layers.h"
#include "mirror/cell_mirror.h"
#include "storage/mirror_formula_cells.h"
#include "model/cell_format.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"

namespace storage {

// The value of a cell read by identity: the mirror's value at its place,
// else its record's; an array by its top-left element; Null when the mirror
// knows neither.
values::CellValue cell_value_by_id(const StorageEngine& engine, base::SheetId sheet, base::CellId cell);

// The text of a value under a number-format code (none: "General") in the
// engine's locale.
std::string format_display_text(const StorageEngine& engine, const values::CellValue& value,
                                 const std::optional<std::string>& number_format);

// The display text of the mirror's value at the position under the cell's
// effective format; a missing or "General" number format is inherited from
// the cell its formula first refers to. Empty when the mirror holds nothing.
std::string cell_display_text_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                 std::uint32_t col);

}  // namespace storage
