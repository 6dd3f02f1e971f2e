// The comment look-ups and clean-ups of a sheet, and its copy step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <expected>
#include <optional>

#include "base/grid_index.h"
#include "base/id.h"
#include "crdt/doc.h"
#include "model/comments.h"
#include "storage/mutation_result.h"
#include "storage/sheet_copy_step.h"
#include "values/compute_error.h"

namespace storage {

// The sheet's comments whose "cellRef" equals `cell_ref` exactly, in comment
// order; empty when the sheet or its "comments" map is missing.
std::vector<model::StoredComment> comments_for_cell(const crdt::MapRef& sheets, base::SheetId sheet,
                                                    std::string_view cell_ref);

// Removes them in one "user" transaction; the number removed.
std::size_t delete_comments_for_cell(StorageEngine& engine, base::SheetId sheet, std::string_view cell_ref);

struct NewComment {
  std::string cell_ref;
  std::vector<model::RichTextRun> runs;
  std::string author;
  std::optional<std::string> author_id;
  std::optional<std::string> parent_id;
};
// Adds a comment with a fresh 32-digit id, created now, in one "user"
// transaction. A reply joins its parent's thread (the parent id itself when
// the parent is unknown or has no thread). Fails when the sheet has no
// comments map.
std::expected<model::StoredComment, values::ComputeError> add_comment_record(StorageEngine& engine,
                                                                             base::SheetId sheet, NewComment input);
// The same inside the caller's open transaction.
std::expected<model::StoredComment, values::ComputeError> add_comment_record(StorageEngine& engine, crdt::Txn& txn,
                                                                             base::SheetId sheet, NewComment input);
// Comment times: whole milliseconds since 1970, 0 before it.
std::uint64_t comment_clock_ms();
std::optional<model::StoredComment> get_comment_by_id(const crdt::MapRef& sheets, base::SheetId sheet,
                                                      std::string_view id);
bool has_comment_for_cell(const crdt::MapRef& sheets, base::SheetId sheet, std::string_view cell_ref);
// Nothing when the sheet, map or key is missing.
void remove_comment(StorageEngine& engine, base::SheetId sheet, std::string_view id);

// Positions of the cell-reference texts whose cell id is bound in the
// sheet's grid, in list order; the rest are skipped.
std::vector<base::GridPos> comment_positions(const StorageEngine& engine, base::SheetId sheet,
                                             const std::vector<std::string>& cell_refs);

// Keys of the comments whose cell id is bound to no position of the sheet.
// A comment on a bound but empty cell is kept.
std::vector<std::string> orphaned_comment_keys(const crdt::MapRef& comments, const crdt::MapRef& sheet_map);

// Copy step: the copied comments get fresh ids (threads and replies follow)
// and name the copy's cells.
void copy_sheet_comments(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                         const CopiedCellIds& copied_cells);

// The result with the comment's reply form as its data.
MutationResult with_comment_data(MutationResult result, const model::StoredComment& comment);

// The patch set that redraws the cells at `positions` on the sheet's
// viewports, with the comment flag when `flagged`; a cell that still has a
// comment keeps its flag either way.
std::vector<std::uint8_t> comment_indicator_patches(StorageEngine& engine, base::SheetId sheet,
                                                    const std::vector<base::GridPos>& positions, bool flagged);

}  // namespace storage
