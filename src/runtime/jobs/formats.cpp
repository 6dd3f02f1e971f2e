// Cell formats and styles of the workbook.
#include <string>

#include "runtime/jobs/job_entry.h"

namespace runtime {
namespace {

// Fixed: the workbook's styles do not change it.
std::string job_compute_get_default_font(EngineState&) { return R"({"name":"Calibri","size":11,"color":"#000000"})"; }

constexpr JobEntry entries[] = {
#include "runtime/jobs/formats.def"
};

}  // namespace

const std::span<const JobEntry> formats_jobs{entries};

}  // namespace runtime
