#include "runtime/worker.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace runtime {
namespace {

struct WorkerStart {
  JobReceiver receiver;
  std::unique_ptr<EngineState> state;
};

[[noreturn]] void out_of_memory() {
  std::fputs("memory allocation failed\n", stderr);
  std::abort();
}

void report_fault(const char* what) { std::fprintf(stderr, "thread 'compute-engine' panicked: %s\n", what); }

void* worker_main(void* arg) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(arg));
  pthread_setname_np(pthread_self(), "compute-engine");
  engine_loop(std::move(start->receiver), std::move(start->state));
  return nullptr;
}

}  // namespace

void engine_loop(JobReceiver receiver, std::unique_ptr<EngineState> state) {
  try {
    while (auto message = receiver.recv()) {
      if (!*message) break;
      (**message)(*state);
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::exception& e) {
    report_fault(e.what());
  } catch (...) {
    report_fault("unknown fault");
  }
  // Receiver first, so waiting callers learn of the end before the state goes.
  receiver.close();
  state.reset();
}

std::expected<JobSender, ApiError> spawn_engine_thread(std::unique_ptr<EngineState> state) {
  auto [sender, receiver] = make_job_channel();
  auto start = std::make_unique<WorkerStart>(WorkerStart{std::move(receiver), std::move(state)});
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return std::unexpected(ApiError{ApiError::ThreadSpawn{rc}});
  pthread_attr_setstacksize(&attr, kWorkerStackBytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, worker_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(ApiError{ApiError::ThreadSpawn{rc}});
  start.release();  // the worker owns it now
  return std::move(sender);
}

void shutdown_engine(JobSender& sender) {
  if (!sender) return;
  (void)sender.send(std::nullopt);
  sender.release();
}

}  // namespace runtime
