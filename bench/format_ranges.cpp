// Formatting a 1,000 x 100 range whose 100,000 cells all exist (the
// per-cell mode's largest range), then clearing it: the document writes, the
// identity lookups and the property changes of one call each.
#include <benchmark/benchmark.h>

#include "storage/formatting.h"

namespace {

constexpr std::uint32_t kRows = 1'000;
constexpr std::uint32_t kCols = 100;

std::unique_ptr<storage::StorageEngine> filled_book() {
  model::WorkbookSnapshot w;
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(base::SheetId{0x5, 1}));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = kCols;
  for (std::uint32_t r = 0; r < kRows; ++r)
    for (std::uint32_t c = 0; c < kCols; ++c) {
      model::CellData d;
      d.cell_id = model::IdText(base::id_hex(base::CellId{0xC0 + c, r}));
      d.row = r;
      d.col = c;
      d.value = values::CellValue::number(r + c);
      s.cells.push_back(std::move(d));
    }
  w.sheets.push_back(std::move(s));
  auto built = storage::build_from_snapshot(std::move(w));
  return built ? std::move(built->engine) : nullptr;
}

void BM_FormatExistingRange(benchmark::State& state) {
  auto e = filled_book();
  if (!e) return state.SkipWithError("build failed");
  const storage::CellRect range{0, 0, kRows - 1, kCols - 1};
  model::CellFormat bold;
  bold.bold = true;
  bold.number_format = "0.00";
  for (auto _ : state) {
    auto set = storage::set_format_for_ranges(*e, base::SheetId{0x5, 1}, std::span(&range, 1), bold);
    if (!set) state.SkipWithError(set.error().text().c_str());
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_FormatExistingRange)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClearFormatExistingRange(benchmark::State& state) {
  auto e = filled_book();
  if (!e) return state.SkipWithError("build failed");
  const storage::CellRect range{0, 0, kRows - 1, kCols - 1};
  model::CellFormat bold;
  bold.bold = true;
  for (auto _ : state) {
    state.PauseTiming();
    (void)storage::set_format_for_ranges(*e, base::SheetId{0x5, 1}, std::span(&range, 1), bold);
    state.ResumeTiming();
    auto cleared = storage::clear_format_for_ranges(*e, base::SheetId{0x5, 1}, std::span(&range, 1));
    benchmark::DoNotOptimize(cleared);
  }
}
BENCHMARK(BM_ClearFormatExistingRange)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
