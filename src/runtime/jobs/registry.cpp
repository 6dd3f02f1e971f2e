// The one table of subsystems, and the build-time check that their .def files
// and the catalogue agree: every catalogue method has exactly one line, and a
// line naming a method outside the catalogue does not compile.
#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/jobs/job_entry.h"

namespace runtime {
namespace {

constexpr std::size_t index_of(Method m) { return static_cast<std::size_t>(m); }

struct EntryCounts {
  std::array<std::uint8_t, kMethodCount> lines{};
  bool frame_lines_ok = true;
};

constexpr EntryCounts count_entries() {
  EntryCounts c;
  auto line = [&](Method m) { ++c.lines[index_of(m)]; };
  // Only the frame itself can answer these.
  auto frame = [&](Method m) {
    line(m);
    if (m != Method::init_from_yrs_state && m != Method::take_lifecycle_result) c.frame_lines_ok = false;
  };
#undef ZUV_JOB
#undef ZUV_NOT_BUILT
#undef ZUV_FRAME
#define ZUV_JOB(name) line(Method::name);
#define ZUV_NOT_BUILT(name) line(Method::name);
#define ZUV_FRAME(name) frame(Method::name);
#include "runtime/jobs/cells.def"
#include "runtime/jobs/undo_sync.def"
#include "runtime/jobs/calculation.def"
#include "runtime/jobs/sheets.def"
#include "runtime/jobs/names.def"
#include "runtime/jobs/structure.def"
#include "runtime/jobs/formats.def"
#include "runtime/jobs/queries.def"
#include "runtime/jobs/viewports.def"
#include "runtime/jobs/tables.def"
#include "runtime/jobs/data_tools.def"
#include "runtime/jobs/objects.def"
#include "runtime/jobs/files.def"
#undef ZUV_JOB
#undef ZUV_NOT_BUILT
#undef ZUV_FRAME
  return c;
}

constexpr EntryCounts kCounts = count_entries();

static_assert(kCounts.frame_lines_ok, "ZUV_FRAME is only for init_from_yrs_state and take_lifecycle_result");
#define ZUV_METHOD(block, name, borrow, group, result, params)        \
  static_assert(kCounts.lines[index_of(Method::name)] == 1,            \
                "catalogue method `" #name "` needs exactly one line " \
                "(ZUV_JOB, ZUV_NOT_BUILT or ZUV_FRAME) in exactly one runtime/jobs/*.def");
#include "runtime/catalogue.def"
#undef ZUV_METHOD

}  // namespace

std::span<const std::span<const JobEntry>> job_entry_tables() {
#define ZUV_TABLE_OF(subsystem) subsystem##_jobs,
  static const std::span<const JobEntry> tables[] = {ZUV_JOB_SUBSYSTEMS(ZUV_TABLE_OF)};
#undef ZUV_TABLE_OF
  return tables;
}

}  // namespace runtime
