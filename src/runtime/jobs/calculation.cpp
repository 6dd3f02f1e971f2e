// Engine construction, recalculation and calculation settings.
#include "runtime/jobs/job_entry.h"
#include "model/query_results.h"
#include "storage/cell_identity_queries.h"
#include "scheduler/recalc_options.h"
#include "storage/viewport/cf_cache.h"

namespace runtime {
namespace {

// Every formula recalculated, with iteration settings for this run only.
std::expected<scheduler::RecalcResult, values::ComputeError> job_compute_full_recalc(EngineState& state,
                                                                                   scheduler::RecalcOptions options) {
  auto result = scheduler::recalc_full_with_options(*state.scheduler, *state.mirror, options);
  // Conditional formats follow the new values; the report does not list them.
  if (result) storage::refresh_all_cf_caches(state);
  return result;
}

std::string job_compute_get_dependents(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return model::query_result_json(storage::dependents_at(state, sheet, row, col));
}
std::string job_compute_get_precedents(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return model::query_result_json(storage::precedents_at(state, sheet, row, col));
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/calculation.def"
};

}  // namespace

const std::span<const JobEntry> calculation_jobs{entries};

}  // namespace runtime
