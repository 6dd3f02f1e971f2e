// Cell edits and cell values.
#include <cstdint>
#include <expected>
#include <string>
#include <type_traits>

#include "json/record_io.h"
#include "json/writer.h"
#include "model/identity_formula_json.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "runtime/jobs/search_arguments.h"
#include "storage/sheet_presentation.h"
#include "storage/active_cell.h"
#include "storage/cell_batch.h"
#include "storage/cell_display.h"
#include "storage/cell_editing.h"
#include "storage/cell_queries.h"
#include "storage/cell_search.h"
#include "storage/date_time_entry.h"
#include "storage/range_grids.h"
#include "storage/formula_conversion.h"
#include "storage/input_helpers.h"
#include "storage/mutation_executor.h"
#include "values/cell_value_json.h"

namespace formula {

// The reader of the method argument, found by argument-dependent lookup.
std::expected<IdentityFormula, json::Error> read_argument_record(std::type_identity<IdentityFormula>, json::Cursor& c) {
  return json::read<IdentityFormula>(c);
}

}  // namespace formula

namespace model {

std::expected<std::vector<FormatEntry>, json::Error> read_argument_record(std::type_identity<std::vector<FormatEntry>>,
                                                                         json::Cursor& c) {
  return json::read<std::vector<FormatEntry>>(c);
}

}  // namespace model

