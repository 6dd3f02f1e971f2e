// Auto-fill of a three-date pattern down a million rows: recognition, the day
// series and the sorted writes, reported as cells per second.
#include <benchmark/benchmark.h>

#include "fill/fill_range.h"
#include "values/dates.h"

namespace {

void BM_FillDatesDown(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  fill::FillInput in;
  in.names = fill::english_name_lists();
  in.source = {0, 0, 2, 0};
  in.target = {3, 0, rows + 2, 0};
  for (std::uint32_t r = 0; r < 3; ++r) {
    fill::FillSourceCell cell;
    cell.row = r;
    cell.value = values::CellValue::number(values::ymd_to_serial(2024, 1, 1) + 7.0 * r);
    in.source_cells.push_back(cell);
  }
  for (auto _ : state) {
    fill::FillResult result = fill::fill_range(in);
    benchmark::DoNotOptimize(result.cells.data());
    if (result.filled_count != rows) state.SkipWithError("wrong count");
  }
  state.counters["cells_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillDatesDown)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
