// Copying and comparing ASCII values must not allocate: the counters report
// heap allocations per iteration (expected 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "values/cell_value.h"
#include "values/coerce.h"
#include "values/compare.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// Counting replacement of the global allocator; GCC cannot see that the pair
// matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using values::CellValue;

std::vector<CellValue> sample() {
  return {CellValue::text("Apple pie"), CellValue::text("APPLE PIE"), CellValue::number(0.1 + 0.2),
          CellValue::number(0.3),       CellValue::boolean(true),     CellValue::null(),
          CellValue::text("banana"),    CellValue::error(values::CellErrorKind::Na, "missing")};
}

template <typename Body>
void run(benchmark::State& state, Body body) {
  auto vals = sample();
  std::uint64_t before = g_allocations.load();
  for (auto _ : state) body(vals);
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_CopyValues(benchmark::State& state) {
  run(state, [](const std::vector<CellValue>& vals) {
    for (const CellValue& v : vals) {
      CellValue copy = v;
      CellValue moved = std::move(copy);
      benchmark::DoNotOptimize(moved);
    }
  });
}

void BM_ValuesEqual(benchmark::State& state) {
  run(state, [](const std::vector<CellValue>& vals) {
    for (const CellValue& a : vals)
      for (const CellValue& b : vals) benchmark::DoNotOptimize(values::values_equal(a, b));
  });
}

void BM_LookupOrderCompare(benchmark::State& state) {
  run(state, [](const std::vector<CellValue>& vals) {
    for (const CellValue& a : vals)
      for (const CellValue& b : vals) benchmark::DoNotOptimize(values::lookup_order_compare(a, b));
  });
}

void BM_CompareForEquality(benchmark::State& state) {
  run(state, [](const std::vector<CellValue>& vals) {
    for (const CellValue& a : vals)
      for (const CellValue& b : vals) benchmark::DoNotOptimize(values::compare_for_equality(a, b));
  });
}

void BM_CoerceText(benchmark::State& state) {
  auto texts = std::vector<CellValue>{CellValue::text(" 12.5 "), CellValue::text("2024-01-15"),
                                      CellValue::text("abc"), CellValue::text("TRUE")};
  std::uint64_t before = g_allocations.load();
  for (auto _ : state)
    for (const CellValue& v : texts) {
      benchmark::DoNotOptimize(values::coerce_to_number(v));
      benchmark::DoNotOptimize(values::coerce_to_bool(v));
      benchmark::DoNotOptimize(v.to_text());
    }
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_CopyValues);
BENCHMARK(BM_ValuesEqual);
BENCHMARK(BM_LookupOrderCompare);
BENCHMARK(BM_CompareForEquality);
BENCHMARK(BM_CoerceText);
