// The host's registered viewports: rectangles of sheets under ids of its
// choosing, which every edit reply patches. Not part of the document: never
// synced, saved or undone.
//
//   storage::register_viewport(engine, "grid-1", sheet, 0, 0, 40, 20);
//   std::string listed = storage::registered_viewports_json(engine);
#pragma once
#include <cstdint>
#include <expected>
#include <string>

#include "base/id.h"
#include "storage/storage_engine.h"
#include "storage/viewport/patch.h"
#include "values/compute_error.h"

namespace storage {

// Adds the entry or replaces the one under the id (its palette count goes
// back to 0). An id longer than 255 bytes is refused: no patch could carry it.
std::expected<void, values::ComputeError> register_viewport(StorageEngine& engine, std::string id,
                                                            base::SheetId sheet, std::uint32_t start_row,
                                                            std::uint32_t start_col, std::uint32_t end_row,
                                                            std::uint32_t end_col);
// Moves a registered entry; an unknown id changes nothing.
void update_viewport_bounds(StorageEngine& engine, const std::string& id, std::uint32_t start_row,
                            std::uint32_t start_col, std::uint32_t end_row, std::uint32_t end_col);
void unregister_viewport(StorageEngine& engine, const std::string& id);
// [[id, sheet hex, start_row, start_col, end_row, end_col], ...] in the
// table's order; "[]" when empty.
std::string registered_viewports_json(const StorageEngine& engine);

}  // namespace storage
