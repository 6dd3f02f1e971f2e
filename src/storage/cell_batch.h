// Many cells written or cleared in one call: one "user" transaction per
// write, one registration pass and one incremental recalculation.
//
//   storage::TypedUpdateList updates{{{0, 0, "1"}, {1, 0, "=A1*2"}}};
//   auto reply = storage::set_cells_parsed(engine, sheet, updates);   // expected<SetCellReply, ComputeError>
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/id.h"
#include "json/cursor.h"
#include "json/error.h"
#include "model/batch_edit_records.h"
#include "scheduler/recalc.h"
#include "storage/cell_editing.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// ---- Host arguments, read on the calling thread ----

// [[row, col, typed text], ...]
struct TypedUpdateList {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> items;
};
// [[row, col, value, formula without "=" or null], ...]
struct ImportUpdateList {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, values::CellValue, std::optional<std::string>>> items;
};
// ["<cell id>", ...], each in any UUID text form.
struct CellIdList {
  std::vector<base::CellId> ids;
};
std::expected<TypedUpdateList, json::Error> read_argument_record(std::type_identity<TypedUpdateList>, json::Cursor& c);
std::expected<ImportUpdateList, json::Error> read_argument_record(std::type_identity<ImportUpdateList>, json::Cursor& c);
std::expected<CellIdList, json::Error> read_argument_record(std::type_identity<CellIdList>, json::Cursor& c);

// ---- Services ----

// One written cell to register: typed values register as they were stored.
struct CellRegistration {
  base::SheetId sheet;
  base::CellId cell;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ClassifiedInput input;
};
// Registers every entry in order, then recalculates once over the entries
// and the cells their registration displaced. `skip_cycle_check` leaves out
// the eager cycle check per formula.
scheduler::RecalcOutcome register_formulas(StorageEngine& engine, std::span<const CellRegistration> entries,
                                           bool skip_cycle_check);

// Previous values of the cells an edit touched, set where the recalculation
// left them unset. `take` removes an entry once used, so a second report of
// the same cell keeps its own.
using PreviousValues = boost::unordered_flat_map<base::CellId, values::CellValue, base::IdHash>;
void fill_old_values(scheduler::RecalcResult& recalc, PreviousValues& previous, bool take);

// ---- Writes by position ----

// One input at a position; the cell there keeps its id, or gets a fresh one.
struct PositionedInput {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  ClassifiedInput input;
  // Typed input that reads as nothing removes the cell's entry (its id stays);
  // ready values store the empty value like any other.
  bool remove_if_empty = true;
  // An empty text: only a cell already there is touched, no id is made.
  bool existing_only = false;
};
// The shared path of the position-addressed writes. Positions beyond the
// sheet's orders grow them; one outside the largest sheet fails the call
// before anything is written.
std::expected<SetCellReply, values::ComputeError> write_cell_inputs(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const PositionedInput> inputs);

// Registers cells that store_cells_input wrote (with the previous values it
// answered) and recalculates; each changed cell's previous value is the one
// before its first write.
scheduler::RecalcOutcome register_cell_writes(StorageEngine& engine, base::SheetId sheet,
                                              std::span<const CellWrite> writes,
                                              std::span<const values::CellValue> previous);

std::expected<SetCellReply, values::ComputeError> set_cell_value_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                        std::uint32_t row, std::uint32_t col,
                                                                        std::string_view text);
std::expected<SetCellReply, values::ComputeError> set_cell_value_as_text(StorageEngine& engine, base::SheetId sheet,
                                                                         std::uint32_t row, std::uint32_t col,
                                                                         std::string_view text);
// Ready values, each with an optional formula.
std::expected<SetCellReply, values::ComputeError> import_values(StorageEngine& engine, base::SheetId sheet,
                                                                const ImportUpdateList& updates);
std::expected<SetCellReply, values::ComputeError> set_cells_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                   const TypedUpdateList& updates);

// ---- Writes by identity or position, many sheets at once ----

