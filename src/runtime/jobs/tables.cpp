// Tables and table styles.
#include <cstdint>
#include <string>

#include "json/record_io.h"
#include "model/cell_format.h"
#include "runtime/jobs/job_entry.h"
#include "storage/table_format.h"

namespace runtime {
namespace {

// The layer the cell's table style gives it, or null outside every table.
std::string job_compute_resolve_table_format_at_cell(EngineState& state, base::SheetId sheet, std::uint32_t row,
                                                     std::uint32_t col) {
  auto format = storage::resolve_table_format_at_cell(state, sheet, row, col);
  return format ? json::to_json(*format) : "null";
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/tables.def"
};

}  // namespace

const std::span<const JobEntry> tables_jobs{entries};

}  // namespace runtime
