// Comments, notes, charts, floating objects, sparklines, hyperlinks.
#include <cstdint>
#include <expected>
#include <string>

#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/cell_hyperlinks.h"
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

constexpr JobEntry entries[] = {
#include "runtime/jobs/objects.def"
};

}  // namespace

const std::span<const JobEntry> objects_jobs{entries};

}  // namespace runtime
