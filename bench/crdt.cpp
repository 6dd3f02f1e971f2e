// The CRDT document at scale: a million map entries set in one transaction,
// encoded as a full state and loaded into an empty document. The same
// workload on npm yjs runs in the same binary (manual time) for comparison.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crdt/doc.h"
#include "peer_times.h"

namespace {

constexpr int kEntries = 1000000;

std::string key(int i) { return "k" + std::to_string(i); }

void fill(crdt::Doc& doc) {
  auto m = doc.map("m");
  auto txn = doc.transact();
  for (int i = 0; i < kEntries; ++i) m.set(*txn, key(i), crdt::Any(i));
}

void BM_Crdt_Set1M(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = std::make_unique<crdt::Doc>(1);
    fill(*doc);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}

void BM_Crdt_Encode1M(benchmark::State& state) {
  crdt::Doc doc(1);
  fill(doc);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = doc.encode_full_state().size();
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Crdt_Apply1M(benchmark::State& state) {
  crdt::Doc doc(1);
  fill(doc);
  const std::string update = doc.encode_full_state();
  for (auto _ : state) {
    auto fresh = std::make_unique<crdt::Doc>(2);
    if (!fresh->apply_update(update)) state.SkipWithError("apply failed");
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
}

// Edits one at a time: 10,000 single-set transactions, each with its update.
void BM_Crdt_SmallTransactions(benchmark::State& state) {
  crdt::Doc doc(1);
  auto m = doc.map("m");
  std::size_t bytes = 0;
  auto sub = doc.on_update([&bytes](const std::string& u, const crdt::Origin&) { bytes += u.size(); });
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      auto txn = doc.transact(crdt::Origin("user"));
      m.set(*txn, key(n % 5000), crdt::Any(n));
      ++n;
    }
  }
  benchmark::DoNotOptimize(bytes);
}

// Row-order style edits: 10,000 single inserts near the middle of a
// 1,000,000-entry array, one transaction each.
void BM_Crdt_MidArrayInserts(benchmark::State& state) {
  crdt::Doc doc(1);
  auto a = doc.array("rows");
  {
    std::vector<crdt::Input> rows;
    for (int i = 0; i < kEntries; ++i) rows.emplace_back(crdt::Any("r" + std::to_string(i)));
    auto txn = doc.transact();
    a.push_back(*txn, std::move(rows));
  }
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      auto txn = doc.transact();
      (void)a.insert(*txn, a.size() / 2 + static_cast<std::size_t>(i % 7), {crdt::Any("x" + std::to_string(n++))});
    }
  }
}

// npm yjs on the same workload, measured by the Node script itself:
// set, encode and apply times, then the update's size.
std::optional<std::vector<double>> yjs_times() {
  static const auto cached = bench::peer_numbers("tests/interop/bench_yjs.mjs", kEntries, 4);
  return cached;
}

template <int field>
void BM_Yjs(benchmark::State& state) {
  const auto t = yjs_times();
  bench::report_peer_ms(state, t ? std::optional<double>((*t)[field]) : std::nullopt);
}

}  // namespace

BENCHMARK(BM_Crdt_Set1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Crdt_Encode1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Crdt_Apply1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Crdt_SmallTransactions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Crdt_MidArrayInserts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Yjs<0>)->Name("BM_Yjs_Set1M")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Yjs<1>)->Name("BM_Yjs_Encode1M")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Yjs<2>)->Name("BM_Yjs_Apply1M")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
