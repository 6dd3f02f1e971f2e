// The one entry through which editing jobs change a workbook: a request of
// one kind, checked up front, run by its body, answered in one of four forms.
// A new kind adds its payload to StorageMutation and a body (and, where it
// takes one, a check) in mutation_executor.cpp.
//
//   auto out = storage::execute_mutation(engine, storage::ClearRangeWithMode{sheet, {0, 0, 9, 3}});
//   auto result = storage::plain_result(std::move(out));   // expected<MutationResult, ComputeError>
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/id.h"
#include "model/batch_edit_records.h"
#include "model/defined_name_rules.h"
#include "model/workbook_records.h"
#include "storage/auto_fill.h"
#include "storage/cell_batch.h"
#include "storage/cell_relocation.h"
#include "storage/copy_range.h"
#include "storage/mutation_result.h"
#include "storage/remove_duplicates.h"
#include "storage/sort_range.h"
#include "storage/storage_engine.h"
#include "storage/subtotals.h"
#include "values/compute_error.h"

namespace storage {

// ---- Requests ----

// Kind 0: one cell, exactly as set_cell writes it (no method builds it).
struct SetCellMutation {
  CellInputEdit edit;
};
// Kind 1: cells addressed by identity.
struct BatchSetCells {
  std::vector<CellInputEdit> edits;
  bool skip_cycle_check = false;
};
// Kind 3: cells addressed by position; no position may be named twice.
struct SetCellsByPosition {
  std::vector<PositionedCellInput> entries;
  bool skip_cycle_check = false;
};
// Kind 2.
struct BatchClearCells {
  std::vector<base::CellId> cells;
};
// Kinds 4, 10 and 11: a rectangle of one sheet, both ends inclusive. Clearing
// by position also drops the cells' formats; the mode clear keeps them.
struct ClearRangeByPosition {
  base::SheetId sheet;
  CellRect rect;
};
// What a mode clear empties: the cells' values and formulas (their formats
// stay), their formats, their hyperlinks, or all three in one undo step.
enum class ClearMode : std::uint8_t { Contents, Formats, Hyperlinks, All };
// The mode names, compared exactly: "contents", "formats", "hyperlinks", "all".
std::optional<ClearMode> parse_clear_mode(std::string_view text);
struct ClearRangeWithMode {
  base::SheetId sheet;
  CellRect rect;
  ClearMode mode = ClearMode::Contents;
};
struct ClearRangeAndReturnIds {
  base::SheetId sheet;
  CellRect rect;
};

// Kinds 5 and 6: a sheet appended under a name (empty: the next default
// name), answered with its id; a sheet removed (storage/sheet_lifecycle.h).
struct CreateSheet {
  std::string name;
};
struct DeleteSheet {
  base::SheetId sheet;
};

// Kinds 7 and 8: a copy placed after its source, answered with its id; a
// new name, answered in the names form.
struct CopySheet {
  base::SheetId source;
  std::string new_name;
};
struct RenameSheet {
  base::SheetId sheet;
  std::string new_name;
};

// Kinds 12 to 14: defined names (storage/defined_names.h), answered in the
// names form.
struct CreateNamedRange {
  model::DefinedNameInput input;
};
struct UpdateNamedRange {
  std::string id;
  model::NamedRangeUpdate update;
};
struct ImportNamedRanges {
  std::vector<model::DefinedName> names;
};

// The data rows of a rectangle reordered by key columns (storage/sort_range.h).
struct SortRange {
  SortOptions options;
  base::SheetId sheet;
  CellRect rect;
};

// Rows repeating an earlier row in the compared columns (all of the
// rectangle's for an empty list) removed (storage/remove_duplicates.h).
struct RemoveDuplicates {
  base::SheetId sheet;
  std::vector<std::uint32_t> columns;
  CellRect rect;
  bool has_headers = false;
};

// Summary rows with SUBTOTAL formulas and row groups over the runs of equal
// keys of a rectangle (storage/subtotals.h), in one undo step.
struct CreateSubtotals {
  base::SheetId sheet;
  CellRect rect;
  SubtotalOptions options;
};

using StorageMutation = std::variant<SetCellMutation, BatchSetCells, BatchClearCells, SetCellsByPosition,
                                     ClearRangeByPosition, ClearRangeWithMode, ClearRangeAndReturnIds,
                                     CreateSheet, DeleteSheet, CopySheet, RenameSheet, CreateNamedRange, UpdateNamedRange,
                                     ImportNamedRanges, SortRange, RemoveDuplicates, CopyRange,
                                     CreateSubtotals, AutoFill, RelocateCells>;

// ---- Answers ----

struct MutationFailed {
  values::ComputeError error;
};
struct MutationPlain {
  MutationResult result;
};
// A newly made sheet's id (32 lowercase hex digits) with the result.
struct MutationWithId {
  std::string id;
  MutationResult result;
};
// A change that renamed or redefined names.
struct MutationNamesUpdated {
  MutationResult result;
};
using MutationOutput = std::variant<MutationFailed, MutationPlain, MutationWithId, MutationNamesUpdated>;

// Checks, then runs the request's body. The request is consumed.
MutationOutput execute_mutation(StorageEngine& engine, StorageMutation mutation);

// The result of a job that expects the plain form: its error when it failed,
// an empty result for any other successful form.
std::expected<MutationResult, values::ComputeError> plain_result(MutationOutput out);

// The result of a job that expects the names form: its error when it failed,
// an empty result for any other successful form.
std::expected<MutationResult, values::ComputeError> names_result(MutationOutput out);

// The bounds check of every rectangle request: ends past the largest sheet,
// then a start after its end.
std::expected<void, values::ComputeError> check_rect(const CellRect& rect);

// Inputs of one sheet by A1 address or by row and column, a position named
// twice keeping its later input, written as one positional batch (whose
// recalculation stays pending for the next patches).
struct BatchCellCounts {
  std::uint32_t written = 0;
  std::uint32_t duplicates = 0;
};
std::expected<BatchCellCounts, values::ComputeError> set_cells_batch(StorageEngine& engine, base::SheetId sheet,
                                                                     std::span<const model::BatchCellInput> cells);

// The clear behind the clear-range methods (contents unless told otherwise).
std::expected<MutationResult, values::ComputeError> clear_range_with_mode(StorageEngine& engine, base::SheetId sheet,
                                                                          const CellRect& rect,
                                                                          ClearMode mode = ClearMode::Contents);

}  // namespace storage
