// Column criteria over 1,000,000 rows, in rows per second: a values list
// (keys hashed once, one look-up per row) and a top-10 filter (one partial
// sort of the numbers). No peer engine evaluates these criteria, so each runs
// beside a reference over the same column: COUNTIF's criterion matcher for
// the values list, and std::partial_sort of the bare doubles for the top 10;
// the ratio is the two rates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "functions/criteria.h"
#include "table/column_filter.h"

namespace {

using values::CellValue;

constexpr int kRows = 1'000'000;

const std::vector<CellValue>& column() {
  static const std::vector<CellValue> c = [] {
    std::vector<CellValue> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      if (i % 4 == 0) out.push_back(CellValue::number((i * 7919) % 100'003));
      else if (i % 50 == 1) out.push_back(CellValue::null());
      else out.push_back(CellValue::text("item-" + std::to_string(i % 1000)));
    }
    return out;
  }();
  return c;
}

void BM_ValuesFilter(benchmark::State& state) {
  table::ValueFilter f{{CellValue::text("Item-7"), CellValue::text("item-42"), CellValue::number(5)}, true};
  for (auto _ : state) benchmark::DoNotOptimize(table::evaluate_column_filter(f, column(), {2026, 12, 18}));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ValuesFilter)->Unit(benchmark::kMillisecond);

void BM_ValuesReferenceCountifMatcher(benchmark::State& state) {
  auto matcher = functions::parse_criteria(CellValue::text("item-7"));
  for (auto _ : state) {
    std::vector<std::uint8_t> out(kRows);
    for (int i = 0; i < kRows; ++i) out[i] = matcher(column()[i]);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ValuesReferenceCountifMatcher)->Unit(benchmark::kMillisecond);

void BM_Top10Filter(benchmark::State& state) {
  table::TopBottomFilter f{10, model::TopBottomBy::Items, model::TopBottomDirection::Top};
  for (auto _ : state) benchmark::DoNotOptimize(table::evaluate_column_filter(f, column(), {2026, 12, 18}));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Top10Filter)->Unit(benchmark::kMillisecond);

void BM_Top10ReferencePartialSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> numbers;
    for (const CellValue& v : column())
      if (v.is_number()) numbers.push_back(v.as_number());
    std::partial_sort(numbers.begin(), numbers.begin() + 10, numbers.end(), std::greater<>());
    benchmark::DoNotOptimize(numbers);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Top10ReferencePartialSort)->Unit(benchmark::kMillisecond);

}  // namespace
