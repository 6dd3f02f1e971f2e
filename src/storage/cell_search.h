// Searches over a sheet's cells: regular expressions over display texts (and
// formulas on request), one sheet or every sheet; literal finds in a
// rectangle over the stored values' plain texts; finds by value and by
// formula pattern. Patterns come from the host and run under the limits of
// base::Regex: one that hits a limit is reported (or counts as no match)
// and never hangs the worker. Reads only; costs follow the cells the sheet
// holds, never a rectangle's area.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/regex.h"
#include "model/search_options.h"
#include "storage/mutation_result.h"
#include "storage/range_walk.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// "B3" for row 2, column 1: no "$", no sheet name.
std::string address_of(std::uint32_t row, std::uint32_t col);

// The compiled literal find; none for an empty text or one that does not compile.
std::optional<base::Regex> find_text_matcher(const model::FindInRangeOptions& options);

// {"matches":[...],"errors":[...]}; an unknown sheet finds nothing.
std::expected<std::string, values::ComputeError> regex_search(StorageEngine& engine, base::SheetId sheet,
                                                              const model::RegexSearchOptions& options);
std::expected<std::string, values::ComputeError> regex_search_all_sheets(StorageEngine& engine,
                                                                         const model::RegexSearchOptions& options);

// The first match as an object, or null; every match as an array.
std::string find_in_range(const StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                          const model::FindInRangeOptions& options);
std::string find_all_in_range(const StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                              const model::FindInRangeOptions& options);
// Every literal find in the cells without a formula replaced by the
// replacement as it stands; the new texts are typed input. "data" counts the
// cells written.
std::expected<MutationResult, values::ComputeError> replace_all_in_range(StorageEngine& engine, base::SheetId sheet,
                                                                         const WalkRect& rect,
                                                                         std::string_view replacement,
                                                                         const model::FindInRangeOptions& options);

// The sheet's used range for the finds by value and the sign check: cells
// with a value or a formula, spilled areas and every cell with a stored
// properties record. Stand-in until the document conversion owns it.
std::optional<WalkRect> read_sheet_cell_positions(const StorageEngine& engine, base::SheetId sheet);

struct FindBounds {
  std::optional<std::uint32_t> start_row, start_col, end_row, end_col;
};
// [[row, col], ...] sorted by row, then column.
std::string find_cells_by_value(const StorageEngine& engine, base::SheetId sheet, std::string_view value,
                                const FindBounds& bounds);
std::string find_cells_by_formula(const StorageEngine& engine, base::SheetId sheet, std::string_view pattern);

}  // namespace storage
