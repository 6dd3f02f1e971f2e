// Comments, notes, charts, floating objects, sparklines, hyperlinks.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "document/sparkline_doc.h"
#include "json/record_io.h"
#include "model/sparkline_records.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/cell_hyperlinks.h"
#include "storage/sparklines.h"
#include "storage/viewport/decorations.h"

namespace runtime {
namespace {

using TextReply = std::expected<std::string, values::ComputeError>;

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
