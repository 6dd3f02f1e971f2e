#include "storage/comment_edits.h"

#include <utility>

#include "base/saturating_cast.h"
#include "document/comments_doc.h"
#include "document/reads.h"
#include "json/writer.h"
#include "mirror/cell_binding.h"
#include "storage/comments.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/viewport/decorations.h"

namespace storage {
namespace {

using values::ComputeError;

// Where a position must be written but the cell text names no placed cell.
constexpr std::uint32_t kUnknownPosition = 4294967295u;

SetCellReply empty_reply(MutationResult result = {}) { return SetCellReply{{0, 0}, std::move(result)}; }

std::expected<void, ComputeError> check_sheet(const StorageEngine& engine, base::SheetId sheet) {
  if (!document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet)))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

std::vector<model::RichTextRun> plain_runs(std::string text) {
  model::RichTextRun run;
  run.text = std::move(text);
  return {std::move(run)};
}

std::optional<base::GridPos> position_of(const StorageEngine& engine, base::SheetId sheet, const std::string& ref) {
  auto found = comment_positions(engine, sheet, {ref});
  if (found.empty()) return std::nullopt;
  return found.front();
}

MutationResult with_change(MutationResult result, base::SheetId sheet, std::string cell_ref,
                           std::optional<base::GridPos> pos, ChangeKind kind) {
  result.comment_changes.push_back(CommentChange{base::id_hex(sheet), std::move(cell_ref),
                                                 pos ? pos->row : kUnknownPosition,
                                                 pos ? pos->col : kUnknownPosition, kind});
  return result;
}

std::vector<std::uint8_t> patches_at(StorageEngine& engine, base::SheetId sheet, std::optional<base::GridPos> pos,
                                     bool flagged) {
  if (!pos) return {0, 0};
  return comment_indicator_patches(engine, sheet, {*pos}, flagged);
}

// Edits the map stored under `id` in one "user" transaction, when there is
// one (and, with `must_read`, it reads as a comment).
template <class Edit>
CommentReply edit_entry(StorageEngine& engine, base::SheetId sheet, std::string_view id, bool must_read, Edit edit) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(sheet));
  if (!comments) return empty_reply();
  const crdt::Out out = comments->get(id);
  auto entry = crdt::as_map(out);
  if (!entry || (must_read && !document::read_comment(out))) return empty_reply();
  auto txn = user_transaction(engine);
  edit(*txn, *entry);
  return empty_reply();
}

CommentReply added_reply(StorageEngine& engine, base::SheetId sheet, const model::StoredComment& added,
                         std::optional<base::GridPos> pos) {
  MutationResult result = with_change({}, sheet, added.cell_ref, pos, ChangeKind::Set);
  result = with_comment_data(std::move(result), added);
  return SetCellReply{patches_at(engine, sheet, pos, true), std::move(result)};
}

NewComment new_comment(std::string cell_ref, CommentInput input) {
  return NewComment{std::move(cell_ref), plain_runs(std::move(input.text)), std::move(input.author),
                    std::move(input.author_id), std::move(input.parent_id)};
}

std::vector<model::StoredComment> sheet_comments(const StorageEngine& engine, base::SheetId sheet) {
  return document::read_sheet_comments(engine.storage.sheets, base::id_hex(sheet));
}

bool is_note(const model::StoredComment& c) { return c.comment_type == model::CommentType::Note; }

}  // namespace

CommentReply add_cell_comment(StorageEngine& engine, base::SheetId sheet, std::string cell_ref, CommentInput input) {
  auto added = add_comment_record(engine, sheet, new_comment(std::move(cell_ref), std::move(input)));
  if (!added) return std::unexpected(std::move(added.error()));
  return added_reply(engine, sheet, *added, position_of(engine, sheet, added->cell_ref));
}

