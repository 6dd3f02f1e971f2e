// No job of this subsystem is built yet: its methods answer "not available yet".
#include "runtime/jobs/job_entry.h"

namespace runtime {
namespace {

constexpr JobEntry entries[] = {
#include "runtime/jobs/queries.def"
};

}  // namespace

const std::span<const JobEntry> queries_jobs{entries};

}  // namespace runtime