namespace runtime {
namespace {

using values::ComputeError;

// One cell typed by the user; reply: viewport patches and the edit's report.
std::expected<BytesAndText, ComputeError> job_compute_set_cell(EngineState& state, base::SheetId sheet,
                                                               base::CellId cell, std::uint32_t row, std::uint32_t col,
                                                               std::string input) {
  return edit_reply(storage::set_cell(state, sheet, cell, row, col, input));
}

// Many cells of one sheet from typed text; one transaction, one recalculation.
std::expected<BytesAndText, ComputeError> job_compute_set_cell_values_parsed(EngineState& state, base::SheetId sheet,
                                                                             storage::TypedUpdateList updates) {
  return edit_reply(storage::set_cells_parsed(state, sheet, updates));
}

// One cell by position from typed text, or kept as text whatever it looks like.
std::expected<BytesAndText, ComputeError> job_compute_set_cell_value_parsed(EngineState& state, base::SheetId sheet,
                                                                            std::uint32_t row, std::uint32_t col,
                                                                            std::string raw_input) {
  return edit_reply(storage::set_cell_value_parsed(state, sheet, row, col, raw_input));
}
std::expected<BytesAndText, ComputeError> job_compute_set_cell_value_as_text(EngineState& state, base::SheetId sheet,
                                                                             std::uint32_t row, std::uint32_t col,
                                                                             std::string value) {
  return edit_reply(storage::set_cell_value_as_text(state, sheet, row, col, value));
}

// Ready values, with an optional formula each, in one transaction.
std::expected<BytesAndText, ComputeError> job_compute_import_values(EngineState& state, base::SheetId sheet,
                                                                    storage::ImportUpdateList updates) {
  return edit_reply(storage::import_values(state, sheet, updates));
}

// Cells by identity or by position from typed input; one undo step, one recalculation.
std::expected<BytesAndText, ComputeError> job_compute_batch_set_cells(EngineState& state, storage::IdEditList edits,
                                                                      bool skip_cycle_check) {
  return mutation_pair_reply(state, storage::execute_mutation(
                                        state, storage::BatchSetCells{std::move(edits.edits), skip_cycle_check}));
}
std::expected<BytesAndText, ComputeError> job_compute_batch_set_cells_by_position(EngineState& state,
                                                                                  storage::PositionEditList edits,
                                                                                  bool skip_cycle_check) {
  return mutation_pair_reply(
      state, storage::execute_mutation(state, storage::SetCellsByPosition{std::move(edits.entries), skip_cycle_check}));
}

// Inputs of one sheet by address or position; the recalculation stays pending.
std::expected<std::string, ComputeError> job_compute_set_cells_batch(EngineState& state, base::SheetId sheet,
                                                                     storage::BatchCellInputList cells) {
  auto counts = storage::set_cells_batch(state, sheet, cells.cells);
  if (!counts) return std::unexpected(std::move(counts.error()));
  return "{\"cellsWritten\":" + std::to_string(counts->written) +
         ",\"duplicatesRemoved\":" + std::to_string(counts->duplicates) + "}";
}

// Changes the host already holds, into the compute side only.
std::expected<BytesAndText, ComputeError> job_compute_apply_changes(EngineState& state, storage::CellEditList changes,
                                                                    bool skip_cycle_check) {
  return edit_reply(storage::apply_cell_changes(state, changes.edits, skip_cycle_check));
}

// Cells named by id lose their values, formulas and spills; their ids stay.
std::expected<BytesAndText, ComputeError> job_compute_batch_clear_cells(EngineState& state,
                                                                        storage::CellIdList cell_ids) {
  return mutation_pair_reply(state, storage::execute_mutation(state, storage::BatchClearCells{std::move(cell_ids.ids)}));
}

// Rectangles cleared of their contents; the cells keep their ids.
std::expected<BytesAndText, ComputeError> job_compute_clear_range_by_position(EngineState& state, base::SheetId sheet,
                                                                              std::uint32_t start_row,
                                                                              std::uint32_t start_col,
                                                                              std::uint32_t end_row,
                                                                              std::uint32_t end_col) {
  storage::ClearRangeByPosition m{sheet, {start_row, start_col, end_row, end_col}};
  return mutation_pair_reply(state, storage::execute_mutation(state, m));
}
std::expected<std::string, ComputeError> job_compute_clear_range(EngineState& state, base::SheetId sheet,
                                                                 std::uint32_t start_row, std::uint32_t start_col,
                                                                 std::uint32_t end_row, std::uint32_t end_col) {
  return mutation_text_reply(storage::clear_range_with_mode(state, sheet, {start_row, start_col, end_row, end_col}));
}
std::expected<std::string, ComputeError> job_compute_clear_range_with_mode(EngineState& state, base::SheetId sheet,
                                                                           std::uint32_t start_row,
                                                                           std::uint32_t start_col,
                                                                           std::uint32_t end_row, std::uint32_t end_col,
                                                                           std::string mode) {
  auto m = storage::parse_clear_mode(mode);
  if (!m) return std::unexpected(ComputeError::eval("Invalid clear mode: " + mode));
  return mutation_text_reply(
      storage::clear_range_with_mode(state, sheet, {start_row, start_col, end_row, end_col}, *m));
}
std::expected<std::string, ComputeError> job_compute_clear_range_and_return_ids(EngineState& state,
                                                                                base::SheetId sheet,
                                                                                std::uint32_t start_row,
                                                                                std::uint32_t start_col,
                                                                                std::uint32_t end_row,
                                                                                std::uint32_t end_col) {
  storage::ClearRangeAndReturnIds m{sheet, {start_row, start_col, end_row, end_col}};
  return mutation_text_reply(storage::plain_result(storage::execute_mutation(state, m)));
}

// A date or time from its parts; the recalculation stays pending.
std::expected<std::string, ComputeError> job_compute_set_date_value(EngineState& state, base::SheetId sheet,
                                                                    std::uint32_t row, std::uint32_t col,
                                                                    std::int32_t year, std::uint32_t month,
                                                                    std::uint32_t day) {
  return mutation_text_reply(storage::set_date_value(state, sheet, row, col, year, month, day));
}
std::expected<std::string, ComputeError> job_compute_set_time_value(EngineState& state, base::SheetId sheet,
                                                                    std::uint32_t row, std::uint32_t col,
                                                                    std::uint32_t hours, std::uint32_t minutes,
                                                                    std::uint32_t seconds) {
  return mutation_text_reply(storage::set_time_value(state, sheet, row, col, hours, minutes, seconds));
}

// A literal text replaced in a rectangle's values; "data" counts the cells.
std::expected<BytesAndText, ComputeError> job_compute_replace_all_in_range(
    EngineState& state, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
    std::uint32_t end_col, std::string text, std::string replacement, model::FindInRangeOptions options) {
  options.text = std::move(text);
  auto done = storage::replace_all_in_range(state, sheet, {start_row, start_col, end_row, end_col}, replacement,
                                            options);
  if (!done) return std::unexpected(std::move(done.error()));
  return mutation_pair_reply(state, storage::MutationPlain{std::move(*done)});
}

// A1 text in identity form, as the record's JSON text.
std::expected<std::string, ComputeError> job_compute_to_identity_formula(EngineState& state, base::SheetId sheet,
                                                                         std::string formula_a1) {
  auto converted = storage::to_identity_formula(state, sheet, formula_a1);
  if (!converted) return std::unexpected(std::move(converted.error()));
  return formula::write_identity_formula_json(*converted);
}

// "=" and the formula in A1 form as seen from `sheet`.
std::string job_compute_to_a1_display(EngineState& state, base::SheetId sheet, formula::IdentityFormula formula) {
  return storage::to_a1_display(state, sheet, formula);
}

// The cell's value as JSON ("null" when empty).
std::expected<std::string, ComputeError> job_compute_get_cell_value(EngineState& state, base::SheetId sheet,
                                                                    std::uint32_t row, std::uint32_t col) {
  if (auto ok = storage::check_cell_target(state, sheet, row, col); !ok) return std::unexpected(ok.error());
  const values::CellValue* v = state.mirror->value_at(sheet, row, col);
  std::string out;
  json::TextWriter w(out);
  values::write_cell_value(w, v ? *v : values::CellValue{});
  return out;
}

// The text an editor starts from: "=formula" or the stored value's text.
std::expected<std::string, ComputeError> job_compute_get_value_for_editing(EngineState& state, base::SheetId sheet,
                                                                           std::uint32_t row, std::uint32_t col) {
  if (auto ok = storage::check_cell_target(state, sheet, row, col); !ok) return std::unexpected(ok.error());
  return storage::read_cell_at(state, sheet, row, col);
}

// The stored entry at a position or of an identity, as JSON ("null" when none).
std::string job_compute_get_cell_data(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return storage::get_cell_data(state, sheet, row, col);
}
std::string job_compute_get_cell_data_by_id_hex(EngineState& state, base::SheetId sheet, std::string cell_id_hex) {
  return storage::get_cell_data_by_id_hex(state, sheet, cell_id_hex);
}

// Plain texts, not JSON: the input as typed and the text the cell shows.
std::string job_compute_get_raw_value(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return storage::get_raw_value(state, sheet, row, col);
}
std::string job_compute_get_display_value(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                          std::uint32_t col) {
  return storage::cell_display_text_at(state, sheet, row, col);
}
std::string job_compute_format_cell_value_for_display(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                      std::uint32_t col) {
  return job_compute_get_display_value(state, sheet, row, col);
}

// The computed value with its kind.
std::string job_compute_get_effective_value(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                            std::uint32_t col) {
  return storage::get_effective_value(state, sheet, row, col);
}

// A rectangle row by row: values, display texts, value types, format categories.
std::expected<std::string, ComputeError> job_compute_get_range_values_2d(EngineState& state, base::SheetId sheet,
                                                                         std::uint32_t start_row,
                                                                         std::uint32_t start_col,
                                                                         std::uint32_t end_row, std::uint32_t end_col) {
  return storage::range_grid(state, sheet, {start_row, start_col, end_row, end_col}, storage::GridKind::Values);
}
std::expected<std::string, ComputeError> job_compute_get_display_text_2d(EngineState& state, base::SheetId sheet,
                                                                         std::uint32_t start_row,
                                                                         std::uint32_t start_col,
                                                                         std::uint32_t end_row, std::uint32_t end_col) {
  return storage::range_grid(state, sheet, {start_row, start_col, end_row, end_col}, storage::GridKind::DisplayTexts);
}
std::expected<std::string, ComputeError> job_compute_get_value_types_2d(EngineState& state, base::SheetId sheet,
                                                                        std::uint32_t start_row, std::uint32_t start_col,
                                                                        std::uint32_t end_row, std::uint32_t end_col) {
  return storage::range_grid(state, sheet, {start_row, start_col, end_row, end_col}, storage::GridKind::ValueTypes);
}
std::expected<std::string, ComputeError> job_compute_get_format_categories_2d(EngineState& state,
                                                                              base::SheetId sheet,
                                                                              std::uint32_t start_row,
                                                                              std::uint32_t start_col,
                                                                              std::uint32_t end_row,
                                                                              std::uint32_t end_col) {
  return storage::range_grid(state, sheet, {start_row, start_col, end_row, end_col},
                             storage::GridKind::FormatCategories);
}

bool job_compute_can_edit_cell(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return storage::can_edit_cell(state, sheet, row, col);
}
// Editor helpers.
std::string job_compute_get_active_cell(EngineState& state, base::SheetId sheet, base::CellId cell) {
  return storage::get_active_cell(state, sheet, cell);
}
std::string job_compute_get_formula(EngineState& state, base::CellId cell) {
  auto text = storage::kept_formula(state, cell);
  if (!text) return "null";
  std::string out;
  json::TextWriter(out).string(*text);
  return out;
}
std::string job_compute_parse_date_input(EngineState& state, std::string text) {
  auto match = storage::parse_date_input(state, text);
  if (!match) return "null";
  std::string out;
  json::TextWriter w(out);
  w.begin_object();
  w.key("serial");
  w.number(match->serial);
  w.key("suggestedFormat");
  w.string(match->suggested_format);
  w.end_object();
  return out;
}
std::string job_compute_format_values(EngineState& state, std::vector<model::FormatEntry> entries) {
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (const std::string& text : storage::format_values(state, entries)) w.string(text);
  w.end_array();
  return out;
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/cells.def"
};

}  // namespace

const std::span<const JobEntry> cells_jobs{entries};

}  // namespace runtime
