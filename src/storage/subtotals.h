// Subtotals over a table sorted by a key column: below (or above) each run of
// equal keys a summary row "<key> Total" with a SUBTOTAL formula per chosen
// column, and each run with its summary row made a row group. The removal
// finds summary rows by their formulas, clears the range's row groups and
// deletes those rows. Both edit the sheet through a SheetEditor and stop at
// the first error it reports.
//
//   storage::EngineSheetEditor editor(engine);
//   storage::SubtotalOptions opts{.group_by_column = 0, .function = storage::SubtotalFunction::Sum,
//                                 .subtotal_columns = {2}};
//   auto made = storage::build_subtotals(engine, editor, sheet, {0, 0, 5, 2}, opts);
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/data_tool_requests.h"
#include "storage/cell_batch.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using SubtotalFunction = model::SubtotalFunction;
// The SUBTOTAL function number that ignores hidden rows (sum: 109).
std::uint32_t subtotal_function_number(SubtotalFunction f);

using SubtotalOptions = model::SubtotalOptions;

// One run of equal keys: its first and last data row.
struct SubtotalGroup {
  std::string key;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

struct SubtotalOutcome {
  CellRect range;
  std::uint32_t groups_created = 0;
  std::uint32_t rows_inserted = 0;
};

// How the builder and the removal read and change a sheet. Every write
// answers success or the error that stopped it.
class SheetEditor {
 public:
  virtual ~SheetEditor() = default;
  // The value's display text; empty for an empty cell.
  virtual std::string value_text_at(base::SheetId sheet, std::uint32_t row, std::uint32_t col) const = 0;
  // Input as a user types it ("=" starts a formula).
  virtual std::expected<void, values::ComputeError> set_cell_input(base::SheetId sheet, std::uint32_t row,
                                                                   std::uint32_t col, std::string_view input) = 0;
  // A literal text, never a formula nor a number.
  virtual std::expected<void, values::ComputeError> set_cell_text(base::SheetId sheet, std::uint32_t row,
                                                                  std::uint32_t col, std::string_view text) = 0;
  virtual std::expected<void, values::ComputeError> insert_rows(base::SheetId sheet, std::uint32_t at,
                                                                std::uint32_t count) = 0;
  virtual std::expected<void, values::ComputeError> delete_rows(base::SheetId sheet, std::uint32_t at,
                                                                std::uint32_t count) = 0;
  // The formula text ("=" first) of a formula cell, else value_text_at.
  virtual std::string formula_text_at(base::SheetId sheet, std::uint32_t row, std::uint32_t col) const = 0;
};

// The engine's editor: writes through the position-addressed cell writes and
// structure_change, reads values from the mirror and formulas from the
// document. Building and removal share it: the builder's removal of existing
// subtotal rows must see their formulas too.
class EngineSheetEditor : public SheetEditor {
 public:
  explicit EngineSheetEditor(StorageEngine& engine) : engine_(engine) {}
  std::string value_text_at(base::SheetId sheet, std::uint32_t row, std::uint32_t col) const override;
  std::expected<void, values::ComputeError> set_cell_input(base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                                                           std::string_view input) override;
  std::expected<void, values::ComputeError> set_cell_text(base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                                                          std::string_view text) override;
  std::expected<void, values::ComputeError> insert_rows(base::SheetId sheet, std::uint32_t at,
                                                        std::uint32_t count) override;
  std::expected<void, values::ComputeError> delete_rows(base::SheetId sheet, std::uint32_t at,
                                                        std::uint32_t count) override;
  std::string formula_text_at(base::SheetId sheet, std::uint32_t row, std::uint32_t col) const override;

 private:
  StorageEngine& engine_;
};

// Whether the cell's formula calls SUBTOTAL anywhere (any letter case).
bool is_subtotal_cell(const SheetEditor& editor, base::SheetId sheet, std::uint32_t row, std::uint32_t col);

// Rows of the range holding a SUBTOTAL formula in one of its columns are
// deleted, bottom-up, after every row group touching the range is removed;
// with no such row nothing changes.
std::expected<void, values::ComputeError> remove_subtotal_rows(StorageEngine& engine, SheetEditor& editor,
                                                               base::SheetId sheet, const CellRect& rect);

// The range's start row is the header; its keys are compared as display
// texts, byte for byte. A group past the outline's deepest level is skipped,
// not an error.
std::expected<SubtotalOutcome, values::ComputeError> build_subtotals(StorageEngine& engine, SheetEditor& editor,
                                                                     base::SheetId sheet, const CellRect& rect,
                                                                     const SubtotalOptions& options);

}  // namespace storage
