// Cell formats and styles of the workbook.
#include <expected>
#include <string>

#include "json/spec.h"
#include "model/settings_records.h"
#include "runtime/jobs/job_entry.h"
#include "storage/mutation_result.h"
#include "storage/workbook_settings.h"

namespace model {

std::expected<ThemeData, json::Error> read_argument_record(std::type_identity<ThemeData>, json::Cursor& c) {
  return json::read<ThemeData>(c);
}

}  // namespace model

namespace runtime {
namespace {

// Fixed: the workbook's styles do not change it.
std::string job_compute_get_default_font(EngineState&) { return R"({"name":"Calibri","size":11,"color":"#000000"})"; }

std::string job_compute_set_culture(EngineState& state, std::string culture) {
  storage::set_culture(state, culture);
  return storage::MutationResult{}.serialize();
}
std::string job_compute_set_workbook_theme(EngineState& state, model::ThemeData theme) {
  storage::apply_workbook_theme(state, theme);
  return storage::MutationResult{}.serialize();
}
std::expected<std::string, values::ComputeError> job_compute_get_workbook_theme(EngineState& state) {
  auto theme = storage::get_workbook_theme(state);
  if (!theme) return std::unexpected(std::move(theme.error()));
  return json::to_json(*theme);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/formats.def"
};

}  // namespace

const std::span<const JobEntry> formats_jobs{entries};

}  // namespace runtime
