// No job of this subsystem is built yet: its methods answer "not available yet".
#include "runtime/jobs/job_entry.h"

namespace runtime {
namespace {

constexpr JobEntry entries[] = {
#include "runtime/jobs/data_tools.def"
};

}  // namespace

const std::span<const JobEntry> data_tools_jobs{entries};

}  // namespace runtime
