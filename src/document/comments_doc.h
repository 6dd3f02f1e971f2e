// Stored comments in a sheet's "comments" map: one nested map per comment,
// keyed by its id text.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "crdt/doc.h"
#include "model/comments.h"

namespace document {

// The entries of a comment's map, in writer order: "id", "cellRef",
// "author" and "resolved" (null when unset) always; "runs" and "mentions"
// as JSON text when not empty; the rest when present; numbers as floats.
crdt::PrelimMap comment_to_doc_entries(const model::StoredComment& comment);

// None when the entry is no map or lacks a text "id" or "cellRef". Unusable
// members read as absent; a "runs" or "mentions" text that does not read
// gives an empty list.
std::optional<model::StoredComment> read_comment(const crdt::Out& entry);

// The sheet's "comments" map; none when the sheet or the map is missing.
std::optional<crdt::MapRef> get_sheet_comments_map(const crdt::MapRef& sheets, std::string_view sheet_id_text);

// Edits of one comment's map inside the caller's transaction; times are
// milliseconds since 1970, stored as numbers.
// The formatted text: "runs" and "modifiedAt"; "content" stays.
void write_comment_runs(crdt::Txn& txn, crdt::MapRef& entry, const std::vector<model::RichTextRun>& runs,
                        std::uint64_t now_ms);
// The content with its mentions ("contentType" "mention"); "runs" stay.
void write_comment_mentions(crdt::Txn& txn, crdt::MapRef& entry, std::string_view content,
                            const std::vector<model::CommentMention>& mentions, std::uint64_t now_ms);
void write_comment_resolved(crdt::Txn& txn, crdt::MapRef& entry, bool resolved);
void write_note_visible(crdt::Txn& txn, crdt::MapRef& entry, bool visible);
// Each size given; none given writes nothing.
void write_note_dimensions(crdt::Txn& txn, crdt::MapRef& entry, std::optional<double> height,
                           std::optional<double> width);

// Every readable comment of the sheet, its keys in comment key order.
std::vector<model::StoredComment> read_sheet_comments(const crdt::MapRef& sheets, std::string_view sheet_id_text);

}  // namespace document
