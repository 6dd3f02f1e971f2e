// Loading a million cells into the mirror, and reading a million-cell column
// cell by cell (the evaluator's path) and as one slice (range kernels' path).
#include <benchmark/benchmark.h>

#include <memory>

#include "mirror/cell_mirror.h"

namespace {

using base::CellId;
using base::SheetId;
using mirror::CellMirror;
using values::CellValue;

constexpr std::uint32_t kCells = 1'000'000;
const SheetId kSheet{0x5, 0x1};

CellId cell_id(std::uint64_t n) { return CellId(0xC0FFEE, n); }

// rows × cols cells; every tenth a text, the rest numbers.
std::unique_ptr<CellMirror> load(std::uint32_t rows, std::uint32_t cols) {
  auto m = std::make_unique<CellMirror>();
  m->insert_sheet(kSheet, "Data", rows, cols);
  m->reserve_cells(kSheet, std::size_t{rows} * cols);
  std::uint64_t n = 0;
  for (std::uint32_t c = 0; c < cols; ++c)
    for (std::uint32_t r = 0; r < rows; ++r, ++n)
      m->write_cell(kSheet, cell_id(n), r, c, n % 10 == 0 ? CellValue::text("label") : CellValue::number(double(n)),
                    nullptr);
  return m;
}

void BM_LoadMillionCells(benchmark::State& state) {
  const auto cols = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    auto m = load(kCells / cols, cols);
    benchmark::DoNotOptimize(m.get());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_LoadMillionCells)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same cells as a sheet snapshot, loaded in bulk.
model::SheetSnapshot snapshot_of(std::uint32_t rows, std::uint32_t cols) {
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Data";
  s.rows = rows;
  s.cols = cols;
  s.cells.reserve(std::size_t{rows} * cols);
  std::uint64_t n = 0;
  for (std::uint32_t c = 0; c < cols; ++c)
    for (std::uint32_t r = 0; r < rows; ++r, ++n) {
      model::CellData d;
      d.cell_id = model::IdText(base::id_hex(cell_id(n)));
      d.row = r;
      d.col = c;
      d.value = n % 10 == 0 ? CellValue::text("label") : CellValue::number(double(n));
      s.cells.push_back(std::move(d));
    }
  return s;
}

void BM_LoadSheetSnapshot(benchmark::State& state) {
  const auto cols = static_cast<std::uint32_t>(state.range(0));
  const model::SheetSnapshot snap = snapshot_of(kCells / cols, cols);
  for (auto _ : state) {
    state.PauseTiming();
    model::SheetSnapshot copy = snap;
    auto m = std::make_unique<CellMirror>();
    state.ResumeTiming();
    auto r = m->load_sheet(std::move(copy));
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_LoadSheetSnapshot)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

const CellMirror& column_mirror() {
  static const std::unique_ptr<CellMirror> m = load(kCells, 1);
  return *m;
}

void BM_ReadColumnByPosition(benchmark::State& state) {
  const CellMirror& m = column_mirror();
  for (auto _ : state) {
    double sum = 0;
    for (std::uint32_t r = 0; r < kCells; ++r)
      if (const CellValue* v = m.value_at(kSheet, r, 0); v && v->is_number()) sum += v->as_number();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_ReadColumnByPosition)->Unit(benchmark::kMillisecond);

void BM_ReadColumnAsSlice(benchmark::State& state) {
  const CellMirror& m = column_mirror();
  for (auto _ : state) {
    double sum = 0;
    auto slice = m.column_slice(kSheet, 0);
    for (const CellValue& v : slice->stored())
      if (v.is_number()) sum += v.as_number();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_ReadColumnAsSlice)->Unit(benchmark::kMillisecond);

void BM_SetValueColumn(benchmark::State& state) {
  CellMirror& m = const_cast<CellMirror&>(column_mirror());
  for (auto _ : state)
    for (std::uint32_t r = 0; r < kCells; ++r) m.set_value(cell_id(r), CellValue::number(r));
  state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_SetValueColumn)->Unit(benchmark::kMillisecond);

}  // namespace
