// The pending change set and the viewport patches of an edit's reply: the
// edit records its recalculation (completed with display texts), and the
// reply encodes it for every registered viewport of each changed sheet.
//
//   storage::set_pending_recalc(engine, recalc);       // recalc gains display texts
//   std::vector<std::uint8_t> patches = storage::encode_viewport_patches(engine);
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "base/id.h"
#include "scheduler/recalc_result.h"
#include "storage/storage_engine.h"
#include "storage/viewport/patch.h"

namespace storage {

// Refreshes the conditional formats of the change set's sheets that have
// them, fills the display texts into `recalc` and keeps a copy of it as the
// pending change set; one never encoded is kept under it, the newer entries
// winning for the same cell, position or spill.
void set_pending_recalc(StorageEngine& engine, scheduler::RecalcResult& recalc);

// Takes the pending change set and answers its patch set: one patch per
// registered viewport of each sheet it touches, sheets in order of first
// appearance; 00 00 when nothing is pending or patched.
std::vector<std::uint8_t> encode_viewport_patches(StorageEngine& engine);
// The same entries, not yet framed.
KeyedPatches take_viewport_patch_entries(StorageEngine& engine);

// The patch set of one sheet's viewports for a change set of the caller's.
std::vector<std::uint8_t> encode_sheet_patches(StorageEngine& engine, scheduler::RecalcResult& changes,
                                               base::SheetId sheet);

void refresh_cf_for_changed_sheets(StorageEngine& engine, const scheduler::RecalcResult& changes);

// The distinct sheets of the changed cells, then of the projection changes,
// in order of first appearance; texts that are no ids are passed over.
std::vector<base::SheetId> sheets_of_changes(const scheduler::RecalcResult& changes);

// A cell of a sheet to draw again after a change that went round the
// recalculation (a format, a table style, a peer's format change).
struct RenderedCell {
  base::CellId cell;
  std::uint32_t row = 0, col = 0;
};

// Re-renders the cells (value, layered format, display text, marks) with
// their palette indexes, adding new formats to the sheet's palette, and
// answers one patch per registered viewport of the sheet carrying the
// palette entries added; the palette grows even when no viewport is
// registered.
KeyedPatches cells_patch_entries(StorageEngine& engine, base::SheetId sheet, std::span<const RenderedCell> cells);
std::vector<std::uint8_t> encode_cells_patch(StorageEngine& engine, base::SheetId sheet,
                                             std::span<const RenderedCell> cells);

// Adds every position inside every registered viewport of the sheet (with
// its value from the mirror) to the changed cells, skipping positions listed
// already; a sheet reloaded from the document is drawn again this way.
void add_viewport_cells_as_changes(const StorageEngine& engine, base::SheetId sheet, scheduler::RecalcResult& changes);

}  // namespace storage
