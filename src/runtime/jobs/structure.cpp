// Rows, columns, merges, cell identities and positions.
#include <cstdint>
#include <expected>
#include <string>

#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_sizes.h"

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

constexpr JobEntry entries[] = {
#include "runtime/jobs/structure.def"
};

}  // namespace

const std::span<const JobEntry> structure_jobs{entries};

}  // namespace runtime