// A position on a given sheet, as a batch names it.
struct SheetPosition {
  base::SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const SheetPosition&, const SheetPosition&) = default;
};
struct SheetPositionHash {
  std::size_t operator()(const SheetPosition& k) const noexcept {
    return base::IdHash{}(k.sheet) ^ ((std::uint64_t{k.row} << 20 | k.col) * 0x9E3779B97F4A7C15ull);
  }
};

// One write addressed by identity, and one by position.
struct CellInputEdit {
  base::SheetId sheet;
  base::CellId cell;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string input;
};
struct PositionedCellInput {
  base::SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string input;
};

// [[sheet id, cell id, row, col, input], ...] and [[sheet id, row, col, input], ...],
// ids in any UUID text form (refused while reading).
struct IdEditList {
  std::vector<CellInputEdit> edits;
};
struct PositionEditList {
  std::vector<PositionedCellInput> entries;
};
// [CellEdit, ...] and [BatchCellInput, ...].
struct CellEditList {
  std::vector<model::CellEdit> edits;
};
struct BatchCellInputList {
  std::vector<model::BatchCellInput> cells;
};
std::expected<IdEditList, json::Error> read_argument_record(std::type_identity<IdEditList>, json::Cursor& c);
std::expected<PositionEditList, json::Error> read_argument_record(std::type_identity<PositionEditList>, json::Cursor& c);
std::expected<CellEditList, json::Error> read_argument_record(std::type_identity<CellEditList>, json::Cursor& c);
std::expected<BatchCellInputList, json::Error> read_argument_record(std::type_identity<BatchCellInputList>,
                                                                    json::Cursor& c);

// Writes every edit in order in one "user" transaction, then registers them
// and recalculates once. Each cell's previous value is the one before its last
// write in the batch. Every edit is checked before anything is written.
scheduler::RecalcOutcome batch_set_cells_by_id(StorageEngine& engine, std::span<const CellInputEdit> edits,
                                               bool skip_cycle_check);
// Positions become edits: the cell standing there, or a fresh identity; a
// blank input where no cell stands is dropped.
scheduler::RecalcOutcome set_cells_by_position(StorageEngine& engine, std::span<const PositionedCellInput> entries,
                                               bool skip_cycle_check);

// Changes the host already holds, brought into the compute side only (mirror,
// registrations, graph): no document write, no undo step. Every id is parsed
// and every position and sheet checked before anything is applied; then one
// recalculation, recorded as the pending change set.
std::expected<SetCellReply, values::ComputeError> apply_cell_changes(StorageEngine& engine,
                                                                     std::span<const model::CellEdit> edits,
                                                                     bool skip_cycle_check);

// ---- Clears ----

// Takes cells out of the compute side (values, formulas, registrations and the
// spills they own or stand in) and recalculates what read them. The document
// is the caller's.
scheduler::RecalcOutcome clear_cells_and_recalc(StorageEngine& engine, std::span<const base::CellId> cells);

// Cells named by id: recalculated as empty first, then their document entries
// and grid bindings removed. Previous values are filled.
scheduler::RecalcOutcome batch_clear_cells_by_id(StorageEngine& engine, std::span<const base::CellId> cells);

// Both ends inclusive; checked by the mutation executor before a body runs.
struct CellRect {
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
};

// The cells standing in a rectangle, rows outer and columns inner.
std::vector<std::pair<base::GridPos, base::CellId>> cells_in_rect(const StorageEngine& engine, base::SheetId sheet,
                                                                  const CellRect& rect);

// Every cell of the rectangle keeps its id and holds no value; with
// `drop_formats` its stored format goes too. Records the pending change set.
std::expected<MutationResult, values::ComputeError> clear_rect_cells(StorageEngine& engine, base::SheetId sheet,
                                                                     const CellRect& rect, bool drop_formats);

// Clears the rectangle's cells by id; the result's data lists their ids.
std::expected<MutationResult, values::ComputeError> clear_rect_and_return_ids(StorageEngine& engine,
                                                                              base::SheetId sheet,
                                                                              const CellRect& rect);

}  // namespace storage
