// Bringing the engine in line with its document after changes it did not
// write itself (a peer's update, an undo, a redo), and the report of them.
//
//   doc.apply_update(bytes);                         // observers record it
//   auto reply = storage::resync_from_document(engine);
//   if (!reply) return reply.error();                // ComputeError
//   send(reply->patches, reply->result.serialize());
#pragma once
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/observers.h"
#include "scheduler/recalc.h"
#include "storage/cell_editing.h"
#include "storage/storage_engine.h"

namespace storage {

// The cell bound at the crossing of a row id and a column id in a sheet's
// "cellGrid" map; none for anything that is not readable hexadecimal text.
std::optional<base::CellId> cell_grid_lookup_id(const crdt::MapRef& cell_grid, std::string_view row_id_hex,
                                                std::string_view col_id_hex);

// Whether the cell may take a place on `sheet`: true when the mirror holds it
// nowhere else, or on another sheet whose document no longer holds it (a cut
// and paste across sheets), which it then leaves (registration, grid binding,
// mirror record); false while that sheet still holds it.
bool release_moved_cell(StorageEngine& engine, base::SheetId sheet, base::CellId cell);

// Writes each changed cell as the document holds it now into the mirror and
// the grid index, clears removed ones, registers and recalculates.
scheduler::RecalcOutcome apply_remote_cell_changes(StorageEngine& engine,
                                                   std::span<const document::CellChange> changes);

struct AppliedChanges {
  scheduler::RecalcResult result;
  document::ObservedChanges changes;
};
// Takes the observed change log and applies it to the derived state.
std::expected<AppliedChanges, values::ComputeError> apply_observed_changes(StorageEngine& engine);

// Applies the observed changes and reports them like an edit. When that
// fails, the engine's state is rebuilt from the document before the error
// goes back, so a half-applied batch never lingers.
std::expected<SetCellReply, values::ComputeError> resync_from_document(StorageEngine& engine);

// The same for writes a job made to the document with the observers
// listening (so the engine follows them as it follows a peer's): the
// report, with their viewport patches left pending for the next encoding.
std::expected<MutationResult, values::ComputeError> follow_own_writes(StorageEngine& engine);

// Appends `more` to `into`: lists in order, counters summed, maxima kept.
void merge_recalc_results(scheduler::RecalcResult& into, scheduler::RecalcResult&& more);

}  // namespace storage
