// SORT and UNIQUE of 100,000 rows through the registry's generic caller.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "functions/registry.h"

namespace {

using values::CellValue;

constexpr std::size_t kRows = 100'000;

// Deterministic pseudo-random doubles with about a tenth repeated.
CellValue number_column() {
  std::vector<CellValue> cells;
  cells.reserve(kRows);
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = 0; i < kRows; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    cells.push_back(CellValue::number(static_cast<double>(x % 90'000) / 7.0));
  }
  return CellValue::array(std::move(cells), 1);
}

// Two columns: a text drawn from 20,000 words and a number.
CellValue text_number_rows() {
  std::vector<CellValue> cells;
  cells.reserve(2 * kRows);
  std::uint64_t x = 0x2545F4914F6CDD1DULL;
  for (std::size_t i = 0; i < kRows; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    cells.push_back(CellValue::text("Item-" + std::to_string(x % 20'000)));
    cells.push_back(CellValue::number(static_cast<double>(x % 3)));
  }
  return CellValue::array(std::move(cells), 2);
}

void run(benchmark::State& state, const char* name, std::vector<CellValue> args) {
  for (auto _ : state) benchmark::DoNotOptimize(functions::call_function_by_name(name, args));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows));
}

void BM_SortNumbers(benchmark::State& s) { run(s, "SORT", {number_column()}); }
void BM_SortTexts(benchmark::State& s) { run(s, "SORT", {text_number_rows()}); }
void BM_UniqueNumbers(benchmark::State& s) { run(s, "UNIQUE", {number_column()}); }
void BM_UniqueTextRows(benchmark::State& s) { run(s, "UNIQUE", {text_number_rows()}); }

BENCHMARK(BM_SortNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueTextRows)->Unit(benchmark::kMillisecond);

}  // namespace
