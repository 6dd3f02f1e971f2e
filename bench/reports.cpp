// Writing the recalculation report of a large run: 100,000 changed cells.
#include <benchmark/benchmark.h>

#include <string>

#include "scheduler/recalc_result.h"

namespace {

scheduler::RecalcResult big_report(std::size_t cells) {
  scheduler::RecalcResult r;
  const std::string sheet(32, 'a');
  r.changed_cells.reserve(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    scheduler::ChangedCell c;
    c.cell_id = std::string(24, 'c') + std::to_string(10000000 + i);
    c.sheet_id = sheet;
    c.row = static_cast<std::uint32_t>(i / 10);
    c.col = static_cast<std::uint32_t>(i % 10);
    c.value = i % 3 == 0 ? values::CellValue::text("label") : values::CellValue::number(static_cast<double>(i) * 1.25);
    r.changed_cells.push_back(std::move(c));
  }
  return r;
}

void BM_RecalcReport(benchmark::State& state) {
  const auto report = big_report(100000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = report.serialize();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["cells"] = 100000;
}
BENCHMARK(BM_RecalcReport)->Unit(benchmark::kMillisecond);

}  // namespace
