#include "storage/comments.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/id_allocator.h"
#include "document/comments_doc.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/pending_changes.h"
#include "storage/storage_engine.h"
#include "storage/viewport/decorations.h"

namespace storage {

namespace key = document::key;

std::vector<model::StoredComment> comments_for_cell(const crdt::MapRef& sheets, base::SheetId sheet,
                                                    std::string_view cell_ref) {
  std::vector<model::StoredComment> out = document::read_sheet_comments(sheets, base::id_hex(sheet));
  std::erase_if(out, [&](const model::StoredComment& c) { return c.cell_ref != cell_ref; });
  model::sort_comments(out);
  return out;
}

std::size_t delete_comments_for_cell(StorageEngine& engine, base::SheetId sheet, std::string_view cell_ref) {
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(sheet));
  if (!comments) return 0;
  std::vector<std::string> doomed;
  for (const std::string& k : comments->keys())
    if (auto c = document::read_comment(comments->get(k)); c && c->cell_ref == cell_ref) doomed.push_back(k);
  if (doomed.empty()) return 0;
  auto txn = user_transaction(engine);
  for (const std::string& k : doomed) comments->remove(*txn, k);
  return doomed.size();
}

std::uint64_t comment_clock_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

std::expected<model::StoredComment, values::ComputeError> add_comment_record(StorageEngine& engine,
                                                                             base::SheetId sheet, NewComment input) {
  const std::string sheet_hex = base::id_hex(sheet);
  if (!document::get_sheet_comments_map(engine.storage.sheets, sheet_hex))
    return std::unexpected(values::ComputeError::sheet_not_found(sheet_hex));
  auto txn = user_transaction(engine);
  return add_comment_record(engine, *txn, sheet, std::move(input));
}

std::expected<model::StoredComment, values::ComputeError> add_comment_record(StorageEngine& engine, crdt::Txn& txn,
                                                                             base::SheetId sheet, NewComment input) {
  const std::string sheet_hex = base::id_hex(sheet);
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, sheet_hex);
  if (!comments) return std::unexpected(values::ComputeError::sheet_not_found(sheet_hex));
  auto fresh = engine.client_allocator->allocate();
  if (!fresh) return std::unexpected(values::ComputeError::invalid_input(base::kIdAllocatorExhausted));
  model::StoredComment c;
  c.id = base::id_hex(*fresh);
  c.cell_ref = std::move(input.cell_ref);
  c.author = std::move(input.author);
  c.author_id = std::move(input.author_id);
  c.runs = std::move(input.runs);
  c.created_at = comment_clock_ms();
  if (input.parent_id) {
    auto parent = document::read_comment(comments->get(*input.parent_id));
    c.thread_id = parent && parent->thread_id ? *parent->thread_id : *input.parent_id;
    c.parent_id = std::move(input.parent_id);
  } else {
    c.thread_id = c.id;
  }
  comments->set(txn, c.id, document::comment_to_doc_entries(c));
  return c;
}

std::optional<model::StoredComment> get_comment_by_id(const crdt::MapRef& sheets, base::SheetId sheet,
                                                      std::string_view id) {
  auto comments = document::get_sheet_comments_map(sheets, base::id_hex(sheet));
  if (!comments) return std::nullopt;
  return document::read_comment(comments->get(id));
}

bool has_comment_for_cell(const crdt::MapRef& sheets, base::SheetId sheet, std::string_view cell_ref) {
  auto comments = document::get_sheet_comments_map(sheets, base::id_hex(sheet));
  if (!comments) return false;
  for (const std::string& k : comments->keys())
    if (auto c = document::read_comment(comments->get(k)); c && c->cell_ref == cell_ref) return true;
  return false;
}

void remove_comment(StorageEngine& engine, base::SheetId sheet, std::string_view id) {
  auto comments = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(sheet));
  if (!comments || !comments->contains(id)) return;
  auto txn = user_transaction(engine);
  comments->remove(*txn, id);
}

std::vector<base::GridPos> comment_positions(const StorageEngine& engine, base::SheetId sheet,
                                             const std::vector<std::string>& cell_refs) {
  std::vector<base::GridPos> out;
  const base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr) return out;
  for (const std::string& ref : cell_refs)
    if (auto id = base::parse_id_hex(ref))
      if (auto pos = grid->pos_of(base::CellId{*id})) out.push_back(*pos);
  return out;
}

std::vector<std::string> orphaned_comment_keys(const crdt::MapRef& comments, const crdt::MapRef& sheet_map) {
  auto positions = crdt::as_map(sheet_map.get(key::kCellPos));
  std::vector<std::string> out;
  for (const std::string& k : comments.keys()) {
    auto c = document::read_comment(comments.get(k));
    if (c && !(positions && positions->contains(c->cell_ref))) out.push_back(k);
  }
  std::sort(out.begin(), out.end());
  return out;
}

MutationResult with_comment_data(MutationResult result, const model::StoredComment& comment) {
  result.data = model::comment_json(comment);
  return result;
}

std::vector<std::uint8_t> comment_indicator_patches(StorageEngine& engine, base::SheetId sheet,
                                                    const std::vector<base::GridPos>& positions, bool flagged) {
  const std::string sheet_hex = base::id_hex(sheet);
  const base::GridIndex* grid = engine.grid(sheet);
  scheduler::RecalcResult changes;
  for (const base::GridPos& p : positions) {
    scheduler::ChangedCell c;
    if (grid != nullptr)
      if (auto id = grid->cell_at(p.row, p.col)) c.cell_id = base::id_hex(*id);
    c.sheet_id = sheet_hex;
    c.row = p.row, c.col = p.col;
    if (engine.mirror)
      if (const values::CellValue* v = engine.mirror->value_at(sheet, p.row, p.col)) c.value = *v;
    c.format_idx = 0;
    c.extra_flags = flagged ? kFlagComment : 0;
    changes.changed_cells.push_back(std::move(c));
  }
  return encode_sheet_patches(engine, changes, sheet);
}

void copy_sheet_comments(StorageEngine& engine, crdt::Txn& txn, base::SheetId /*source*/, base::SheetId target,
                         const CopiedCellIds& copied_cells) {
  auto copied = document::get_sheet_comments_map(engine.storage.sheets, base::id_hex(target));
  if (!copied) return;
  std::vector<std::string> keys = copied->keys();
  std::sort(keys.begin(), keys.end());
  std::vector<model::StoredComment> comments;
  boost::unordered_flat_map<std::string, std::string> fresh_ids;
  for (const std::string& k : keys) {
    auto c = document::read_comment(copied->get(k));
    if (!c) continue;
    auto fresh = engine.client_allocator->allocate();
    if (!fresh) continue;
    copied->remove(txn, k);
    fresh_ids.emplace(c->id, base::id_hex(*fresh));
    comments.push_back(std::move(*c));
  }
  const auto remap = [](const auto& table, std::string& text) {
    if (auto it = table.find(text); it != table.end()) text = it->second;
  };
  for (model::StoredComment& c : comments) {
    remap(fresh_ids, c.id);
    remap(copied_cells, c.cell_ref);
    if (c.thread_id) remap(fresh_ids, *c.thread_id);
    if (c.parent_id) remap(fresh_ids, *c.parent_id);
    copied->set(txn, c.id, document::comment_to_doc_entries(c));
  }
}

}  // namespace storage
