// Rows, columns, merges, cell identities and positions.
#include <cstdint>
#include <expected>
#include <string>

#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/merge_methods.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_sizes.h"
#include "storage/structure_edit.h"

namespace runtime {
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
bool job_compute_can_do_structure_op(EngineState& state, base::SheetId sheet, std::string operation) {
  return storage::can_do_structure_op(state, sheet, operation);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/structure.def"
};

}  // namespace

const std::span<const JobEntry> structure_jobs{entries};

}  // namespace runtime
