// Single cells and stored cell lists as the host asks for them: the cell's
// stored entry (by position or by identity), its input text, computed value
// and display text, and the stored cells of a rectangle or a sheet. The
// document-based reads report what the workbook document holds; the others
// read the mirror. Nothing here writes.
//
//   std::string rec = storage::get_cell_data(engine, sheet, 0, 0);  // JSON or "null"
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/id.h"
#include "json/writer.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace storage {

// The most positions a reply listing one entry per position may hold.
inline constexpr std::uint64_t kMaxListedPositions = 2'000'000;

// Refuses a rectangle of more positions than the cap, naming it.
std::expected<void, values::ComputeError> check_listed_positions(std::uint64_t positions);

// {"type": ..., "value": ...}: numbers as floats (null when not finite),
// error codes (a circular reference as "#REF!"), arrays by their kind only.
void write_typed_value(json::Sink& w, const values::CellValue& value);
std::string typed_value_json(const values::CellValue& value);

// The stored entry at the position ("formula" from the registered formula
// text when there is one), else the mirror's value there; "null" when both
// hold nothing.
std::string get_cell_data(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// The stored entry of the cell named by a hex identity text; "null" when the
// text does not read or the cell is not placed.
std::string get_cell_data_by_id_hex(const StorageEngine& engine, base::SheetId sheet, std::string_view cell_id_hex);
// The input as typed: "=" and the registered formula, else the stored content.
std::string get_raw_value(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// The mirror's value as a typed value, "null" when it holds none.
std::string get_effective_value(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                std::uint32_t col);
// Entries of the sheet's "cells" map.
std::uint64_t get_cell_count(const StorageEngine& engine, base::SheetId sheet);

// Corners in either order; each axis runs from its smaller to its larger end.
struct CellRectQuery {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
};
// The identities stored in the rectangle's cell grid, row by row.
std::string get_cells_in_range(const StorageEngine& engine, base::SheetId sheet, const CellRectQuery& rect);
// One entry per position, row by row; refused past the listing cap.
std::expected<std::string, values::ComputeError> get_cells_in_range_yrs(const StorageEngine& engine,
                                                                        base::SheetId sheet,
                                                                        const CellRectQuery& rect);
// Every placed cell of the sheet, in the document map's order.
std::string get_all_cells_yrs(const StorageEngine& engine, base::SheetId sheet);

}  // namespace storage
