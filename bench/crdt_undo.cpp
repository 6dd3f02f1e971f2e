// The undo manager at scale: 100,000 tracked single-set transactions, each
// its own step (the engine's clock), then all of them undone. npm yjs runs
// the same workload (manual time) for comparison.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "crdt/doc.h"
#include "peer_times.h"

namespace {

constexpr int kTxns = 100000;

struct Setup {
  crdt::Doc doc{1};
  crdt::MapRef m = doc.map("m");
  std::uint64_t counter = 0;
  crdt::UndoManager um{doc, {m}, crdt::UndoOptions{.capture_timeout = 1000000, .now = [this] {
                                                     return counter += 2000000;
                                                   }}};
  Setup() { um.add_tracked_origin(crdt::Origin("user")); }
  void edit() {
    for (int i = 0; i < kTxns; ++i) {
      auto txn = doc.transact(crdt::Origin("user"));
      m.set(*txn, "k" + std::to_string(i), crdt::Any(i));
    }
  }
};

void BM_Crdt_Tracked100k(benchmark::State& state) {
  for (auto _ : state) {
    auto s = std::make_unique<Setup>();
    s->edit();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}

void BM_Crdt_Undo100k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Setup>();
    s->edit();
    state.ResumeTiming();
    while (s->um.can_undo()) (void)s->um.undo();
    state.PauseTiming();
    if (s->m.size() != 0 || s->um.redo_depth() != kTxns) state.SkipWithError("undo mismatch");
    s.reset();
    state.ResumeTiming();
  }
}

// npm yjs on the same workload: tracked edits, then undoing them all.
std::optional<std::vector<double>> yjs_times() {
  static const auto cached = bench::peer_numbers("tests/interop/bench_undo_yjs.mjs", kTxns, 2);
  return cached;
}

template <int field>
void BM_YjsUndo(benchmark::State& state) {
  const auto t = yjs_times();
  bench::report_peer_ms(state, t ? std::optional<double>((*t)[field]) : std::nullopt);
}

}  // namespace

BENCHMARK(BM_Crdt_Tracked100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Crdt_Undo100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_YjsUndo<0>)->Name("BM_Yjs_Tracked100k")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_YjsUndo<1>)->Name("BM_Yjs_Undo100k")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