CommentReply add_comment_at(StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                            CommentInput input) {
  if (auto ok = check_sheet_position(row, col); !ok) return std::unexpected(ok.error());
  const std::string sheet_hex = base::id_hex(sheet);
  if (!engine.grid(sheet) || !document::get_sheet_comments_map(engine.storage.sheets, sheet_hex))
    return std::unexpected(ComputeError::sheet_not_found(sheet_hex));
  std::expected<model::StoredComment, ComputeError> added;
  {
    // Growth, the identity and the comment: one transaction, one undo step.
    auto txn = user_transaction(engine);
    if (!grow_sheet_to(engine, *txn, sheet, row, col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    auto cell = resolve_cell_id_at(engine, sheet, row, col);
    if (!cell) {
      auto made = mirror::cell_id_at_or_create(*engine.mirror, sheet, row, col, *engine.scheduler->id_allocator,
                                               engine.scheduler->identity_record);
      if (!made) return std::unexpected(std::move(made.error()));
      cell = *made;
    }
    added = add_comment_record(engine, *txn, sheet, new_comment(base::id_hex(*cell), std::move(input)));
  }
  if (!added) return std::unexpected(std::move(added.error()));
  return added_reply(engine, sheet, *added, base::GridPos{row, col});
}

CommentReply update_comment_text(StorageEngine& engine, base::SheetId sheet, std::string_view id, std::string text) {
  return edit_entry(engine, sheet, id, true, [&](crdt::Txn& txn, crdt::MapRef& entry) {
    document::write_comment_runs(txn, entry, plain_runs(std::move(text)), comment_clock_ms());
  });
}

CommentReply update_comment_mentions(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                                     std::string_view content, const std::vector<model::CommentMention>& mentions) {
  return edit_entry(engine, sheet, id, true, [&](crdt::Txn& txn, crdt::MapRef& entry) {
    document::write_comment_mentions(txn, entry, content, mentions, comment_clock_ms());
  });
}

CommentReply set_note_visible(StorageEngine& engine, base::SheetId sheet, std::string_view id, bool visible) {
  return edit_entry(engine, sheet, id, false,
                    [&](crdt::Txn& txn, crdt::MapRef& entry) { document::write_note_visible(txn, entry, visible); });
}

CommentReply set_note_dimensions(StorageEngine& engine, base::SheetId sheet, std::string_view id,
                                 std::optional<double> height, std::optional<double> width) {
  if (!height && !width) {
    if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
    return empty_reply();
  }
  return edit_entry(engine, sheet, id, false, [&](crdt::Txn& txn, crdt::MapRef& entry) {
    document::write_note_dimensions(txn, entry, height, width);
  });
}

CommentReply set_thread_resolved(StorageEngine& engine, base::SheetId sheet, std::string_view thread, bool resolved) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(sheet));
  if (!comments) return empty_reply();
  std::vector<crdt::MapRef> entries;
  for (const model::StoredComment& c : sheet_comments(engine, sheet))
    if (c.id == thread || c.thread_id == thread)
      if (auto entry = crdt::as_map(comments->get(c.id))) entries.push_back(*entry);
  if (entries.empty()) return empty_reply();
  auto txn = user_transaction(engine);
  for (crdt::MapRef& entry : entries) document::write_comment_resolved(*txn, entry, resolved);
  return empty_reply();
}

CommentReply delete_comment(StorageEngine& engine, base::SheetId sheet, std::string_view id) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  std::optional<base::GridPos> pos;
  if (auto c = get_comment_by_id(engine.storage.sheets, sheet, id)) pos = position_of(engine, sheet, c->cell_ref);
  remove_comment(engine, sheet, id);
  if (!pos) return empty_reply();
  const auto cell = resolve_cell_id_at(engine, sheet, pos->row, pos->col);
  const bool flagged = cell && has_comment_for_cell(engine.storage.sheets, sheet, base::id_hex(*cell));
  return SetCellReply{comment_indicator_patches(engine, sheet, {*pos}, flagged), MutationResult{}};
}

CommentReply delete_cell_comments(StorageEngine& engine, base::SheetId sheet, std::string_view cell_ref) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::size_t removed = delete_comments_for_cell(engine, sheet, cell_ref);
  const auto pos = position_of(engine, sheet, std::string(cell_ref));
  MutationResult result = with_change({}, sheet, std::string(cell_ref), pos, ChangeKind::Removed);
  result.data = json::Value::uinteger(removed);
  return SetCellReply{patches_at(engine, sheet, pos, false), std::move(result)};
}

