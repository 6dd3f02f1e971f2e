// A sheet's engine-side state beside the document: its grid index read from
// the document, its formulas registered with the scheduler, its removal from
// the compute side.
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "document/workbook_document.h"
#include "model/snapshot.h"
#include "scheduler/recalc.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

// From the sheet's "rowOrder" and "colOrder"; with both missing or empty,
// fresh identities for the snapshot's rows and columns. Every snapshot cell
// whose id reads is bound at its place (the grid grows to it).
std::expected<std::unique_ptr<base::GridIndex>, values::ComputeError> load_grid_index(
    const document::WorkbookStorage& storage, base::SheetId sheet, const model::SheetSnapshot& snapshot,
    std::shared_ptr<base::IdAllocator> allocator);

// The mirror's hidden rows of the sheet as the document has them now.
void load_mirror_hidden_rows(mirror::CellMirror& mirror, const document::WorkbookStorage& storage, base::SheetId sheet);

// Parses, binds and registers the formulas of the sheets' cells; the graph's
// range index waits for the caller (the full recalculation rebuilds it).
void register_sheet_formulas(scheduler::Scheduler& s, mirror::CellMirror& mirror,
                             std::span<const model::SheetSnapshot> sheets);

// The sheet's cells into the mirror and their formulas into the scheduler.
std::expected<void, values::ComputeError> add_compute_sheet(scheduler::Scheduler& s, StorageEngine& e,
                                                            model::SheetSnapshot sheet);

// Formulas whose kept text names `sheet_name` (letter case and normal form
// aside) are parsed again: a sheet that came, went or was renamed binds or
// unbinds their references. Returns the cells registered again.
std::vector<base::CellId> rebind_formulas_naming(scheduler::Scheduler& s, mirror::CellMirror& mirror,
                                                 std::string_view sheet_name);

// Forgets the sheet's cells in the graph, the scheduler and the mirror, and
// the rectangles other formulas read on it; recalculates the formulas
// elsewhere that read its cells or name the sheet (they give #REF!).
scheduler::RecalcOutcome remove_compute_sheet(scheduler::Scheduler& s, StorageEngine& e, base::SheetId sheet);

}  // namespace storage
