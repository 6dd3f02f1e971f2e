// Comments, notes, charts, floating objects, sparklines, hyperlinks.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "document/comments_doc.h"
#include "document/sparkline_doc.h"
#include "json/record_io.h"
#include "model/comments.h"
#include "model/sparkline_records.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/cell_hyperlinks.h"
#include "storage/comment_edits.h"
#include "storage/comments.h"
#include "storage/sparklines.h"
#include "storage/viewport/decorations.h"

namespace model {

// The mention list of a comment, read as a method argument.
std::expected<std::vector<CommentMention>, json::Error> read_argument_record(
    std::type_identity<std::vector<CommentMention>>, json::Cursor& c) {
  return json::read<std::vector<CommentMention>>(c);
}

}  // namespace model

namespace runtime {
namespace {

using TextReply = std::expected<std::string, values::ComputeError>;
using PairReply = std::expected<BytesAndText, values::ComputeError>;
using base::SheetId;

// Comments and notes. Cell, comment and thread ids are texts kept as given.
storage::CommentInput comment_input(std::string text, std::string author, OptionalTextArgument author_id,
                                    OptionalTextArgument parent_id) {
  return {std::move(text), std::move(author), std::move(author_id.text), std::move(parent_id.text)};
}
PairReply job_compute_add_comment(EngineState& state, SheetId sheet, std::string cell_id, std::string text,
                                  std::string author, OptionalTextArgument author_id, OptionalTextArgument parent_id) {
  return edit_reply(storage::add_cell_comment(state, sheet, std::move(cell_id),
                                              comment_input(std::move(text), std::move(author), std::move(author_id),
                                                            std::move(parent_id))));
}
PairReply job_compute_add_comment_by_position(EngineState& state, SheetId sheet, std::uint32_t row, std::uint32_t col,
                                              std::string text, std::string author, OptionalTextArgument author_id,
                                              OptionalTextArgument parent_id) {
  return edit_reply(storage::add_comment_at(state, sheet, row, col,
                                            comment_input(std::move(text), std::move(author), std::move(author_id),
                                                          std::move(parent_id))));
}
std::string job_compute_get_comment(EngineState& state, SheetId sheet, std::string comment_id) {
  auto c = storage::get_comment_by_id(state.storage.sheets, sheet, comment_id);
  return c ? model::serialize(*c) : "null";
}
PairReply job_compute_update_comment(EngineState& state, SheetId sheet, std::string comment_id, std::string text) {
  return edit_reply(storage::update_comment_text(state, sheet, comment_id, std::move(text)));
}
PairReply job_compute_update_comment_mentions(EngineState& state, SheetId sheet, std::string comment_id,
                                              std::string content, std::vector<model::CommentMention> mentions) {
  return edit_reply(storage::update_comment_mentions(state, sheet, comment_id, content, mentions));
}
PairReply job_compute_delete_comment(EngineState& state, SheetId sheet, std::string comment_id) {
  return edit_reply(storage::delete_comment(state, sheet, comment_id));
}
std::string job_compute_get_all_comments(EngineState& state, SheetId sheet) {
  return model::write_stored_comments(document::read_sheet_comments(state.storage.sheets, base::id_hex(sheet)));
}
std::string job_compute_get_all_notes(EngineState& state, SheetId sheet) {
  return model::write_stored_comments(storage::sheet_notes(state, sheet));
}
std::uint32_t job_compute_get_comment_count(EngineState& state, SheetId sheet) {
  return storage::comment_entry_count(state, sheet);
}
std::uint32_t job_compute_get_note_count(EngineState& state, SheetId sheet) { return storage::note_count(state, sheet); }
std::string job_compute_get_comment_thread(EngineState& state, SheetId sheet, std::string thread_id) {
  return model::write_stored_comments(storage::comment_thread(state, sheet, thread_id));
}
std::string job_compute_get_comments_for_cell(EngineState& state, SheetId sheet, std::string cell_id) {
  return model::write_stored_comments(storage::comments_for_cell(state.storage.sheets, sheet, cell_id));
}
std::string job_compute_get_comments_for_cell_by_position(EngineState& state, SheetId sheet, std::uint32_t row,
                                                          std::uint32_t col) {
  return model::write_stored_comments(storage::comments_at(state, sheet, row, col));
}
bool job_compute_has_comments(EngineState& state, SheetId sheet, std::string cell_id) {
  return storage::has_comment_for_cell(state.storage.sheets, sheet, cell_id);
}
bool job_compute_has_comments_by_position(EngineState& state, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return storage::has_comments_at(state, sheet, row, col);
}
PairReply job_compute_delete_comments_for_cell(EngineState& state, SheetId sheet, std::string cell_id) {
  return edit_reply(storage::delete_cell_comments(state, sheet, cell_id));
}
PairReply job_compute_delete_comments_for_cell_by_position(EngineState& state, SheetId sheet, std::uint32_t row,
                                                           std::uint32_t col) {
  return edit_reply(storage::delete_comments_at(state, sheet, row, col));
}
PairReply job_compute_clear_all_comments(EngineState& state, SheetId sheet) {
  return edit_reply(storage::clear_all_comments(state, sheet));
}
PairReply job_compute_validate_and_clean_comments(EngineState& state, SheetId sheet) {
  return edit_reply(storage::clean_orphaned_comments(state, sheet));
}
PairReply job_compute_set_note_visible(EngineState& state, SheetId sheet, std::string comment_id, bool visible) {
  return edit_reply(storage::set_note_visible(state, sheet, comment_id, visible));
}
PairReply job_compute_set_note_dimensions(EngineState& state, SheetId sheet, std::string comment_id,
                                          OptionalNumberArgument height, OptionalNumberArgument width) {
  return edit_reply(storage::set_note_dimensions(state, sheet, comment_id, height.value, width.value));
}
PairReply job_compute_set_thread_resolved(EngineState& state, SheetId sheet, std::string cell_id, bool resolved) {
  return edit_reply(storage::set_thread_resolved(state, sheet, cell_id, resolved));
}
std::string job_compute_get_all_comments_workbook(EngineState& state) { return storage::workbook_comments_json(state); }

// The url is data: stored as received, never opened or fetched.
TextReply job_compute_set_hyperlink(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                                    std::string url) {
  return mutation_text_reply(storage::set_cell_hyperlink(state, sheet, row, col, url));
}
TextReply job_compute_remove_hyperlink(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return mutation_text_reply(storage::remove_cell_hyperlink(state, sheet, row, col));
}
std::string job_compute_get_hyperlink(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return optional_text_json(storage::read_cell_hyperlink(state.storage, sheet, row, col));
}
TextReply job_compute_clear_hyperlinks_in_range(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                                std::uint32_t start_col, std::uint32_t end_row,
                                                std::uint32_t end_col) {
  return mutation_text_reply(
      storage::clear_cell_hyperlinks_in_range(state, sheet, start_row, start_col, end_row, end_col));
}

// Sparkline edits answer the empty report: their changes are listed nowhere.
TextReply sparkline_reply(storage::SparklineEdit edit) {
  if (!edit) return std::unexpected(std::move(edit.error()));
  return storage::MutationResult{}.serialize();
}

std::optional<crdt::MapRef> sparkline_store(EngineState& state, base::SheetId sheet) {
  return document::sheet_sparklines_map(state.storage.sheets, sheet);
}

template <class R>
std::string record_or_null(const std::optional<R>& record) {
  return record ? json::to_json(*record) : std::string("null");
}

TextReply job_compute_add_sparkline(EngineState& state, base::SheetId sheet, model::Sparkline sparkline) {
  return sparkline_reply(storage::add_sparkline(state, sheet, sparkline));
}
TextReply job_compute_update_sparkline(EngineState& state, base::SheetId sheet, std::string id,
                                       model::SparklineUpdate update) {
  return sparkline_reply(storage::update_sparkline(state, sheet, id, update));
}
TextReply job_compute_delete_sparkline(EngineState& state, base::SheetId sheet, std::string id) {
  return sparkline_reply(storage::delete_sparkline(state, sheet, id));
}
std::string job_compute_get_sparklines_in_sheet(EngineState& state, base::SheetId sheet) {
  auto store = sparkline_store(state, sheet);
  return json::to_json(store ? document::list_sparklines(*store) : std::vector<model::Sparkline>{});
}
std::string job_compute_get_sparkline(EngineState& state, base::SheetId sheet, std::string id) {
  auto store = sparkline_store(state, sheet);
  return record_or_null(store ? document::read_sparkline(store->get(id)) : std::nullopt);
}
std::string job_compute_get_sparkline_at_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                              std::uint32_t col) {
  auto store = sparkline_store(state, sheet);
  return record_or_null(store ? document::sparkline_at(*store, row, col) : std::nullopt);
}
TextReply job_compute_add_sparkline_group(EngineState& state, base::SheetId sheet, model::SparklineGroup group) {
  return sparkline_reply(storage::add_sparkline_group(state, sheet, group));
}
std::string job_compute_get_sparkline_group(EngineState& state, base::SheetId sheet, std::string id) {
  auto store = sparkline_store(state, sheet);
  return record_or_null(store ? document::read_sparkline_group(store->get(document::sparkline_group_key(id)))
                              : std::nullopt);
}
std::string job_compute_get_sparkline_groups_in_sheet(EngineState& state, base::SheetId sheet) {
  auto store = sparkline_store(state, sheet);
  return json::to_json(store ? document::list_sparkline_groups(*store) : std::vector<model::SparklineGroup>{});
}
TextReply job_compute_delete_sparkline_group(EngineState& state, base::SheetId sheet, std::string id,
                                             bool delete_sparklines) {
  return sparkline_reply(storage::delete_sparkline_group(state, sheet, id, delete_sparklines));
}
TextReply job_compute_clear_sparklines_in_range(EngineState& state, base::SheetId sheet, std::uint32_t start_row,
                                                std::uint32_t start_col, std::uint32_t end_row,
                                                std::uint32_t end_col) {
  return sparkline_reply(storage::clear_sparklines_in_range(state, sheet, start_row, start_col, end_row, end_col));
}
TextReply job_compute_clear_sparklines_for_sheet(EngineState& state, base::SheetId sheet) {
  return sparkline_reply(storage::clear_sparklines_for_sheet(state, sheet));
}
bool job_compute_has_sparkline(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return document::has_sparkline_at(state.storage.sheets, sheet, row, col);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/objects.def"
};

}  // namespace

const std::span<const JobEntry> objects_jobs{entries};

}  // namespace runtime
