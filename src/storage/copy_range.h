// Copying a rectangle of cells to another place, on the same sheet or
// another: everything, formulas and values, values or formats; blank source
// cells skipped or not; transposed or not. Formulas are moved as their
// references say (relative parts follow, absolute parts stay) and read the
// sheets they read. The source is read whole before anything is written.
//
//   storage::CopyRange req{sheet, sheet, {0, 0, 2, 1}, 10, 10, storage::CopyType::All, false, true};
//   auto r = storage::copy_range(engine, req);   // expected<MutationResult, ComputeError>
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/id.h"
#include "formula/shift_refs.h"
#include "model/data_tool_requests.h"
#include "storage/cell_batch.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace mirror {
class CellMirror;
}

namespace storage {

using CopyType = model::CopyType;

struct CopyRange {
  base::SheetId source_sheet;
  base::SheetId target_sheet;
  CellRect source;
  std::uint32_t target_row = 0;
  std::uint32_t target_col = 0;
  CopyType copy_type = CopyType::All;
  bool skip_blanks = false;
  bool transpose = false;
};

// Most positions one copy reads or writes.
inline constexpr std::uint64_t kMaxCopiedPositions = 2'000'000;

// One "user" transaction (one undo step), then one registration and
// recalculation; records the pending change set.
std::expected<MutationResult, values::ComputeError> copy_range(StorageEngine& engine, const CopyRange& request);

// Where each reference of the formula at (row, col) of `sheet` stands now,
// for the reference shifter; a reference whose cell is gone stands at the
// formula's own place.
std::vector<formula::RefPositionEntry> ref_position_entries(const mirror::CellMirror& m, const formula::IdentityFormula& f,
                                                            base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// The formula with its references at their shifted places, as A1 text
// without "=" for `target` (empty when it shows as "=" alone); a reference
// that fell off the sheet keeps its cell.
std::string render_shifted_formula(const mirror::CellMirror& m, const formula::IdentityFormula& f, base::SheetId target,
                                   std::span<const formula::ShiftedRefPosition> shifted);

struct CellPosition {
  std::uint32_t row = 0, col = 0;
};
// Adds the cells that took only a format to the recalculation's changed
// cells, so that they are drawn again.
void add_format_only_changes(const StorageEngine& engine, base::SheetId sheet,
                             std::span<const std::pair<base::CellId, CellPosition>> formatted,
                             scheduler::RecalcResult& recalc);

}  // namespace storage
