#include "document/comments_doc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/keys.h"
#include "document/reads.h"

namespace document {
namespace {

using model::StoredComment;

std::optional<std::string> text_of(const crdt::MapRef& m, std::string_view k) {
  const crdt::Out out = m.get(k);
  const crdt::Any* v = crdt::as_any(out);
  if (v == nullptr || !v->is<std::string>()) return std::nullopt;
  return v->as<std::string>();
}
std::optional<double> number_of(const crdt::MapRef& m, std::string_view k) {
  const crdt::Out out = m.get(k);
  const crdt::Any* v = crdt::as_any(out);
  if (v == nullptr || !v->is<double>()) return std::nullopt;
  return v->as<double>();
}
std::optional<bool> bool_of(const crdt::MapRef& m, std::string_view k) {
  const crdt::Out out = m.get(k);
  const crdt::Any* v = crdt::as_any(out);
  if (v == nullptr || !v->is<bool>()) return std::nullopt;
  return v->as<bool>();
}

// Times truncate; negative and NaN read as 0.
std::optional<std::uint64_t> time_of(const crdt::MapRef& m, std::string_view k) {
  auto n = number_of(m, k);
  if (!n) return std::nullopt;
  if (!(*n > 0)) return 0;
  if (*n >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(*n);
}
std::optional<std::uint32_t> u32_of(const crdt::MapRef& m, std::string_view k) {
  auto n = number_of(m, k);
  if (!n) return std::nullopt;
  if (!(*n > 0)) return 0;
  if (*n >= 4294967295.0) return UINT32_MAX;
  return static_cast<std::uint32_t>(*n);
}

void put(crdt::PrelimMap& out, std::string_view k, crdt::Any v) { out.entries.emplace_back(std::string(k), std::move(v)); }
void put_opt(crdt::PrelimMap& out, std::string_view k, const std::optional<std::string>& v) {
  if (v) put(out, k, crdt::Any(*v));
}
template <class N>
void put_num(crdt::PrelimMap& out, std::string_view k, const std::optional<N>& v) {
  if (v) put(out, k, crdt::Any(static_cast<double>(*v)));
}

}  // namespace

crdt::PrelimMap comment_to_doc_entries(const StoredComment& c) {
  crdt::PrelimMap out;
  put(out, "id", crdt::Any(c.id));
  put(out, key::kCommentCellRef, crdt::Any(c.cell_ref));
  put(out, "author", crdt::Any(c.author));
  put_opt(out, "authorId", c.author_id);
  put_opt(out, "authorEmail", c.author_email);
  put_num(out, "createdAt", c.created_at);
  put_num(out, key::kCommentModifiedAt, c.modified_at);
  if (!c.runs.empty()) put(out, key::kCommentRuns, crdt::Any(model::rich_text_runs_json(c.runs)));
  put_opt(out, key::kCommentContent, c.content);
  put_opt(out, "threadId", c.thread_id);
  put_opt(out, "parentId", c.parent_id);
  put(out, key::kCommentResolved, c.resolved ? crdt::Any(*c.resolved) : crdt::Any(nullptr));
  put_opt(out, "personId", c.person_id);
  put_opt(out, "timestamp", c.timestamp);
  put_opt(out, "xrUid", c.xr_uid);
  put_num(out, "shapeId", c.shape_id);
  put_opt(out, "extLstXml", c.ext_lst_xml);
  if (c.content_type) put(out, key::kCommentContentType, crdt::Any(std::string(model::comment_content_type_text(*c.content_type))));
  if (!c.mentions.empty()) put(out, key::kCommentMentions, crdt::Any(model::comment_mentions_json(c.mentions)));
  if (c.comment_type) put(out, "commentType", crdt::Any(std::string(model::comment_type_text(*c.comment_type))));
  if (c.visible) put(out, key::kNoteVisible, crdt::Any(*c.visible));
  put_num(out, key::kNoteHeight, c.note_height);
  put_num(out, key::kNoteWidth, c.note_width);
  return out;
}

std::optional<StoredComment> read_comment(const crdt::Out& entry) {
  auto m = crdt::as_map(entry);
  if (!m) return std::nullopt;
  auto id = text_of(*m, "id");
  auto cell_ref = text_of(*m, key::kCommentCellRef);
  if (!id || !cell_ref) return std::nullopt;
  StoredComment c;
  c.id = std::move(*id);
  c.cell_ref = std::move(*cell_ref);
  c.author = text_of(*m, "author").value_or("");
  c.author_id = text_of(*m, "authorId");
  c.author_email = text_of(*m, "authorEmail");
  c.created_at = time_of(*m, "createdAt");
  c.modified_at = time_of(*m, key::kCommentModifiedAt);
  if (auto t = text_of(*m, key::kCommentRuns)) c.runs = model::read_rich_text_runs(*t).value_or(std::vector<model::RichTextRun>{});
  c.content = text_of(*m, key::kCommentContent);
  c.thread_id = text_of(*m, "threadId");
  c.parent_id = text_of(*m, "parentId");
  c.resolved = bool_of(*m, key::kCommentResolved);
  c.person_id = text_of(*m, "personId");
  c.timestamp = text_of(*m, "timestamp");
  c.xr_uid = text_of(*m, "xrUid");
  c.shape_id = u32_of(*m, "shapeId");
  c.ext_lst_xml = text_of(*m, "extLstXml");
  if (auto t = text_of(*m, key::kCommentContentType)) c.content_type = model::parse_comment_content_type(*t);
  if (auto t = text_of(*m, key::kCommentMentions))
    c.mentions = model::read_comment_mentions(*t).value_or(std::vector<model::CommentMention>{});
  if (auto t = text_of(*m, "commentType")) c.comment_type = model::parse_comment_type(*t);
  c.visible = bool_of(*m, key::kNoteVisible);
  c.note_height = number_of(*m, key::kNoteHeight);
  c.note_width = number_of(*m, key::kNoteWidth);
  return c;
}

void write_comment_runs(crdt::Txn& txn, crdt::MapRef& entry, const std::vector<model::RichTextRun>& runs,
                        std::uint64_t now_ms) {
  entry.set(txn, key::kCommentRuns, crdt::Any(model::rich_text_runs_json(runs)));
  entry.set(txn, key::kCommentModifiedAt, crdt::Any(static_cast<double>(now_ms)));
}

void write_comment_mentions(crdt::Txn& txn, crdt::MapRef& entry, std::string_view content,
                            const std::vector<model::CommentMention>& mentions, std::uint64_t now_ms) {
  entry.set(txn, key::kCommentContent, crdt::Any(std::string(content)));
  entry.set(txn, key::kCommentContentType,
            crdt::Any(std::string(model::comment_content_type_text(model::CommentContentType::Mention))));
  entry.set(txn, key::kCommentMentions, crdt::Any(model::comment_mentions_json(mentions)));
  entry.set(txn, key::kCommentModifiedAt, crdt::Any(static_cast<double>(now_ms)));
}

void write_comment_resolved(crdt::Txn& txn, crdt::MapRef& entry, bool resolved) {
  entry.set(txn, key::kCommentResolved, crdt::Any(resolved));
}

void write_note_visible(crdt::Txn& txn, crdt::MapRef& entry, bool visible) {
  entry.set(txn, key::kNoteVisible, crdt::Any(visible));
}

void write_note_dimensions(crdt::Txn& txn, crdt::MapRef& entry, std::optional<double> height,
                           std::optional<double> width) {
  if (height) entry.set(txn, key::kNoteHeight, crdt::Any(*height));
  if (width) entry.set(txn, key::kNoteWidth, crdt::Any(*width));
}

std::optional<crdt::MapRef> get_sheet_comments_map(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  return get_sheet_submap(sheets, sheet_id_text, key::kComments);
}

std::vector<StoredComment> read_sheet_comments(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  std::vector<StoredComment> out;
  auto comments = get_sheet_comments_map(sheets, sheet_id_text);
  if (!comments) return out;
  std::vector<std::string> keys = comments->keys();
  std::stable_sort(keys.begin(), keys.end(), model::comment_key_less);
  for (const std::string& k : keys)
    if (auto c = read_comment(comments->get(k))) out.push_back(std::move(*c));
  return out;
}

}  // namespace document
