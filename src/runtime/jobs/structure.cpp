// Rows, columns, merges, cell identities and positions.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/writer.h"
#include "model/query_results.h"
#include "runtime/arguments.h"
#include "storage/cell_identity_queries.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/autofit.h"
#include "storage/cell_relocation.h"
#include "storage/merge_methods.h"
#include "storage/mutation_executor.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_presentation.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_sizes.h"
#include "storage/structure_edit.h"

namespace runtime {

// A batch of sizes answers one pair per index; past this many it is refused
// before any job is sent.
constexpr std::uint64_t kMaxSizeBatch = 1'048'576;

struct SizeBatchCheck {
  static std::optional<std::string> check(const base::SheetId&, const std::uint32_t& start, const std::uint32_t& end) {
    if (end < start) return std::nullopt;
    const std::uint64_t count = std::uint64_t{end} - start + 1;
    if (count <= kMaxSizeBatch) return std::nullopt;
    return fmt::format("a size batch holds at most {} indexes; {} to {} asks for {}", kMaxSizeBatch, start, end, count);
  }
};
template <> struct ArgumentCheck<Method::compute_get_row_heights_batch> : SizeBatchCheck {};
template <> struct ArgumentCheck<Method::compute_get_col_widths_batch> : SizeBatchCheck {};
template <> struct ArgumentCheck<Method::compute_get_col_widths_batch_chars> : SizeBatchCheck {};

namespace {

using values::ComputeError;

// One row's height in pixels, stored in points.
std::expected<std::string, ComputeError> job_compute_set_row_height(EngineState& state, base::SheetId sheet,
                                                                    std::uint32_t row, double height_px) {
  if (auto ok = storage::check_row_height_points(storage::height_px_to_points(height_px)); !ok)
    return std::unexpected(std::move(ok.error()));
  return mutation_text_reply(storage::set_row_height_px(state, sheet, row, height_px));
}

// One column's width in pixels, stored in characters.
std::expected<std::string, ComputeError> job_compute_set_col_width(EngineState& state, base::SheetId sheet,
                                                                   std::uint32_t col, double width_px) {
  if (auto ok = storage::check_col_width_chars(storage::width_px_to_chars(width_px)); !ok)
    return std::unexpected(std::move(ok.error()));
  return mutation_text_reply(storage::set_col_width_px(state, sheet, col, width_px));
}
std::expected<std::string, ComputeError> job_compute_set_col_width_chars(EngineState& state, base::SheetId sheet,
                                                                         std::uint32_t col, double width_chars) {
  if (auto ok = storage::check_col_width_chars(width_chars); !ok) return std::unexpected(std::move(ok.error()));
  return mutation_text_reply(storage::set_col_width_chars(state, sheet, col, width_chars));
}

// Listed rows or columns hidden or shown; one visibility change per listed index.
std::expected<std::string, ComputeError> job_compute_hide_rows(EngineState& state, base::SheetId sheet,
                                                               storage::IndexList rows) {
  return mutation_text_reply(storage::set_rows_hidden(state, sheet, rows.items, true));
}
std::expected<std::string, ComputeError> job_compute_unhide_rows(EngineState& state, base::SheetId sheet,
                                                                 storage::IndexList rows) {
  return mutation_text_reply(storage::set_rows_hidden(state, sheet, rows.items, false));
}
std::expected<std::string, ComputeError> job_compute_hide_columns(EngineState& state, base::SheetId sheet,
                                                                  storage::IndexList cols) {
  return mutation_text_reply(storage::set_cols_hidden(state, sheet, cols.items, true));
}
std::expected<std::string, ComputeError> job_compute_unhide_columns(EngineState& state, base::SheetId sheet,
                                                                    storage::IndexList cols) {
  return mutation_text_reply(storage::set_cols_hidden(state, sheet, cols.items, false));
}

// Rows and columns sized to their contents, all sizes of a call one undo step.
std::expected<std::string, ComputeError> job_compute_auto_fit_rows_and_set(EngineState& state, base::SheetId sheet,
                                                                           storage::IndexList rows) {
  return mutation_text_reply(storage::auto_fit_rows_and_set(state, sheet, rows.items));
}
std::expected<std::string, ComputeError> job_compute_auto_fit_columns_and_set(EngineState& state, base::SheetId sheet,
                                                                              storage::IndexList cols) {
  return mutation_text_reply(storage::auto_fit_columns_and_set(state, sheet, cols.items));
}
std::expected<std::string, ComputeError> job_compute_auto_fit_column_and_set(EngineState& state, base::SheetId sheet,
                                                                             std::uint32_t col) {
  const std::uint32_t cols[] = {col};
  return mutation_text_reply(storage::auto_fit_columns_and_set(state, sheet, cols));
}

// Merges: the rectangles' ends are included.
using RectEdit = std::expected<storage::MutationResult, ComputeError> (*)(storage::StorageEngine&, base::SheetId,
                                                                         const storage::CellRect&);
std::expected<std::string, ComputeError> rect_reply(RectEdit edit, EngineState& state, base::SheetId sheet,
                                                    std::uint32_t sr, std::uint32_t sc, std::uint32_t er,
                                                    std::uint32_t ec) {
  return mutation_text_reply(edit(state, sheet, {sr, sc, er, ec}));
}
std::expected<std::string, ComputeError> job_compute_merge_range(EngineState& state, base::SheetId sheet,
                                                                 std::uint32_t sr, std::uint32_t sc, std::uint32_t er,
                                                                 std::uint32_t ec) {
  return rect_reply(&storage::merge_range, state, sheet, sr, sc, er, ec);
}
std::expected<std::string, ComputeError> job_compute_unmerge_range(EngineState& state, base::SheetId sheet,
                                                                   std::uint32_t sr, std::uint32_t sc,
                                                                   std::uint32_t er, std::uint32_t ec) {
  return rect_reply(&storage::unmerge_range, state, sheet, sr, sc, er, ec);
}
std::expected<std::string, ComputeError> job_compute_merge_across(EngineState& state, base::SheetId sheet,
                                                                  std::uint32_t sr, std::uint32_t sc, std::uint32_t er,
                                                                  std::uint32_t ec) {
  return rect_reply(&storage::merge_across, state, sheet, sr, sc, er, ec);
}
std::expected<std::string, ComputeError> job_compute_merge_and_center(EngineState& state, base::SheetId sheet,
                                                                      std::uint32_t sr, std::uint32_t sc,
                                                                      std::uint32_t er, std::uint32_t ec) {
  return rect_reply(&storage::merge_and_center, state, sheet, sr, sc, er, ec);
}
std::expected<std::string, ComputeError> job_compute_clear_all_merges(EngineState& state, base::SheetId sheet) {
  return mutation_text_reply(storage::clear_all_merges(state, sheet));
}
std::expected<std::string, ComputeError> job_compute_validate_and_clean_merges(EngineState& state,
                                                                               base::SheetId sheet) {
  return mutation_text_reply(storage::validate_and_clean_merges(state, sheet));
}
bool job_compute_is_merge_origin(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return storage::is_merge_origin(state, sheet, row, col);
}
// "[true,8]": whether a merge would set values aside, and how many.
std::string job_compute_check_merge_data_loss(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                              std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  auto [lost, count] = storage::check_merge_data_loss(state, sheet, {start_row, start_col, end_row, end_col});
  return std::string(lost ? "[true," : "[false,") + std::to_string(count) + "]";
}

// Hidden rows and columns, and sizes as the host reads them: pixels, or
// characters for the "chars" queries. Unknown sheets answer defaults.
std::string indexes_json(const std::vector<std::uint32_t>& indexes) {
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (std::uint32_t i : indexes) w.uinteger(i);
  w.end_array();
  return out;
}
std::string job_compute_get_hidden_rows(EngineState& state, base::SheetId sheet) {
  return indexes_json(storage::read_hidden_indexes(state.storage, sheet, true));
}
std::string job_compute_get_hidden_columns(EngineState& state, base::SheetId sheet) {
  return indexes_json(storage::read_hidden_indexes(state.storage, sheet, false));
}
bool job_compute_is_row_hidden_query(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return storage::is_row_hidden(state.storage, sheet, row);
}
bool job_compute_is_col_hidden_query(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return storage::is_col_hidden(state.storage, sheet, col);
}

double row_height_px(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return storage::row_height_px(storage::read_row_height(state.storage, sheet, row, state.grid(sheet)));
}
double col_width_px(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return storage::col_width_px(storage::read_col_width(state.storage, sheet, col, state.grid(sheet)));
}
double col_width_chars(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return storage::read_col_width(state.storage, sheet, col, state.grid(sheet));
}

double job_compute_get_row_height_query(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return row_height_px(state, sheet, row);
}
double job_compute_get_col_width_query(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return col_width_px(state, sheet, col);
}
double job_compute_get_col_width_chars_query(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return col_width_chars(state, sheet, col);
}
double job_compute_get_default_row_height(EngineState& state, base::SheetId sheet) {
  return storage::row_height_px(storage::default_row_height_points(state.storage, sheet));
}
double job_compute_get_default_col_width(EngineState& state, base::SheetId sheet) {
  return storage::col_width_px(storage::default_col_width_chars(state.storage, sheet));
}
double job_compute_get_default_col_width_chars(EngineState& state, base::SheetId sheet) {
  return storage::default_col_width_chars(state.storage, sheet);
}

// [[index,size],...] from start to end, both included; "[]" when end < start.
using SizeOf = double (*)(EngineState&, base::SheetId, std::uint32_t);
std::string size_batch_json(SizeOf size_of, EngineState& state, base::SheetId sheet, std::uint32_t start,
                            std::uint32_t end) {
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (std::uint64_t i = start; i <= end; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    w.begin_array();
    w.uinteger(index);
    w.number(size_of(state, sheet, index));
    w.end_array();
  }
  w.end_array();
  return out;
}
std::string job_compute_get_row_heights_batch(EngineState& state, base::SheetId sheet, std::uint32_t start,
                                              std::uint32_t end) {
  return size_batch_json(&row_height_px, state, sheet, start, end);
}
std::string job_compute_get_col_widths_batch(EngineState& state, base::SheetId sheet, std::uint32_t start,
                                             std::uint32_t end) {
  return size_batch_json(&col_width_px, state, sheet, start, end);
}
std::string job_compute_get_col_widths_batch_chars(EngineState& state, base::SheetId sheet, std::uint32_t start,
                                                   std::uint32_t end) {
  return size_batch_json(&col_width_chars, state, sheet, start, end);
}

// Rows and columns inserted or deleted, or cells moved.
std::expected<BytesAndText, ComputeError> job_compute_structure_change(EngineState& state, base::SheetId sheet,
                                                                       model::StructureChange change) {
  return edit_reply(storage::structure_change(state, sheet, change));
}
// Whole columns when the cells shift sideways, else whole rows; the other
// pair of arguments plays no part.
std::expected<BytesAndText, ComputeError> job_compute_insert_cells_with_shift(EngineState& state, base::SheetId sheet,
                                                                              std::uint32_t row, std::uint32_t col,
                                                                              std::uint32_t row_count,
                                                                              std::uint32_t col_count, bool shift_right) {
  if (shift_right) return edit_reply(storage::structure_change(state, sheet, model::InsertCols{col, col_count, {}}));
  return edit_reply(storage::structure_change(state, sheet, model::InsertRows{row, row_count, {}}));
}
std::expected<BytesAndText, ComputeError> job_compute_delete_cells_with_shift(EngineState& state, base::SheetId sheet,
                                                                              std::uint32_t row, std::uint32_t col,
                                                                              std::uint32_t row_count,
                                                                              std::uint32_t col_count, bool shift_left) {
  if (shift_left) return edit_reply(storage::structure_change(state, sheet, model::DeleteCols{col, col_count, {}}));
  return edit_reply(storage::structure_change(state, sheet, model::DeleteRows{row, row_count, {}}));
}

// Values typed again elsewhere on the sheet; identities stay.
std::expected<BytesAndText, ComputeError> job_compute_relocate_cells(EngineState& state, base::SheetId sheet,
                                                                     std::uint32_t src_start_row,
                                                                     std::uint32_t src_start_col,
                                                                     std::uint32_t src_end_row, std::uint32_t src_end_col,
                                                                     std::uint32_t target_row, std::uint32_t target_col) {
  return edit_reply(storage::relocate_cell_values(
      state, sheet, {src_start_row, src_start_col, src_end_row, src_end_col}, target_row, target_col));
}

// Whole cells moved with their identities, through the executor.
std::expected<std::string, ComputeError> job_compute_relocate_cells_yrs(
    EngineState& state, base::SheetId source_sheet, std::uint32_t src_start_row, std::uint32_t src_start_col,
    std::uint32_t src_end_row, std::uint32_t src_end_col, base::SheetId target_sheet, std::uint32_t target_row,
    std::uint32_t target_col) {
  storage::RelocateCells k{source_sheet, target_sheet, {src_start_row, src_start_col, src_end_row, src_end_col},
                           target_row, target_col};
  return mutation_text_reply(storage::plain_result(storage::execute_mutation(state, k)));
}

std::expected<std::string, ComputeError> job_compute_update_cell_position(EngineState& state, base::SheetId sheet,
                                                                          std::string cell_id_hex, std::uint32_t new_row,
                                                                          std::uint32_t new_col) {
  return mutation_text_reply(storage::update_cell_position(state, sheet, cell_id_hex, new_row, new_col));
}

std::expected<std::string, ComputeError> job_compute_get_or_create_cell_id(EngineState& state, base::SheetId sheet,
                                                                           std::uint32_t row, std::uint32_t col) {
  return mutation_text_reply(storage::get_or_create_cell_id(state, sheet, row, col));
}
bool job_compute_can_do_structure_op(EngineState& state, base::SheetId sheet, std::string operation) {
  return storage::can_do_structure_op(state, sheet, operation);
}

std::string optional_id_json(const std::optional<std::string>& id) {
  if (!id) return "null";
  std::string out;
  json::append_escaped(out, *id);
  return out;
}
std::string job_compute_get_cell_id_at(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return optional_id_json(storage::grid_cell_id_text(state, sheet, row, col));
}
std::string job_compute_get_cell_id_at_yrs(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                           std::uint32_t col) {
  return optional_id_json(storage::document_cell_id_text(state, sheet, row, col));
}
// The sheet argument is checked by the frame but plays no part: every sheet is searched.
std::string job_compute_get_cell_position(EngineState& state, base::SheetId, std::string cell_id_hex) {
  return model::query_result_json(storage::cell_position_by_hex(state, cell_id_hex));
}
std::string job_compute_resolve_cell_positions(EngineState& state, TextListArgument cell_id_hexes) {
  std::vector<std::optional<model::CellLocation>> out;
  out.reserve(cell_id_hexes.items.size());
  for (const std::string& hex : cell_id_hexes.items) out.push_back(storage::cell_position_by_hex(state, hex));
  return model::query_result_json(out);
}
std::string job_compute_get_merge_at_cell_query(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                std::uint32_t col) {
  return model::write_merge_at_cell(storage::merge_at_cell_query(state, sheet, row, col));
}
std::string job_compute_get_merge_at_cell_spatial(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                  std::uint32_t col) {
  return model::write_merge_at_cell(storage::merge_at_cell_spatial(state, sheet, row, col));
}
std::string job_compute_get_all_merges_in_sheet(EngineState& state, base::SheetId sheet) {
  return model::serialize_merge_regions(storage::all_merges_in_sheet(state, sheet));
}

// Freezing one axis keeps the other's count as stored.
std::expected<std::string, ComputeError> job_compute_freeze_rows(EngineState& state, base::SheetId sheet,
                                                                 std::uint32_t count) {
  const auto [rows, cols] = storage::read_frozen_panes(state.storage, sheet);
  (void)rows;
  return mutation_text_reply(storage::set_frozen_panes(state, sheet, count, cols));
}
std::expected<std::string, ComputeError> job_compute_freeze_columns(EngineState& state, base::SheetId sheet,
                                                                    std::uint32_t count) {
  const auto [rows, cols] = storage::read_frozen_panes(state.storage, sheet);
  (void)cols;
  return mutation_text_reply(storage::set_frozen_panes(state, sheet, rows, count));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/structure.def"
};

}  // namespace

const std::span<const JobEntry> structure_jobs{entries};

}  // namespace runtime
