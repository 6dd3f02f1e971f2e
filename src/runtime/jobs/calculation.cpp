// Engine construction, recalculation and calculation settings.
#include "runtime/jobs/job_entry.h"
#include "scheduler/recalc_options.h"

namespace runtime {
namespace {

// Every formula recalculated, with iteration settings for this run only.
std::expected<scheduler::RecalcResult, values::ComputeError> job_compute_full_recalc(EngineState& state,
                                                                                   scheduler::RecalcOptions options) {
  return scheduler::recalc_full_with_options(*state.scheduler, *state.mirror, options);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/calculation.def"
};

}  // namespace

const std::span<const JobEntry> calculation_jobs{entries};

}  // namespace runtime
