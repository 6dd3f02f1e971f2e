// Stored comments in a sheet's "comments" map: one nested map per comment,
// keyed by its id text.
#pragma once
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

// Every readable comment of the sheet, its keys in comment key order.
std::vector<model::StoredComment> read_sheet_comments(const crdt::MapRef& sheets, std::string_view sheet_id_text);

}  // namespace document
