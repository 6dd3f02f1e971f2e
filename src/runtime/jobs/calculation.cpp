// Engine construction, recalculation and calculation settings.
#include "runtime/jobs/job_entry.h"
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

constexpr JobEntry entries[] = {
#include "runtime/jobs/calculation.def"
};

}  // namespace

const std::span<const JobEntry> calculation_jobs{entries};

}  // namespace runtime
