// Auto-fill of a target rectangle from a source rectangle on one sheet, the
// way a fill handle drags: the fill engine decides the writes, this applies
// them in one "user" transaction (one undo step) and reports the pattern, the
// count, the warnings and the changed places in the result's data.
//
//   storage::AutoFill req{sheet, "down", "series", {0, 0, 1, 0}, {2, 0, 9, 0}};
//   auto r = storage::auto_fill(engine, req);   // data: {"patternType": "linear", ...}
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "base/id.h"
#include "storage/cell_batch.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

struct AutoFill {
  base::SheetId sheet;
  std::string direction;  // "up", "right", "left" in any case; else down
  std::string mode;       // the mode words in any case; else automatic
  CellRect source;
  CellRect target;
  std::optional<double> step_value;  // none: 1
  bool include_formulas = true;
  bool include_values = true;
  bool include_formats = true;
};

// Most target positions one fill may name.
inline constexpr std::uint64_t kMaxFillPositions = 2'000'000;

std::expected<MutationResult, values::ComputeError> auto_fill(StorageEngine& engine, const AutoFill& request);

}  // namespace storage
