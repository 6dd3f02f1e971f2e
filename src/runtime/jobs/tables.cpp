// Tables and table styles.
#include <cstdint>
#include <string>

#include "document/keys.h"
#include "json/record_io.h"
#include "model/cell_format.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/slicer_styles.h"
#include "storage/table_format.h"

namespace runtime {
namespace {

// The layer the cell's table style gives it, or null outside every table.
std::string job_compute_resolve_table_format_at_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                     std::uint32_t col) {
  auto format = storage::resolve_table_format_at_cell(state, sheet, row, col);
  return format ? json::to_json(*format) : "null";
}

// The workbook's default table style, a text or null.
std::expected<std::string, values::ComputeError> job_compute_set_default_table_style_id(EngineState& state,
                                                                                       OptionalTextArgument style_id) {
  return mutation_text_reply(storage::set_default_style(state, document::key::kDefaultTableStyleId, style_id.text));
}
std::string job_compute_get_default_table_style_id(EngineState& state) {
  return optional_text_json(storage::get_default_style(state, document::key::kDefaultTableStyleId));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/tables.def"
};

}  // namespace

const std::span<const JobEntry> tables_jobs{entries};

}  // namespace runtime
