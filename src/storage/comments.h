// The comment look-ups and clean-ups of a sheet, and its copy step.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "model/comments.h"
#include "storage/sheet_copy_step.h"

namespace storage {

// The sheet's comments whose "cellRef" equals `cell_ref` exactly, in comment
// order; empty when the sheet or its "comments" map is missing.
std::vector<model::StoredComment> comments_for_cell(const crdt::MapRef& sheets, base::SheetId sheet,
                                                    std::string_view cell_ref);

// Removes them in one "user" transaction; the number removed.
std::size_t delete_comments_for_cell(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                                     std::string_view cell_ref);

// Keys of the comments whose cell id is bound to no position of the sheet.
// A comment on a bound but empty cell is kept.
std::vector<std::string> orphaned_comment_keys(const crdt::MapRef& comments, const crdt::MapRef& sheet_map);

// Copy step: the copied comments get fresh ids (threads and replies follow)
// and name the copy's cells.
void copy_sheet_comments(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                         const CopiedCellIds& copied_cells);

}  // namespace storage
