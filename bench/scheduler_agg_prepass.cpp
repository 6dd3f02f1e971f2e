// 2,000 filled-down =SUMIFS(B$1:B$100000,A$1:A$100000,D2) over 100,000 rows,
// recalculated after one edit of B1: answered by the aggregate pre-pass, and
// (baseline) evaluated one by one with the pre-pass and the function caches
// off; also one by one with the caches on. "ratio" = baseline / pre-pass.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>

#include "functions/function_caches.h"
#include "mirror/cell_mirror.h"
#include "scheduler/recalc.h"
#include "scheduler/parallel_levels.h"
#include "scheduler/prepass.h"
#include "scheduler/registration.h"

namespace {

using base::CellId;
using base::SheetId;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRows = 100'000;
constexpr std::uint32_t kFormulas = 2'000;
constexpr std::uint32_t kKeys = 1'000;
const SheetId kSheet{0x5, 2};

CellId cell_id(std::uint32_t col, std::uint32_t row) { return CellId(0xA0 + col, row); }

struct Book {
  std::unique_ptr<mirror::CellMirror> mirror = std::make_unique<mirror::CellMirror>();
  std::unique_ptr<scheduler::Scheduler> sched = std::make_unique<scheduler::Scheduler>();
};

// A snapshot cell: a value, or (without one) a formula placeholder
// registered afterwards.
void put(model::SheetSnapshot& s, std::uint32_t col, std::uint32_t row, std::optional<values::CellValue> v) {
  model::CellData c;
  c.cell_id = model::IdText(base::id_hex(cell_id(col, row)));
  c.row = row;
  c.col = col;
  if (v) c.value = std::move(*v);
  else c.formula = base::SharedStr("=");
  s.cells.push_back(std::move(c));
}

model::SheetSnapshot empty_sheet(std::uint32_t cols) {
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = cols;
  return s;
}

Book make_book() {
  Book b;
  model::SheetSnapshot s = empty_sheet(5);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    put(s, 0, r, values::CellValue::text(fmt::format("k{}", (r * 7919u) % kKeys)));
    put(s, 1, r, values::CellValue::number(r % 97 + 0.5));
  }
  for (std::uint32_t r = 1; r <= kFormulas; ++r) {
    put(s, 3, r, values::CellValue::text(fmt::format("k{}", r % (kKeys + 50))));
    put(s, 4, r, std::nullopt);
  }
  (void)b.mirror->load_sheet(std::move(s));
  for (std::uint32_t r = 1; r <= kFormulas; ++r)
    scheduler::register_cell_formula(*b.sched, *b.mirror, cell_id(4, r), kSheet,
                                     fmt::format("=SUMIFS(B$1:B$100000,A$1:A$100000,D{})", r + 1), true);
  return b;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Run {
  double ms = 0;
  double check = 0;
  std::uint64_t prepass_cells = 0;
};

// The incremental recalculation after an edit of B1 (every formula dirty).
Run edit_run(bool prepass, bool caches, bool pool = true) {
  Book b = make_book();
  scheduler::set_agg_prepass_enabled(prepass);
  functions::set_function_caches_enabled(caches);
  scheduler::set_level_mode(pool ? scheduler::LevelMode::Auto : scheduler::LevelMode::Sequential);
  (void)scheduler::recalc_full(*b.sched, *b.mirror);
  const CellId b1 = cell_id(1, 0);
  auto t = Clock::now();
  scheduler::register_cell_input(*b.sched, *b.mirror, kSheet, b1, 0, 1,
                                 scheduler::CellInput{values::CellValue::number(1000), std::nullopt});
  auto r = scheduler::recalc_incremental(*b.sched, *b.mirror, std::vector{b1});
  Run out;
  out.ms = ms_since(t);
  scheduler::set_agg_prepass_enabled(true);
  functions::set_function_caches_enabled(true);
  scheduler::set_level_mode(scheduler::LevelMode::Auto);
  out.prepass_cells = r ? r->metrics.agg_prepass_cells : 0;
  for (std::uint32_t row = 1; row <= kFormulas; ++row)
    if (const values::CellValue* v = b.mirror->value_at(kSheet, row, 4); v && v->is_number()) out.check += v->as_number();
  return out;
}

// The pre-pass alone over all the formulas.
double prepass_only_ms() {
  Book b = make_book();
  (void)scheduler::recalc_full(*b.sched, *b.mirror);
  scheduler::IdSet all, none;
  for (std::uint32_t row = 1; row <= kFormulas; ++row) all.insert(cell_id(4, row));
  auto t = Clock::now();
  auto out = scheduler::agg_prepass(*b.sched, *b.mirror, all, {none});
  const double ms = ms_since(t);
  return out.values.size() == kFormulas ? ms : -1;
}

void BM_SumifsFilledDown(benchmark::State& state) {
  Run with, baseline, serial, cached;
  double alone = 0;
  for (auto _ : state) {
    with = edit_run(true, true);
    baseline = edit_run(false, false);
    serial = edit_run(false, false, false);
    cached = edit_run(false, true);
    alone = prepass_only_ms();
  }
  if (with.check != baseline.check || with.check != serial.check || with.check != cached.check ||
      with.prepass_cells != kFormulas || alone < 0)
    state.SkipWithError("pre-pass differs or declined");
  state.counters["prepass_ms"] = with.ms;
  state.counters["ordinary_uncached_ms"] = baseline.ms;  // levels on the pool, as the engine runs them
  state.counters["ordinary_uncached_serial_ms"] = serial.ms;
  state.counters["ordinary_cached_ms"] = cached.ms;
  state.counters["ratio"] = baseline.ms / with.ms;
  state.counters["ratio_serial"] = serial.ms / with.ms;
  state.counters["ratio_cached"] = cached.ms / with.ms;
  state.counters["prepass_only_ms"] = alone;
}

BENCHMARK(BM_SumifsFilledDown)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reference engine's own "sumifs" shape: A = i mod 100, B = i, and in
// C1:C2000 =SUMIFS(B$1:B$100000,A$1:A$100000,i mod 100) (a constant
// criterion per row, so no pre-pass group); load with the first
// recalculation, then an edit of A1 to 5.
void BM_ReferenceSumifsShape(benchmark::State& state) {
  double build = 0, edit = 0, check = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    Book b;
    model::SheetSnapshot s = empty_sheet(3);
    for (std::uint32_t i = 1; i <= kRows; ++i) {
      put(s, 0, i - 1, values::CellValue::number(i % 100));
      put(s, 1, i - 1, values::CellValue::number(i));
      if (i <= kFormulas) put(s, 2, i - 1, std::nullopt);
    }
    (void)b.mirror->load_sheet(std::move(s));
    for (std::uint32_t i = 1; i <= kFormulas; ++i)
      scheduler::register_cell_formula(*b.sched, *b.mirror, cell_id(2, i - 1), kSheet,
                                       fmt::format("=SUMIFS(B$1:B$100000,A$1:A$100000,{})", i % 100), true);
    (void)scheduler::recalc_full(*b.sched, *b.mirror);
    build = ms_since(t);
    t = Clock::now();
    const CellId a1 = cell_id(0, 0);
    scheduler::register_cell_input(*b.sched, *b.mirror, kSheet, a1, 0, 0,
                                   scheduler::CellInput{values::CellValue::number(5), std::nullopt});
    (void)scheduler::recalc_incremental(*b.sched, *b.mirror, std::vector{a1});
    edit = ms_since(t);
    const values::CellValue* c1 = b.mirror->value_at(kSheet, 0, 2);
    check = c1 && c1->is_number() ? c1->as_number() : -1;
  }
  // The reference engine reports C1 = 49950999 for this edit.
  if (check != 49950999) state.SkipWithError("unexpected C1");
  state.counters["build_ms"] = build;
  state.counters["edit_ms"] = edit;
}
BENCHMARK(BM_ReferenceSumifsShape)->Iterations(1)->Unit(benchmark::kMillisecond);

// Repeated edits of B1 in one book with the pre-pass (for profiles).
void BM_SumifsPrepassEdit(benchmark::State& state) {
  Book b = make_book();
  (void)scheduler::recalc_full(*b.sched, *b.mirror);
  const CellId b1 = cell_id(1, 0);
  double x = 0;
  for (auto _ : state) {
    scheduler::register_cell_input(*b.sched, *b.mirror, kSheet, b1, 0, 1,
                                   scheduler::CellInput{values::CellValue::number(++x), std::nullopt});
    auto r = scheduler::recalc_incremental(*b.sched, *b.mirror, std::vector{b1});
    if (!r || r->metrics.agg_prepass_cells != kFormulas) state.SkipWithError("declined");
  }
}
BENCHMARK(BM_SumifsPrepassEdit)->Unit(benchmark::kMillisecond);

}  // namespace
