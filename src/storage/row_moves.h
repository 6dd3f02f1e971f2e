// Rows of a rectangle moved as cells: each cell keeps its identity (its
// entry, its format, every formula that reads it) and only its place
// changes, in the document, the sheet's grid index and the mirror. Shared by
// sorting and duplicate removal.
//
//   std::vector<storage::RowMove> moves{{4, 1}, {1, 4}};
//   auto recalc = storage::move_rows_as_cells(engine, sheet, 0, 3, moves, {});
#pragma once
#include <cstdint>
#include <span>

#include "base/id.h"
#include "scheduler/recalc.h"
#include "storage/cell_batch.h"
#include "storage/storage_engine.h"

namespace storage {

struct RowMove {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// A place of a cell, and a cell with the place it leaves and the one it takes.
using CellPlace = SheetPosition;
struct CellMove {
  base::CellId cell;
  CellPlace from;
  CellPlace to;
};

// Moves the cells of columns first_col..last_col (inclusive, within the
// sheet's orders) of each move's source row to its destination row, and
// takes the cells of `removed_rows` out of the workbook (entry, place and
// format), all in one "user" transaction. No destination may hold a cell
// that stays. Formulas anywhere that name a moved cell keep reading it; their
// stored text is shown again where their cells now stand. The recalculation
// reports every position that changed.
scheduler::RecalcOutcome move_rows_as_cells(StorageEngine& engine, base::SheetId sheet, std::uint32_t first_col,
                                            std::uint32_t last_col, std::span<const RowMove> moves,
                                            std::span<const std::uint32_t> removed_rows);

// The general form: cells move to any place of any sheet (the target
// sheet's orders grow to reach it, inside the largest sheet) and the cells of
// `removed` (their `from`) leave the workbook, all in one "user" transaction.
// A cell moved to another sheet takes its entry and its format along. Every
// `from` lies within its sheet's orders; no destination may hold a cell that
// stays. Formulas anywhere that name a moved cell, and the moved formulas
// themselves, keep reading the cells they read. Without `undoable` the
// transaction has no origin and no undo step records it.
scheduler::RecalcOutcome move_cells(StorageEngine& engine, std::span<const CellMove> moves,
                                    std::span<const CellMove> removed, bool undoable);

}  // namespace storage
