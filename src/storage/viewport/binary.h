// The two binary viewport requests of a sheet: a full payload of a
// rectangle, or, when the host scrolled from the rectangle it asked for last,
// only the strip that came into view. Both keep the sheet's implicit entry in
// the viewport registry (its last rectangle and how many palette entries the
// host holds).
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "base/id.h"
#include "storage/storage_engine.h"
#include "storage/viewport/input.h"
#include "values/compute_error.h"

namespace storage {

// A payload counts rows and columns in 16 bits and holds a record per cell.
inline constexpr std::uint32_t kMaxViewportAxis = 65'535;
inline constexpr std::uint64_t kMaxViewportCells = 2'000'000;

// Refuses a rectangle the payload cannot describe, before any work.
std::expected<void, values::ComputeError> check_viewport_rect(const ViewportRect& rect);

// The strip of `next` to send when the host holds `last`; none when the two
// do not overlap (a full payload is due). The strip may be all of `next`.
std::optional<ViewportRect> delta_strip(const ViewportRect& next, const ViewportRect& last);

std::expected<std::vector<std::uint8_t>, values::ComputeError> get_viewport_binary(StorageEngine& engine,
                                                                                   base::SheetId sheet,
                                                                                   const ViewportRect& rect,
                                                                                   bool show_formulas);
std::expected<std::vector<std::uint8_t>, values::ComputeError> get_viewport_binary_delta(StorageEngine& engine,
                                                                                         base::SheetId sheet,
                                                                                         const ViewportRect& rect,
                                                                                         bool show_formulas);

// Forgets every viewport of the sheet, implicit and registered alike; the
// palette stays.
void reset_sheet_viewports(StorageEngine& engine, base::SheetId sheet);

}  // namespace storage