CommentReply delete_comments_at(StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  if (auto ok = check_sheet_position(row, col); !ok) return std::unexpected(ok.error());
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const auto cell = resolve_cell_id_at(engine, sheet, row, col);
  if (!cell) {
    MutationResult result;
    result.data = json::Value::uinteger(0);
    return empty_reply(std::move(result));
  }
  const std::string cell_hex = base::id_hex(*cell);
  const std::size_t removed = delete_comments_for_cell(engine, sheet, cell_hex);
  const base::GridPos pos{row, col};
  MutationResult result = with_change({}, sheet, cell_hex, pos, ChangeKind::Removed);
  result.data = json::Value::uinteger(removed);
  return SetCellReply{patches_at(engine, sheet, pos, false), std::move(result)};
}

CommentReply clear_all_comments(StorageEngine& engine, base::SheetId sheet) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(sheet));
  if (!comments) return empty_reply();
  const std::vector<base::GridPos> positions =
      comment_positions(engine, sheet, comment_cell_refs(engine.storage, sheet));
  const std::vector<std::string> keys = comments->keys();
  if (!keys.empty()) {
    auto txn = user_transaction(engine);
    for (const std::string& k : keys) comments->remove(*txn, k);
  }
  if (positions.empty()) return empty_reply();
  return SetCellReply{comment_indicator_patches(engine, sheet, positions, false), MutationResult{}};
}

CommentReply clean_orphaned_comments(StorageEngine& engine, base::SheetId sheet) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  const std::string sheet_hex = base::id_hex(sheet);
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, sheet_hex);
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, sheet_hex);
  std::vector<std::string> doomed;
  if (comments && sheet_map) doomed = orphaned_comment_keys(*comments, *sheet_map);
  if (!doomed.empty()) {
    auto txn = user_transaction(engine);
    for (const std::string& k : doomed) comments->remove(*txn, k);
  }
  MutationResult result;
  result.data = json::Value::uinteger(doomed.size());
  return empty_reply(std::move(result));
}

std::vector<model::StoredComment> sheet_notes(const StorageEngine& engine, base::SheetId sheet) {
  std::vector<model::StoredComment> out = sheet_comments(engine, sheet);
  std::erase_if(out, [](const model::StoredComment& c) { return !is_note(c); });
  return out;
}

std::uint32_t comment_entry_count(const StorageEngine& engine, base::SheetId sheet) {
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(sheet));
  return comments ? base::saturating_int<std::uint32_t>(comments->size()) : 0;
}

std::uint32_t note_count(const StorageEngine& engine, base::SheetId sheet) {
  return base::saturating_int<std::uint32_t>(sheet_notes(engine, sheet).size());
}

std::vector<model::StoredComment> comment_thread(const StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view thread) {
  std::vector<model::StoredComment> out = sheet_comments(engine, sheet);
  std::erase_if(out, [&](const model::StoredComment& c) { return c.id != thread && c.thread_id != thread; });
  model::sort_comments(out);
  return out;
}

std::vector<model::StoredComment> comments_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col) {
  const auto cell = resolve_cell_id_at(engine, sheet, row, col);
  if (!cell) return {};
  return comments_for_cell(engine.storage.sheets, sheet, base::id_hex(*cell));
}

bool has_comments_at(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  const auto cell = resolve_cell_id_at(engine, sheet, row, col);
  return cell && has_comment_for_cell(engine.storage.sheets, sheet, base::id_hex(*cell));
}

std::string workbook_comments_json(const StorageEngine& engine) {
  json::Value items = json::Value::array();
  if (auto order = read_sheet_order(engine.storage))
    for (base::SheetId sheet : *order)
      for (const model::StoredComment& c : sheet_comments(engine, sheet)) {
        json::Value item = json::Value::object();
        item.insert("sheetId", json::Value::string(base::id_hex(sheet)));
        item.insert("comment", model::comment_json(c));
        items.push_back(std::move(item));
      }
  return json::to_text(items);
}

}  // namespace storage
