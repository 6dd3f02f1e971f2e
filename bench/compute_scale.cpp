// The compute side at a million cells: heap bytes per value cell and per
// formula cell (the cell mirror, the scheduler and its graph; no document),
// the whole engine's bytes per cell beside them (document included), and
// SUM over 1,000,000 dense numbers recalculated after one edit, against a
// full recalculation of the same sheet. bench/recalc_scale.py runs this with
// numpy's sum of the same array and HyperFormula in one run.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <chrono>
#include <memory>

#include "mirror/cell_mirror.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/storage_engine.h"

namespace {

using base::CellId;
using base::SheetId;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kCells = 1'000'000;
const SheetId kSheet{0x5, 1};

std::size_t heap_bytes() {
  malloc_trim(0);
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // small blocks and mapped ones
}

CellId cell_id(std::uint32_t col, std::uint32_t row) { return CellId(0xC0 + col, row); }

// `rows` numbers in column A (fractional where `fractional`), and in column B
// the formula `formula(row)` on each of the first `formulas` rows.
model::SheetSnapshot sheet_of(std::uint32_t rows, bool fractional) {
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Sheet1";
  s.rows = rows;
  s.cols = 2;
  s.cells.reserve(rows);
  for (std::uint32_t r = 0; r < rows; ++r) {
    model::CellData a;
    a.cell_id = model::IdText(base::id_hex(cell_id(0, r)));
    a.row = r;
    a.value = values::CellValue::number(fractional ? (r % 997) * 0.37 + 0.001 : r % 997);
    s.cells.push_back(std::move(a));
  }
  return s;
}

struct Book {
  std::unique_ptr<mirror::CellMirror> mirror = std::make_unique<mirror::CellMirror>();
  std::unique_ptr<scheduler::Scheduler> sched = std::make_unique<scheduler::Scheduler>();
};

// Column A numbers; column B = A*2+1 on every row when `formulas`.
Book make_book(std::uint32_t rows, bool formulas, bool fractional = false) {
  Book b;
  model::SheetSnapshot s = sheet_of(rows, fractional);
  std::vector<std::pair<CellId, std::string>> texts;
  if (formulas) {
    for (std::uint32_t r = 0; r < rows; ++r) {
      model::CellData f;
      f.cell_id = model::IdText(base::id_hex(cell_id(1, r)));
      f.row = r;
      f.col = 1;
      f.formula = base::SharedStr("=");
      s.cells.push_back(std::move(f));
      texts.emplace_back(cell_id(1, r), fmt::format("=A{}*2+1", r + 1));
    }
  }
  (void)b.mirror->load_sheet(std::move(s));
  for (auto& [cell, text] : texts)
    scheduler::register_cell_formula(*b.sched, *b.mirror, cell, kSheet, std::move(text), true);
  if (formulas) (void)scheduler::recalc_full(*b.sched, *b.mirror);
  return b;
}

// Compute side: value cells, then formula cells on top of as many values.
void BM_ComputeBytesPerCell(benchmark::State& state) {
  double per_value = 0, per_formula = 0;
  for (auto _ : state) {
    const std::size_t h0 = heap_bytes();
    {
      Book values = make_book(kCells, false);
      per_value = static_cast<double>(heap_bytes() - h0) / kCells;
    }
    const std::size_t h1 = heap_bytes();
    Book both = make_book(kCells, true);
    per_formula = static_cast<double>(heap_bytes() - h1) / kCells - per_value;
  }
  state.counters["value_cell_bytes"] = per_value;
  state.counters["formula_cell_bytes"] = per_formula;
}
BENCHMARK(BM_ComputeBytesPerCell)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole engine (document included) built from a snapshot of value cells.
void BM_EngineBytesPerValueCell(benchmark::State& state) {
  double per_value = 0;
  for (auto _ : state) {
    model::WorkbookSnapshot w;
    w.sheets.push_back(sheet_of(kCells, false));
    const std::size_t h0 = heap_bytes();
    auto built = storage::build_from_snapshot(std::move(w));
    if (!built) state.SkipWithError(built.error().text().c_str());
    per_value = static_cast<double>(heap_bytes() - h0) / kCells;
  }
  state.counters["value_cell_bytes"] = per_value;
}
BENCHMARK(BM_EngineBytesPerValueCell)->Iterations(1)->Unit(benchmark::kMillisecond);

// B1 = SUM(A1:A1000000); each iteration edits one number of A and
// recalculates. Arg: 1 for fractional numbers, 0 for whole ones.
void BM_SumAfterEdit(benchmark::State& state) {
  const bool fractional = state.range(0) != 0;
  Book b = make_book(kCells, false, fractional);
  const CellId sum = cell_id(1, 0);
  b.mirror->write_cell(kSheet, sum, 0, 1, values::CellValue(), nullptr);  // B1's place before registration
  scheduler::register_cell_formula(*b.sched, *b.mirror, sum, kSheet, fmt::format("=SUM(A1:A{})", kCells), true);
  const auto t0 = Clock::now();
  (void)scheduler::recalc_full(*b.sched, *b.mirror);
  const double full_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::uint32_t i = 0;
  for (auto _ : state) {
    const std::uint32_t row = (i++ * 7919) % kCells;
    const CellId a = cell_id(0, row);
    scheduler::register_cell_input(*b.sched, *b.mirror, kSheet, a, row, 0,
                                   scheduler::CellInput{values::CellValue::number(fractional ? i * 0.5 : i), std::nullopt});
    auto edit = scheduler::recalc_incremental(*b.sched, *b.mirror, std::vector{a});
    if (!edit) state.SkipWithError("recalculation failed");
  }
  state.counters["full_recalc_ms"] = full_ms;
}
BENCHMARK(BM_SumAfterEdit)->ArgName("fractional")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
