// Engine jobs by method. A method listed here runs its job on the worker; any
// other method answers "not available yet". To build a method's engine side,
// write its job (see frame.h) and add one line:
//   template <> inline constexpr auto job_for<Method::compute_x> = &job_compute_x;
#pragma once
#include <cstddef>

#include <string>

#include "runtime/catalogue.h"
#include "runtime/engine_state.h"
#include "runtime/frame.h"
#include "runtime/undo_sync_jobs.h"
#include "storage/cell_batch.h"
#include "storage/cell_editing.h"
#include "storage/mutation_executor.h"
#include "storage/pending_changes.h"
#include "scheduler/recalc_options.h"
#include "storage/formula_conversion.h"
#include "model/identity_formula_json.h"
#include "values/cell_value_json.h"
#include "json/writer.h"

namespace runtime {

template <Method M>
inline constexpr std::nullptr_t job_for = nullptr;

// An edit's reply as the host takes it: the viewport patches and the report.
inline std::expected<BytesAndText, values::ComputeError> edit_reply(
    std::expected<storage::SetCellReply, values::ComputeError> reply) {
  if (!reply) return std::unexpected(std::move(reply.error()));
  return BytesAndText{std::move(reply->patches), reply->result.serialize()};
}

// The pair reply of an executor edit: patches after a plain answer; any other
// successful form answers an empty report and the empty patch set.
inline std::expected<BytesAndText, values::ComputeError> mutation_pair_reply(EngineState& state,
                                                                             storage::MutationOutput out) {
  if (auto* failed = std::get_if<storage::MutationFailed>(&out)) return std::unexpected(std::move(failed->error));
  if (auto* plain = std::get_if<storage::MutationPlain>(&out))
    return BytesAndText{storage::encode_viewport_patches(state), plain->result.serialize()};
  return BytesAndText{{0, 0}, storage::MutationResult{}.serialize()};
}
inline std::expected<std::string, values::ComputeError> mutation_text_reply(
    std::expected<storage::MutationResult, values::ComputeError> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return result->serialize();
}

// The whole document as one update, as a new replica applies it.
inline std::string job_compute_sync_full_state(EngineState& state) { return state.storage.doc->encode_full_state(); }
template <> inline constexpr auto job_for<Method::compute_sync_full_state> = &job_compute_sync_full_state;

// One cell typed by the user; reply: viewport patches and the edit's report.
inline std::expected<BytesAndText, values::ComputeError> job_compute_set_cell(EngineState& state, base::SheetId sheet,
                                                                             base::CellId cell, std::uint32_t row,
                                                                             std::uint32_t col, std::string input) {
  auto reply = storage::set_cell(state, sheet, cell, row, col, input);
  return edit_reply(std::move(reply));
}
template <> inline constexpr auto job_for<Method::compute_set_cell> = &job_compute_set_cell;

// Many cells of one sheet from typed text; one transaction, one recalculation.
inline std::expected<BytesAndText, values::ComputeError> job_compute_set_cell_values_parsed(EngineState& state,
                                                                                           base::SheetId sheet,
                                                                                           storage::TypedUpdateList updates) {
  auto reply = storage::set_cells_parsed(state, sheet, updates);
  return edit_reply(std::move(reply));
}
template <> inline constexpr auto job_for<Method::compute_set_cell_values_parsed> = &job_compute_set_cell_values_parsed;

// One cell by position from typed text, or kept as text whatever it looks like.
inline std::expected<BytesAndText, values::ComputeError> job_compute_set_cell_value_parsed(
    EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col, std::string raw_input) {
  auto reply = storage::set_cell_value_parsed(state, sheet, row, col, raw_input);
  return edit_reply(std::move(reply));
}
template <> inline constexpr auto job_for<Method::compute_set_cell_value_parsed> = &job_compute_set_cell_value_parsed;
inline std::expected<BytesAndText, values::ComputeError> job_compute_set_cell_value_as_text(
    EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col, std::string value) {
  auto reply = storage::set_cell_value_as_text(state, sheet, row, col, value);
  return edit_reply(std::move(reply));
}
template <> inline constexpr auto job_for<Method::compute_set_cell_value_as_text> = &job_compute_set_cell_value_as_text;

// Ready values, with an optional formula each, in one transaction.
inline std::expected<BytesAndText, values::ComputeError> job_compute_import_values(EngineState& state,
                                                                                  base::SheetId sheet,
                                                                                  storage::ImportUpdateList updates) {
  auto reply = storage::import_values(state, sheet, updates);
  return edit_reply(std::move(reply));
}
template <> inline constexpr auto job_for<Method::compute_import_values> = &job_compute_import_values;

// Cells named by id lose their values, formulas and spills; their ids stay.
inline std::expected<BytesAndText, values::ComputeError> job_compute_batch_clear_cells(EngineState& state,
                                                                                      storage::CellIdList cell_ids) {
  return mutation_pair_reply(state, storage::execute_mutation(state, storage::BatchClearCells{std::move(cell_ids.ids)}));
}
template <> inline constexpr auto job_for<Method::compute_batch_clear_cells> = &job_compute_batch_clear_cells;

// Rectangles cleared of their contents; the cells keep their ids.
inline std::expected<BytesAndText, values::ComputeError> job_compute_clear_range_by_position(
    EngineState& state, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
    std::uint32_t end_col) {
  storage::ClearRangeByPosition m{sheet, {start_row, start_col, end_row, end_col}};
  return mutation_pair_reply(state, storage::execute_mutation(state, m));
}
template <> inline constexpr auto job_for<Method::compute_clear_range_by_position> = &job_compute_clear_range_by_position;
inline std::expected<std::string, values::ComputeError> job_compute_clear_range(EngineState& state, base::SheetId sheet,
                                                                                std::uint32_t start_row,
                                                                                std::uint32_t start_col,
                                                                                std::uint32_t end_row,
                                                                                std::uint32_t end_col) {
  return mutation_text_reply(storage::clear_range_with_mode(state, sheet, {start_row, start_col, end_row, end_col}));
}
template <> inline constexpr auto job_for<Method::compute_clear_range> = &job_compute_clear_range;
inline std::expected<std::string, values::ComputeError> job_compute_clear_range_and_return_ids(
    EngineState& state, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
    std::uint32_t end_col) {
  storage::ClearRangeAndReturnIds m{sheet, {start_row, start_col, end_row, end_col}};
  return mutation_text_reply(storage::plain_result(storage::execute_mutation(state, m)));
}
template <> inline constexpr auto job_for<Method::compute_clear_range_and_return_ids> =
    &job_compute_clear_range_and_return_ids;

// The cell's value as JSON ("null" when empty).
inline std::expected<std::string, values::ComputeError> job_compute_get_cell_value(EngineState& state,
                                                                                  base::SheetId sheet,
                                                                                  std::uint32_t row, std::uint32_t col) {
  if (auto ok = storage::check_cell_target(state, sheet, row, col); !ok) return std::unexpected(ok.error());
  const values::CellValue* v = state.mirror->value_at(sheet, row, col);
  std::string out;
  json::TextWriter w(out);
  values::write_cell_value(w, v ? *v : values::CellValue{});
  return out;
}
template <> inline constexpr auto job_for<Method::compute_get_cell_value> = &job_compute_get_cell_value;

// The text an editor starts from: "=formula" or the stored value's text.
inline std::expected<std::string, values::ComputeError> job_compute_get_value_for_editing(EngineState& state,
                                                                                         base::SheetId sheet,
                                                                                         std::uint32_t row,
                                                                                         std::uint32_t col) {
  if (auto ok = storage::check_cell_target(state, sheet, row, col); !ok) return std::unexpected(ok.error());
  return storage::read_cell_at(state, sheet, row, col);
}
template <> inline constexpr auto job_for<Method::compute_get_value_for_editing> = &job_compute_get_value_for_editing;

// A1 text in identity form, as the record's JSON text.
inline std::expected<std::string, values::ComputeError> job_compute_to_identity_formula(EngineState& state,
                                                                                       base::SheetId sheet,
                                                                                       std::string formula_a1) {
  auto converted = storage::to_identity_formula(state, sheet, formula_a1);
  if (!converted) return std::unexpected(std::move(converted.error()));
  return formula::write_identity_formula_json(*converted);
}
template <> inline constexpr auto job_for<Method::compute_to_identity_formula> = &job_compute_to_identity_formula;

// Undo, redo and groups; sync with other replicas; identity formulas shown in A1 form.
template <> inline constexpr auto job_for<Method::compute_undo> = &job_compute_undo;
template <> inline constexpr auto job_for<Method::compute_redo> = &job_compute_redo;
template <> inline constexpr auto job_for<Method::compute_can_undo> = &job_compute_can_undo;
template <> inline constexpr auto job_for<Method::compute_can_redo> = &job_compute_can_redo;
template <> inline constexpr auto job_for<Method::compute_get_undo_state> = &job_compute_get_undo_state;
template <> inline constexpr auto job_for<Method::compute_begin_undo_group> = &job_compute_begin_undo_group;
template <> inline constexpr auto job_for<Method::compute_end_undo_group> = &job_compute_end_undo_group;
template <> inline constexpr auto job_for<Method::compute_encode_state_vector> = &job_compute_encode_state_vector;
template <> inline constexpr auto job_for<Method::compute_encode_diff> = &job_compute_encode_diff;
template <> inline constexpr auto job_for<Method::compute_apply_sync_update> = &job_compute_apply_sync_update;
template <> inline constexpr auto job_for<Method::compute_to_a1_display> = &job_compute_to_a1_display;
// Every formula recalculated, with iteration settings for this run only.
inline std::expected<scheduler::RecalcResult, values::ComputeError> job_compute_full_recalc(
    EngineState& state, scheduler::RecalcOptions options) {
  return scheduler::recalc_full_with_options(*state.scheduler, *state.mirror, options);
}
template <> inline constexpr auto job_for<Method::compute_full_recalc> = &job_compute_full_recalc;

}  // namespace runtime
