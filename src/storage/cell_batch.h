// Many cells of one sheet written from typed text in one call: one "user"
// transaction, one registration pass and one incremental recalculation.
//
//   auto reply = storage::set_cells_parsed(engine, sheet, R"([[0,0,"1"],[1,0,"=A1*2"]])");
#pragma once
#include <expected>
#include <span>
#include <string_view>

#include "base/id.h"
#include "storage/cell_editing.h"
#include "storage/storage_engine.h"
#include "scheduler/recalc.h"
#include "values/compute_error.h"

namespace storage {

// One input at a position; the cell there keeps its id, or gets a fresh one.
struct PositionedInput {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ClassifiedInput input;
};
// The shared path of the position-addressed writes.
std::expected<SetCellReply, values::ComputeError> write_cell_inputs(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const PositionedInput> inputs);

std::expected<SetCellReply, values::ComputeError> set_cell_value_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                        std::uint32_t row, std::uint32_t col,
                                                                        std::string_view text);
std::expected<SetCellReply, values::ComputeError> set_cell_value_as_text(StorageEngine& engine, base::SheetId sheet,
                                                                         std::uint32_t row, std::uint32_t col,
                                                                         std::string_view text);

// Ready values (each with an optional formula) at positions: [[row, col, value, formula|null], ...].
std::expected<SetCellReply, values::ComputeError> import_values(StorageEngine& engine, base::SheetId sheet,
                                                                std::string_view updates_json);

std::expected<SetCellReply, values::ComputeError> set_cells_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                   std::string_view updates_json);

}  // namespace storage

namespace storage {

// Takes cells out of the compute side (values, formulas, registrations and the
// spills they own or stand in) and recalculates what read them.
scheduler::RecalcOutcome clear_cells_and_recalc(StorageEngine& engine, std::span<const base::CellId> cells);

// Clears cells named by id: their document entries hold no value afterwards,
// their ids stay. `cell_ids_json` is a JSON array of id texts.
std::expected<SetCellReply, values::ComputeError> batch_clear_cells(StorageEngine& engine,
                                                                    std::string_view cell_ids_json);

}  // namespace storage
