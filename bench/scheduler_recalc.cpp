// Recalculation end to end on 100,000 rows: registering every formula and
// the first full recalculation ("build"), then one edit of A1 recalculated
// incrementally ("edit"). Workloads: a chain B(i) = B(i-1) + A(i), and
// independent rows B = A*2+1, C = B+A, D = IF(C>n, C-A, C+A).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>

#include "mirror/cell_mirror.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"

namespace {

using base::CellId;
using base::SheetId;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRows = 100'000;
const SheetId kSheet{0x5, 1};

CellId cell_id(std::uint32_t col, std::uint32_t row) { return CellId(0xC0 + col, row); }

struct Book {
  std::unique_ptr<mirror::CellMirror> mirror = std::make_unique<mirror::CellMirror>();
  std::unique_ptr<scheduler::Scheduler> sched = std::make_unique<scheduler::Scheduler>();
  std::vector<std::pair<CellId, std::string>> formulas;
};

// Column A holds 1..n; the formula columns hold placeholders until registered.
Book make_book(bool chain) {
  Book b;
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = chain ? 2 : 4;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    model::CellData a;
    a.cell_id = model::IdText(base::id_hex(cell_id(0, r)));
    a.row = r;
    a.value = values::CellValue::number(r + 1);
    s.cells.push_back(std::move(a));
    const std::uint32_t row = r + 1;
    std::vector<std::string> texts;
    if (chain) texts.push_back(r == 0 ? "=A1" : fmt::format("=B{}+A{}", row - 1, row));
    else
      texts = {fmt::format("=A{}*2+1", row), fmt::format("=B{0}+A{0}", row),
               fmt::format("=IF(C{0}>{1},C{0}-A{0},C{0}+A{0})", row, kRows)};
    for (std::uint32_t c = 0; c < texts.size(); ++c) {
      model::CellData f;
      f.cell_id = model::IdText(base::id_hex(cell_id(c + 1, r)));
      f.row = r;
      f.col = c + 1;
      f.formula = base::SharedStr("=");
      s.cells.push_back(std::move(f));
      b.formulas.emplace_back(cell_id(c + 1, r), std::move(texts[c]));
    }
  }
  (void)b.mirror->load_sheet(std::move(s));
  return b;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void run(benchmark::State& state, bool chain) {
  double build_ms = 0;
  double edit_ms = 0;
  double check = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Book b = make_book(chain);
    state.ResumeTiming();
    auto t0 = Clock::now();
    for (auto& [cell, text] : b.formulas)
      scheduler::register_cell_formula(*b.sched, *b.mirror, cell, kSheet, std::move(text), true);
    auto full = scheduler::recalc_full(*b.sched, *b.mirror);
    build_ms = ms_since(t0);
    auto t1 = Clock::now();
    const CellId a1 = cell_id(0, 0);
    scheduler::register_cell_input(*b.sched, *b.mirror, kSheet, a1, 0, 0,
                                   scheduler::CellInput{values::CellValue::number(5), std::nullopt});
    auto edit = scheduler::recalc_incremental(*b.sched, *b.mirror, std::vector{a1});
    edit_ms = ms_since(t1);
    const values::CellValue* last = b.mirror->value_at(kSheet, kRows - 1, chain ? 1 : 3);
    check = last && last->is_number() ? last->as_number() : -1;
    if (!full || !edit) state.SkipWithError("recalculation failed");
    state.PauseTiming();
    b = Book{};
    state.ResumeTiming();
  }
  state.counters["build_ms"] = build_ms;
  state.counters["edit_ms"] = edit_ms;
  state.counters["check"] = check;
}

void BM_ChainRecalc(benchmark::State& state) { run(state, true); }
void BM_RowsRecalc(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_ChainRecalc)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsRecalc)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
