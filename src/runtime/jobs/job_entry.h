// One line per catalogue method, kept by subsystem: runtime/jobs/<subsystem>.def
// lists every method the subsystem answers, each as one of
//   ZUV_JOB(name)        the job `job_<name>` defined in <subsystem>.cpp;
//   ZUV_NOT_BUILT(name)  answers "<name> is not available yet";
//   ZUV_FRAME(name)      answered by the frame itself (the static constructor,
//                        the lifecycle result).
// registry.cpp fails the build unless every catalogue method has exactly one
// line in exactly one file. Building a method: write `job_<name>` in the
// subsystem's .cpp and turn its ZUV_NOT_BUILT line into ZUV_JOB.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/catalogue.h"
#include "runtime/frame.h"

namespace runtime {

enum class EntryKind : std::uint8_t { Job, NotBuilt, Frame };

struct JobEntry {
  Method method;
  EntryKind kind;
  Dispatch dispatch;  // null unless kind is Job
};

// The entries of one subsystem's .def, as its .cpp compiles them.
#define ZUV_JOB(name) JobEntry{Method::name, EntryKind::Job, &dispatch_job<Method::name, &job_##name>},
#define ZUV_NOT_BUILT(name) JobEntry{Method::name, EntryKind::NotBuilt, nullptr},
#define ZUV_FRAME(name) JobEntry{Method::name, EntryKind::Frame, nullptr},

// The subsystems, one .def and one .cpp each; each .cpp defines `<subsystem>_jobs`.
#define ZUV_JOB_SUBSYSTEMS(X) \
  X(cells) X(undo_sync) X(calculation) X(sheets) X(names) X(structure) X(formats) X(queries) X(viewports) \
  X(tables) X(data_tools) X(objects) X(files)

#define ZUV_DECLARE_JOBS(subsystem) extern const std::span<const JobEntry> subsystem##_jobs;
ZUV_JOB_SUBSYSTEMS(ZUV_DECLARE_JOBS)
#undef ZUV_DECLARE_JOBS

// Every subsystem's entries.
std::span<const std::span<const JobEntry>> job_entry_tables();

}  // namespace runtime
