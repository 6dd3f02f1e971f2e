// The table layer of a cell's format: what the style of the sheet's table
// whose area holds the cell gives it, read from the evaluator's tables.
//
//   const document::TableFormatAt at = storage::table_format_at(engine);
//   auto layer = at(sheet, row, col);
#pragma once
#include "document/format_layers.h"
#include "storage/storage_engine.h"

namespace storage {

// The format the style of the sheet's first table that holds the cell gives
// it; none where no table does. Reads the engine's table records only.
std::optional<model::CellFormat> resolve_table_format_at_cell(const StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t row, std::uint32_t col);
// The same as a layer callback; the engine is read at each call.
document::TableFormatAt table_format_at(const StorageEngine& engine);

}  // namespace storage
