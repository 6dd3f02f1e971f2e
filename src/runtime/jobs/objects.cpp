// No job of this subsystem is built yet: its methods answer "not available yet".
#include "runtime/jobs/job_entry.h"

namespace runtime {
namespace {

constexpr JobEntry entries[] = {
#include "runtime/jobs/objects.def"
};

}  // namespace

const std::span<const JobEntry> objects_jobs{entries};

}  // namespace runtime
