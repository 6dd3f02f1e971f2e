// Order statistics and conditional aggregates over one large column, called
// repeatedly as a column of formulas would: the per-thread caches should make
// every call after the first a lookup or a bisection.
#include <benchmark/benchmark.h>

#include <vector>

#include "functions/registry.h"

namespace {

using values::CellValue;

CellValue numbers_column(std::size_t n) {
  std::vector<CellValue> v;
  v.reserve(n);
  for (std::size_t i = 0; i < n; ++i) v.push_back(CellValue::number(static_cast<double>((i * 7919) % n)));
  return CellValue::column_array(std::move(v));
}

CellValue labels_column(std::size_t n) {
  static const char* kLabels[] = {"north", "south", "east", "west", "centre"};
  std::vector<CellValue> v;
  v.reserve(n);
  for (std::size_t i = 0; i < n; ++i) v.push_back(CellValue::text(kLabels[i % 5]));
  return CellValue::column_array(std::move(v));
}

void BM_RankColumn(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  CellValue data = numbers_column(n);
  double x = 0;
  for (auto _ : state) {
    std::vector<CellValue> args{CellValue::number(x), data};
    benchmark::DoNotOptimize(functions::call_function_by_name("RANK", args));
    x = x + 1 < static_cast<double>(n) ? x + 1 : 0;
  }
}
BENCHMARK(BM_RankColumn)->Arg(100'000);

void BM_SumifPlain(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<CellValue> args{labels_column(n), CellValue::text("east"), numbers_column(n)};
  for (auto _ : state) benchmark::DoNotOptimize(functions::call_function_by_name("SUMIF", args));
}
BENCHMARK(BM_SumifPlain)->Arg(100'000);

void BM_SumifsTwoPairs(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  CellValue values = numbers_column(n);
  std::vector<CellValue> args{values, labels_column(n), CellValue::text("east"), values, CellValue::text(">500")};
  for (auto _ : state) benchmark::DoNotOptimize(functions::call_function_by_name("SUMIFS", args));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_SumifsTwoPairs)->Arg(100'000);

void BM_PercentileInc(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<CellValue> args{numbers_column(n), CellValue::number(0.9)};
  for (auto _ : state) benchmark::DoNotOptimize(functions::call_function_by_name("PERCENTILE.INC", args));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_PercentileInc)->Arg(100'000);

}  // namespace
