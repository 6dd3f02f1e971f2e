// The host's comment and note edits and queries over a sheet's "comments"
// map. Each edit is one "user" transaction (one undo step) and answers the
// viewport patches of the cells whose comment flag changed with its report.
//
//   auto reply = storage::add_cell_comment(engine, sheet, {cell_hex, "Hi", "Ann", {}, {}});
//   if (!reply) return reply.error();               // ComputeError
//
// Writers refuse a sheet the workbook lacks; a comment id that names nothing
// changes nothing and answers the empty patch set. Readers answer an unknown
// sheet as an empty one.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/comments.h"
#include "storage/cell_editing.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using CommentReply = std::expected<SetCellReply, values::ComputeError>;

struct CommentInput {
  std::string text;
  std::string author;
  std::optional<std::string> author_id;
  std::optional<std::string> parent_id;
};

// Adds a comment of one plain run to the cell named by its id text, kept as
// given. The report holds one "Set" change (row and column 4294967295 when
// the text names no placed cell) and the new comment as its data.
CommentReply add_cell_comment(StorageEngine& engine, base::SheetId sheet, std::string cell_ref, CommentInput input);
// The same for the cell at a position: a position without an identity gets
// one from the grid's binder, and a position past the sheet grows it, in the
// comment's transaction. Positions past the largest sheet are refused.
CommentReply add_comment_at(StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                            CommentInput input);

// Replaces the formatted text by one plain run; "content" stays.
CommentReply update_comment_text(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                                 std::string text);
CommentReply update_comment_mentions(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                                     std::string_view content, const std::vector<model::CommentMention>& mentions);
CommentReply set_note_visible(StorageEngine& engine, base::SheetId sheet, std::string_view id, bool visible);
CommentReply set_note_dimensions(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                                 std::optional<double> height, std::optional<double> width);
// Every comment whose thread or own id is `thread`.
CommentReply set_thread_resolved(StorageEngine& engine, base::SheetId sheet, std::string_view thread, bool resolved);

// Removes one comment (its replies stay); the cell keeps its flag while
// another comment names it.
CommentReply delete_comment(StorageEngine& engine, base::SheetId sheet, std::string_view id);
// Removes every comment naming the cell; one "Removed" change and the count
// as data, also when none was there.
CommentReply delete_cell_comments(StorageEngine& engine, base::SheetId sheet, std::string_view cell_ref);
// The same for the cell at a position; a position without an identity has
// nothing to remove and reports no change.
CommentReply delete_comments_at(StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
CommentReply clear_all_comments(StorageEngine& engine, base::SheetId sheet);
// Removes the comments whose cell is bound to no position; the count as data.
CommentReply clean_orphaned_comments(StorageEngine& engine, base::SheetId sheet);

// Queries.
std::vector<model::StoredComment> sheet_notes(const StorageEngine& engine, base::SheetId sheet);
std::uint32_t comment_entry_count(const StorageEngine& engine, base::SheetId sheet);
std::uint32_t note_count(const StorageEngine& engine, base::SheetId sheet);
// The comments whose thread or own id is `thread`, in thread order.
std::vector<model::StoredComment> comment_thread(const StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view thread);
// The comments of the cell at a position, in thread order; none without an identity there.
std::vector<model::StoredComment> comments_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col);
bool has_comments_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);
// Every comment of the workbook in sheet order, each as {"sheetId", "comment"}.
std::string workbook_comments_json(const StorageEngine& engine);

}  // namespace storage
