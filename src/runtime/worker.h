// The "compute-engine" worker thread that owns one engine state.
#pragma once
#include <expected>
#include <memory>
#include <optional>

#include "runtime/api_error.h"
#include "runtime/channel.h"

namespace runtime {

inline constexpr std::size_t kWorkerStackBytes = 16u << 20;

// Starts a detached worker that owns `state`; the sender reaches it.
std::expected<JobSender, ApiError> spawn_engine_thread(std::unique_ptr<EngineState> state);

// Runs jobs in arrival order until the empty message or a closed, drained
// channel. A fault in a job ends this worker only; out of memory ends the process.
void engine_loop(JobReceiver receiver, std::unique_ptr<EngineState> state);

// Queues the empty message behind pending jobs and drops the sender; never waits.
void shutdown_engine(JobSender& sender);

}  // namespace runtime
