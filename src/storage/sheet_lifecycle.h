// Sheets as a whole: creating, deleting, moving and reordering them in the
// workbook document, each in one "user" transaction (one undo step) with
// the engine's own observers muted, and the engine state beside the
// document kept in step (grid, layout, merge cache, mirror, scheduler,
// viewports, palettes, conditional-format cache, defined names).
//
//   auto made = storage::create_sheet(engine, "");       // "Sheet<n>"
//   if (!made) return made.error();
//   std::string id = made->id;                            // 32 hex digits
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/snapshot.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

struct NewSheet {
  std::string id;  // 32 lowercase hex digits
  MutationResult result;
};

// Appends an empty sheet of 100 rows and 26 columns under the name (the
// empty name: the next default name); the sheet-name rules apply first.
std::expected<NewSheet, values::ComputeError> create_sheet(StorageEngine& engine, std::string_view name);

// The document part and the engine state of a new sheet, without the name
// rules (the caller applied them or needs none).
std::expected<NewSheet, values::ComputeError> create_sheet_in_document(StorageEngine& engine, std::string name);

// A copy of the sheet right after it, under the name (the empty name: the
// next default name); the sheet-name rules apply first.
std::expected<NewSheet, values::ComputeError> copy_sheet(StorageEngine& engine, base::SheetId source,
                                                         std::string_view new_name);

// Gives the sheet the name and rewrites, in the same transaction, every
// stored formula that names it; refused for a sheet the workbook lacks.
std::expected<MutationResult, values::ComputeError> rename_sheet(StorageEngine& engine, base::SheetId sheet,
                                                                 std::string_view new_name);

// Every stored cell formula ("f" and the identity template) whose sheet
// parts name `old_name` (letter case and normal form aside) written with the
// new name, in the caller's transaction; string literals stay as they are.
void rewrite_sheet_references(StorageEngine& engine, crdt::Txn& txn, std::string_view old_name,
                              std::string_view new_name);

// Removes the sheet with everything tied to it and recalculates the formulas
// that read it (they give #REF!). Refused for the last sheet, the last
// visible sheet and a sheet the workbook lacks.
std::expected<MutationResult, values::ComputeError> delete_sheet(StorageEngine& engine, base::SheetId sheet);

// Puts the sheet at min(index, count - 1) of the tab order.
std::expected<MutationResult, values::ComputeError> move_sheet(StorageEngine& engine, base::SheetId sheet,
                                                               std::uint32_t new_index);

// Replaces the tab order with the listed ids (UUID texts); every check
// precedes the write, and the current order writes nothing.
std::expected<MutationResult, values::ComputeError> reorder_sheets(StorageEngine& engine,
                                                                   const std::vector<std::string>& new_order);

// The compute side alone (the document is not touched): a sheet from its
// snapshot, or a sheet's removal; formulas elsewhere that name it follow.
std::expected<MutationResult, values::ComputeError> add_compute_sheet_from_snapshot(StorageEngine& engine,
                                                                                    model::SheetSnapshot snapshot);
std::expected<MutationResult, values::ComputeError> remove_compute_sheet_and_recalc(StorageEngine& engine,
                                                                                    base::SheetId sheet);

// Sheets whose stored name differs from the mirror's (an undo or a peer
// renamed them) take the stored name; formulas naming the old or the new
// name are registered again. Returns those formulas for recalculation.
std::vector<base::CellId> apply_sheet_name_changes(StorageEngine& engine, std::span<const base::SheetId> sheets);

// The engine state kept per sheet beside the document and the mirror: grid,
// layout, merge and conditional-format caches, viewports (host and
// implicit) and the palette.
void forget_sheet_state(StorageEngine& engine, base::SheetId sheet);

// The scheduler's tab positions as the document lists the sheets now.
void refresh_scheduler_sheet_order(StorageEngine& engine);

}  // namespace storage
