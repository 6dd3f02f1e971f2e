#include "storage/viewport/binary.h"

#include <fmt/format.h>

#include "storage/viewport/payload.h"

namespace storage {
namespace {

std::uint16_t palette_length(const StorageEngine& engine, base::SheetId sheet) {
  auto it = engine.palettes.find(sheet);
  return it == engine.palettes.end() ? 0 : static_cast<std::uint16_t>(it->second.formats.size());
}

void remember(StorageEngine& engine, base::SheetId sheet, const ViewportRect& rect) {
  RegisteredViewport& v = engine.viewports.try_emplace(sheet_viewport_id(sheet), RegisteredViewport{sheet}).first->second;
  v.start_row = rect.start_row;
  v.start_col = rect.start_col;
  v.end_row = rect.end_row;
  v.end_col = rect.end_col;
  v.palette_count = palette_length(engine, sheet);
}

std::vector<std::uint8_t> full_payload(StorageEngine& engine, base::SheetId sheet, const ViewportRect& rect,
                                       bool show_formulas) {
  const ViewportInput in = build_viewport_input(engine, sheet, rect, 0, show_formulas);
  remember(engine, sheet, rect);
  return encode_viewport(in, ViewportMode::Full, 0);
}

}  // namespace

std::expected<void, values::ComputeError> check_viewport_rect(const ViewportRect& rect) {
  const std::uint32_t rows = rect.rows(), cols = rect.cols();
  if (rows > kMaxViewportAxis || cols > kMaxViewportAxis)
    return std::unexpected(values::ComputeError::invalid_input(
        fmt::format("viewport of {} rows and {} columns is too large: at most {} rows and {} columns", rows, cols,
                    kMaxViewportAxis, kMaxViewportAxis)));
  if (std::uint64_t{rows} * cols > kMaxViewportCells)
    return std::unexpected(values::ComputeError::invalid_input(fmt::format(
        "viewport of {} cells is too large: at most {} cells", std::uint64_t{rows} * cols, kMaxViewportCells)));
  return {};
}

std::optional<ViewportRect> delta_strip(const ViewportRect& n, const ViewportRect& o) {
  const bool overlap = n.end_col > o.start_col && n.end_row > o.start_row && n.start_row < o.end_row &&
                       n.start_col < o.end_col;
  if (!overlap) return std::nullopt;
  if (n.start_row < o.start_row) {  // scrolled up
    if (n.start_col >= o.start_col && n.end_row <= o.end_row && n.end_col <= o.end_col)
      return ViewportRect{n.start_row, n.start_col, o.start_row, n.end_col};
    return n;
  }
  if (n.end_row > o.end_row) {  // scrolled down
    if (n.start_col >= o.start_col && n.end_col <= o.end_col)
      return ViewportRect{o.end_row, n.start_col, n.end_row, n.end_col};
    return n;
  }
  if (n.start_col < o.start_col) {  // scrolled left
    if (n.end_col <= o.end_col) return ViewportRect{n.start_row, n.start_col, n.end_row, o.start_col};
    return n;
  }
  if (n.end_col > o.end_col) return ViewportRect{n.start_row, o.end_col, n.end_row, n.end_col};  // scrolled right
  return n;
}

std::expected<std::vector<std::uint8_t>, values::ComputeError> get_viewport_binary(StorageEngine& engine,
                                                                                   base::SheetId sheet,
                                                                                   const ViewportRect& rect,
                                                                                   bool show_formulas) {
  if (auto ok = check_viewport_rect(rect); !ok) return std::unexpected(ok.error());
  return full_payload(engine, sheet, rect, show_formulas);
}

std::expected<std::vector<std::uint8_t>, values::ComputeError> get_viewport_binary_delta(StorageEngine& engine,
                                                                                         base::SheetId sheet,
                                                                                         const ViewportRect& rect,
                                                                                         bool show_formulas) {
  if (auto ok = check_viewport_rect(rect); !ok) return std::unexpected(ok.error());
  auto it = engine.viewports.find(sheet_viewport_id(sheet));
  if (it == engine.viewports.end()) return full_payload(engine, sheet, rect, show_formulas);
  const RegisteredViewport& last = it->second;
  const std::uint16_t base = last.palette_count;
  auto strip = delta_strip(rect, {last.start_row, last.start_col, last.end_row, last.end_col});
  if (!strip || strip->rows() == 0 || strip->cols() == 0) return full_payload(engine, sheet, rect, show_formulas);
  const ViewportInput in = build_viewport_input(engine, sheet, *strip, base, show_formulas);
  remember(engine, sheet, rect);
  return encode_viewport(in, ViewportMode::Delta, base);
}

void reset_sheet_viewports(StorageEngine& engine, base::SheetId sheet) {
  boost::unordered::erase_if(engine.viewports, [&](const auto& entry) { return entry.second.sheet_id == sheet; });
}

}  // namespace storage
