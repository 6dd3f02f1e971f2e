// Editing one cell: the input is classified into a value or a formula, written
// to the document (one "user" transaction, observers muted), the mirror and
// the sheet's grid index, registered with the scheduler and recalculated.
//
//   auto reply = storage::set_cell(engine, sheet, cell, 0, 1, "=A1*3");
//   if (!reply) return reply.error();               // ComputeError
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"

namespace storage {

// A cell's input split into the value to store and the formula text (without "=").
struct ClassifiedInput {
  values::CellValue value;
  std::optional<std::string> formula;
};
ClassifiedInput classify_cell_input(std::string_view input);

// The typed value of trimmed, non-formula input: numbers (signs, thousands
// separators, percent, exponents), TRUE/FALSE, dates; anything else is text.
values::CellValue parse_typed_input(std::string_view trimmed);

// Refuses positions outside the largest sheet and sheets the engine lacks.
std::expected<void, values::ComputeError> check_cell_target(const StorageEngine& engine, base::SheetId sheet,
                                                            std::uint32_t row, std::uint32_t col);

// The identity an edit of (sheet, cell, row, col) writes: refuses a position
// outside the largest sheet, an unknown sheet and an id standing elsewhere;
// grows the sheet's grid index to the position; a position that already has
// an identity keeps it.
std::expected<base::CellId, values::ComputeError> resolve_edit_target(StorageEngine& engine, base::SheetId sheet,
                                                                      base::CellId cell, std::uint32_t row,
                                                                      std::uint32_t col);

struct SetCellReply {
  std::vector<std::uint8_t> patches;
  MutationResult result;
};

std::expected<SetCellReply, values::ComputeError> set_cell(StorageEngine& engine, base::SheetId sheet,
                                                           base::CellId cell, std::uint32_t row, std::uint32_t col,
                                                           std::string_view input);

// The per-cell write without recalculation; answers the previous value.
// The caller holds the observer mute around it.
values::CellValue store_cell_input(StorageEngine& engine, base::SheetId sheet, base::CellId cell, std::uint32_t row,
                                   std::uint32_t col, const values::CellValue& value,
                                   const std::optional<std::string>& formula);

// Many writes of one sheet in one "user" transaction, then the mirror;
// answers each cell's previous value. The caller holds the observer mute.
struct CellWrite {
  base::CellId cell;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ClassifiedInput input;
  // The cell's entry leaves the document; its position keeps the identity.
  bool remove = false;
};
std::vector<values::CellValue> store_cells_input(StorageEngine& engine, base::SheetId sheet,
                                                 std::span<const CellWrite> writes);

// The text a user edits: "=" and the formula, or the value's text; empty when
// the document holds nothing at the position.
std::string read_cell_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);

// The cell bound at a position in a sheet's "cellGrid" map.
std::optional<std::string> cell_grid_lookup(const crdt::MapRef& cell_grid, std::string_view row_id_hex,
                                            std::string_view col_id_hex);

// The identity at a position in the sheet's document map, made (from
// `allocator`, recorded in "cellGrid" and "cellPos" inside `txn`) when there
// is none or the stored text does not read. Maps of the wrong kind are
// replaced by empty ones. None for id texts no identity has (too long), and
// when the allocator has run out.
std::optional<base::CellId> cell_grid_lookup_or_create(crdt::Txn& txn, crdt::MapRef& sheet_map,
                                                       std::string_view row_id_hex, std::string_view col_id_hex,
                                                       base::IdAllocator& allocator);

// The cell standing at a position: the sheet's grid index, then the mirror,
// then the document.
std::optional<base::CellId> resolve_cell_id_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col);

}  // namespace storage
