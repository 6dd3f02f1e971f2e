// Building an engine from a snapshot of 1,000,000 cells on 100,000 rows:
// nine number columns and one formula column (J = A + I*2), through the
// document writer, registration, the first full recalculation and assembly.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "document/workbook_document.h"
#include "mirror/cell_mirror.h"
#include "storage/storage_engine.h"

namespace {

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kCols = 10;

model::WorkbookSnapshot make_snapshot() {
  model::WorkbookSnapshot w;
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(base::SheetId{0x5, 1}));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = kCols;
  s.cells.reserve(std::size_t{kRows} * kCols);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kCols; ++c) {
      model::CellData d;
      d.cell_id = model::IdText(base::id_hex(base::CellId{0xC0 + c, r}));
      d.row = r;
      d.col = c;
      if (c + 1 < kCols) {
        d.value = values::CellValue::number(r + c);
      } else {
        d.formula = base::SharedStr(fmt::format("=A{0}+I{0}*2", r + 1));
      }
      s.cells.push_back(std::move(d));
    }
  }
  w.sheets.push_back(std::move(s));
  return w;
}

void BM_ConstructMillionCells(benchmark::State& state) {
  const model::WorkbookSnapshot snapshot = make_snapshot();
  for (auto _ : state) {
    auto built = storage::build_from_snapshot(snapshot);
    if (!built) state.SkipWithError(built.error().text().c_str());
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_ConstructMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);

// The parts on their own: the document writer and the mirror.
void BM_WriteDocumentMillionCells(benchmark::State& state) {
  const model::WorkbookSnapshot snapshot = make_snapshot();
  for (auto _ : state) {
    auto storage = document::init_workbook_document();
    auto written = document::write_snapshot(storage, snapshot);
    if (!written) state.SkipWithError(written.error().text().c_str());
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_WriteDocumentMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildMirrorMillionCells(benchmark::State& state) {
  const model::WorkbookSnapshot snapshot = make_snapshot();
  for (auto _ : state) {
    auto m = mirror::build_cell_mirror(snapshot);
    if (!m) state.SkipWithError(m.error().text().c_str());
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_BuildMirrorMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
