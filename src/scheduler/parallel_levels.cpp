#include "scheduler/parallel_levels.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include <atomic>
#include <exception>
#include <limits>
#include <mutex>

#include "functions/function_caches.h"
#include "scheduler/internal/level_eval.h"

namespace scheduler {
namespace {

std::atomic<LevelMode> g_mode{LevelMode::Auto};

// Deep formulas recurse on the worker's stack; the pool's threads get the
// same room as the engine's own. Never destroyed: the pool lives as long as
// the process.
void configure_pool_once() {
  static const tbb::global_control* control =
      new tbb::global_control(tbb::global_control::thread_stack_size, std::size_t{16} << 20);
  (void)control;
}

// The first fault by level order, so the raised one does not depend on
// which thread got there first.
class FirstFault {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  void record(std::size_t index, std::exception_ptr e) {
    std::lock_guard lock(mutex_);
    if (index < index_.load(std::memory_order_relaxed)) {
      index_.store(index, std::memory_order_relaxed);
      fault_ = std::move(e);
    }
  }
  // Cells after a recorded fault need not run; cells before it still must,
  // since one of them may fault first.
  bool skip(std::size_t index) const { return index > index_.load(std::memory_order_relaxed); }
  void raise() const {
    if (fault_) std::rethrow_exception(fault_);
  }

 private:
  std::mutex mutex_;
  std::atomic<std::size_t> index_{kNone};
  std::exception_ptr fault_;
};

// ThreadSanitizer does not see the ordering inside the (uninstrumented) TBB
// library: this hands the level over and back through atomics it does see.
// Built only under the sanitizer; the pool itself gives the same ordering.
#if defined(__SANITIZE_THREAD__)
struct PoolHandoff {
  std::atomic<std::uint64_t> flag{0};
  void publish() { flag.fetch_add(1, std::memory_order_release); }
  void receive() { (void)flag.load(std::memory_order_acquire); }
  void task_done() { flag.fetch_add(1, std::memory_order_acq_rel); }
};
#else
struct PoolHandoff {
  void publish() {}
  void receive() {}
  void task_done() {}
};
#endif

// The tables warmed ahead of the level, once per thread and level.
void seed_worker_caches(const RunCaches& caches) {
  thread_local std::uint64_t seeded = 0;
  if (caches.sumifs_generation == 0 || seeded == caches.sumifs_generation) return;
  functions::seed_sumifs_entries(caches.sumifs_seed);
  seeded = caches.sumifs_generation;
}

}  // namespace

void set_level_mode(LevelMode mode) { g_mode.store(mode, std::memory_order_relaxed); }
LevelMode level_mode() { return g_mode.load(std::memory_order_relaxed); }

bool level_goes_parallel(std::size_t cells) {
  switch (level_mode()) {
    case LevelMode::Sequential: return false;
    case LevelMode::Parallel: return true;
    case LevelMode::Auto: break;
  }
  return cells >= kParallelLevelCells;
}

void for_each_on_pool(std::size_t count, const std::function<void(std::size_t)>& body) {
  configure_pool_once();
  const functions::CacheRunToken token = functions::current_cache_run();
  FirstFault fault;
  PoolHandoff handoff;
  handoff.publish();
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 16), [&](const auto& range) {
    // The pool thread's own caches must belong to this run before it reads
    // through them.
    handoff.receive();
    functions::enter_cache_run(token);
    struct Done {
      PoolHandoff& h;
      ~Done() { h.task_done(); }
    } done{handoff};
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      if (fault.skip(i)) return;
      try {
        body(i);
      } catch (...) {
        fault.record(i, std::current_exception());
        return;
      }
    }
  });
  handoff.receive();
  fault.raise();
}

void evaluate_level_parallel(Scheduler& s, mirror::CellMirror& mirror, std::span<const CellId> level,
                             RunCaches& caches, Deadline deadline, LevelOutcome& out, RecalcMetrics& metrics) {
  const mirror::CellMirror& reader = mirror;
  std::vector<std::optional<internal::Evaluated>> results(level.size());
  for_each_on_pool(level.size(), [&](std::size_t i) {
    seed_worker_caches(caches);
    results[i] = internal::evaluate_one(s, reader, level[i], caches, deadline);
    // The entry's texts are made here so that the calling thread, which
    // applies every result in turn, only stores them.
    if (results[i]) results[i]->entry = build_changed_cell(reader, level[i], CellValue());
  });
  for (auto& r : results)
    if (r) internal::apply_one(s, mirror, std::move(*r), out, metrics);
}

}  // namespace scheduler
