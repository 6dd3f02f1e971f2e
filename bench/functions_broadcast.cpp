// Element-wise application through the registry's generic caller.
#include <benchmark/benchmark.h>

#include <vector>

#include "functions/registry.h"

namespace {

using values::CellValue;

void BM_AbsOverArray(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<CellValue> data;
  data.reserve(n * n);
  for (std::size_t i = 0; i < n * n; ++i) data.push_back(CellValue::number(-static_cast<double>(i)));
  std::vector<CellValue> args{CellValue::array(std::move(data), static_cast<std::uint32_t>(n))};
  for (auto _ : state) benchmark::DoNotOptimize(functions::call_function_by_name("ABS", args));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n));
}
BENCHMARK(BM_AbsOverArray)->Arg(100)->Arg(1000);

void BM_ModOuterProduct(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<CellValue> col, row;
  for (std::size_t i = 0; i < n; ++i) {
    col.push_back(CellValue::number(static_cast<double>(i) + 7.5));
    row.push_back(CellValue::number(static_cast<double>(i % 13) + 1));
  }
  std::vector<CellValue> args{CellValue::array(std::move(col), 1),
                              CellValue::array(std::move(row), static_cast<std::uint32_t>(n))};
  for (auto _ : state) benchmark::DoNotOptimize(functions::call_function_by_name("mod", args));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n));
}
BENCHMARK(BM_ModOuterProduct)->Arg(100)->Arg(1000);

}  // namespace
