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

#include "base/id.h"
#include "storage/cell_batch.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

enum class CopyType : std::uint8_t { All, Formulas, Values, Formats };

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

}  // namespace storage
