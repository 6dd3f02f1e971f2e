// Viewports and the pixel geometry of sheets.
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/jobs/job_entry.h"
#include "json/writer.h"
#include "model/position_records.h"
#include "storage/cell_identity_queries.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "storage/viewport/binary.h"
#include "storage/viewport/registry.h"

namespace runtime {
namespace {

// Without a layout (an unknown sheet) every row is 20 pixels high and every
// column 72 wide.
constexpr double kFallbackRowPx = 20.0;
constexpr double kFallbackColPx = 72.0;

const storage::LayoutIndex* axis_layout(const EngineState& state, base::SheetId sheet, bool rows) {
  auto it = state.layouts.find(sheet);
  if (it == state.layouts.end()) return nullptr;
  return rows ? &it->second.rows : &it->second.cols;
}

double position(const EngineState& state, base::SheetId sheet, std::uint32_t index, bool rows) {
  if (const auto* layout = axis_layout(state, sheet, rows)) return layout->offset_of(index);
  return static_cast<double>(index) * (rows ? kFallbackRowPx : kFallbackColPx);
}

std::uint32_t index_at(const EngineState& state, base::SheetId sheet, double pixel, bool rows) {
  if (const auto* layout = axis_layout(state, sheet, rows)) return layout->index_at_offset(pixel);
  const double i = std::trunc(pixel / (rows ? kFallbackRowPx : kFallbackColPx));
  if (!(i > 0)) return 0;
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  return i >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(i);
}

double size(const EngineState& state, base::SheetId sheet, std::uint32_t index, bool rows) {
  if (const auto* layout = axis_layout(state, sheet, rows)) return layout->size_of(index);
  return rows ? kFallbackRowPx : kFallbackColPx;
}

double job_compute_get_row_position(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return position(state, sheet, row, true);
}
double job_compute_get_col_position(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return position(state, sheet, col, false);
}
std::uint32_t job_compute_get_row_at_pixel(EngineState& state, base::SheetId sheet, double y) {
  return index_at(state, sheet, y, true);
}
std::uint32_t job_compute_get_col_at_pixel(EngineState& state, base::SheetId sheet, double x) {
  return index_at(state, sheet, x, false);
}
double job_compute_get_row_height_from_index(EngineState& state, base::SheetId sheet, std::uint32_t row) {
  return size(state, sheet, row, true);
}
double job_compute_get_col_width_from_index(EngineState& state, base::SheetId sheet, std::uint32_t col) {
  return size(state, sheet, col, false);
}

using Payload = std::expected<std::vector<std::uint8_t>, values::ComputeError>;

Payload job_compute_get_viewport_binary(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                        std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                        bool show_formulas) {
  return storage::get_viewport_binary(state, sheet, {start_row, start_col, end_row, end_col}, show_formulas);
}
Payload job_compute_get_viewport_binary_delta(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                              std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col,
                                              bool show_formulas) {
  return storage::get_viewport_binary_delta(state, sheet, {start_row, start_col, end_row, end_col}, show_formulas);
}

std::expected<std::string, values::ComputeError> job_compute_register_viewport(
    EngineState& state, std::string viewport_id, base::SheetId sheet, std::uint32_t start_row, std::uint32_t start_col,
    std::uint32_t end_row, std::uint32_t end_col) {
  if (auto ok = storage::register_viewport(state, std::move(viewport_id), sheet, start_row, start_col, end_row, end_col);
      !ok)
    return std::unexpected(std::move(ok.error()));
  return storage::MutationResult{}.serialize();
}
std::string job_compute_update_viewport_bounds(EngineState& state, std::string viewport_id, std::uint32_t start_row,
                                               std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col) {
  storage::update_viewport_bounds(state, viewport_id, start_row, start_col, end_row, end_col);
  return storage::MutationResult{}.serialize();
}
std::string job_compute_unregister_viewport(EngineState& state, std::string viewport_id) {
  storage::unregister_viewport(state, viewport_id);
  return storage::MutationResult{}.serialize();
}
std::string job_compute_get_registered_viewports(EngineState& state) {
  return storage::registered_viewports_json(state);
}

std::string job_compute_reset_sheet_viewports(EngineState& state, base::SheetId sheet) {
  storage::reset_sheet_viewports(state, sheet);
  return storage::MutationResult{}.serialize();
}
std::string job_compute_reset_viewport_state(EngineState& state, base::SheetId sheet) {
  return job_compute_reset_sheet_viewports(state, sheet);
}

bool job_compute_is_projection_source(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return storage::is_projection_source(state, sheet, row, col);
}
bool job_compute_is_projected_position(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                       std::uint32_t col) {
  return storage::is_projected_position(state, sheet, row, col);
}
std::string job_compute_get_projection_range(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                             std::uint32_t col) {
  auto range = storage::projection_range(state, sheet, row, col);
  return range ? model::serialize_range_rect(*range) : "null";
}
std::string job_compute_get_projection_source(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col) {
  auto source = storage::projection_source(state, sheet, row, col);
  return source ? fmt::format(R"({{"row":{},"col":{}}})", source->first, source->second) : "null";
}
std::string job_compute_get_viewport_projection_data(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                                     std::uint32_t start_col, std::uint32_t end_row,
                                                     std::uint32_t end_col) {
  std::string out = "[";
  for (const auto& p : storage::projections_in_viewport(state, sheet, {start_row, start_col, end_row, end_col})) {
    if (out.size() > 1) out += ',';
    out += fmt::format(R"({{"originRow":{},"originCol":{},"rows":{},"cols":{}}})", p.origin_row, p.origin_col, p.rows,
                       p.cols);
  }
  return out + "]";
}
std::string job_compute_get_merges_in_viewport_spatial(EngineState& state, base::SheetId sheet,
                                                       std::uint32_t start_row, std::uint32_t start_col,
                                                       std::uint32_t end_row, std::uint32_t end_col) {
  return model::serialize_range_rects(
      storage::merges_in_viewport_spatial(state, sheet, {start_row, start_col, end_row, end_col}));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/viewports.def"
};

}  // namespace

const std::span<const JobEntry> viewports_jobs{entries};

}  // namespace runtime
