// Recalculation end to end on 100,000 rows: registering every formula and
// the first full recalculation ("build"), then one edit of A1 recalculated
// incrementally ("edit"). Workloads: a chain B(i) = B(i-1) + A(i), and
// independent rows B = A*2+1, C = B+A, D = IF(C>n, C-A, C+A); and a chain
// that also reads a small range per row, B(i) = B(i-1) + SUM(A(i):A(i+4));
// and 2,000 exact VLOOKUPs in column C into an unsorted key column A, whose
// edited key A1 every lookup's range holds.
// Each runs with large levels on the pool and all on one thread; HyperFormula's
// figures for the same workloads come from bench/anchors (see main).
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <oneapi/tbb/global_control.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <memory>
#include <optional>

#include "mirror/cell_mirror.h"
#include "scheduler/parallel_levels.h"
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
enum class Workload { Chain, Rows, ChainSum, Vlookup };
constexpr std::uint32_t kLookups = 2000;

Book make_book(Workload w) {
  const bool chain = w == Workload::Chain || w == Workload::ChainSum;
  Book b;
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = chain ? 2 : 4;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    const std::uint32_t row = r + 1;
    model::CellData a;
    a.cell_id = model::IdText(base::id_hex(cell_id(0, r)));
    a.row = r;
    a.value = values::CellValue::number(w == Workload::Vlookup ? (std::uint64_t{row} * 7919) % kRows : row);
    s.cells.push_back(std::move(a));
    if (w == Workload::Vlookup) {
      model::CellData v;
      v.cell_id = model::IdText(base::id_hex(cell_id(1, r)));
      v.row = r;
      v.col = 1;
      v.value = values::CellValue::number(row);
      s.cells.push_back(std::move(v));
    }
    std::vector<std::string> texts;
    if (w == Workload::Vlookup) {
      if (row <= kLookups) texts.push_back(fmt::format("=VLOOKUP({},A$1:B${},2,0)", (row * 31) % kRows, kRows));
    } else if (w == Workload::Chain) texts.push_back(r == 0 ? "=A1" : fmt::format("=B{}+A{}", row - 1, row));
    else if (w == Workload::ChainSum)
      texts.push_back(r == 0 ? "=SUM(A1:A5)" : fmt::format("=B{}+SUM(A{}:A{})", row - 1, row, row + 4));
    else
      texts = {fmt::format("=A{}*2+1", row), fmt::format("=B{0}+A{0}", row),
               fmt::format("=IF(C{0}>{1},C{0}-A{0},C{0}+A{0})", row, kRows)};
    const std::uint32_t first_col = w == Workload::Vlookup ? 2 : 1;
    for (std::uint32_t c = 0; c < texts.size(); ++c) {
      model::CellData f;
      f.cell_id = model::IdText(base::id_hex(cell_id(first_col + c, r)));
      f.row = r;
      f.col = first_col + c;
      f.formula = base::SharedStr("=");
      s.cells.push_back(std::move(f));
      b.formulas.emplace_back(cell_id(first_col + c, r), std::move(texts[c]));
    }
  }
  (void)b.mirror->load_sheet(std::move(s));
  return b;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Arg 1: large levels on the pool (the default); 0: every level on this thread.
// `threads`, when given, caps the pool's threads.
void run(benchmark::State& state, Workload w, std::size_t threads = 0) {
  scheduler::set_level_mode(state.range(0) ? scheduler::LevelMode::Auto : scheduler::LevelMode::Sequential);
  std::optional<tbb::global_control> cap;
  if (threads > 0) cap.emplace(tbb::global_control::max_allowed_parallelism, threads);
  double build_ms = 0;
  double full_ms = 0;
  double edit_ms = 0;
  double check = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Book b = make_book(w);
    state.ResumeTiming();
    auto t0 = Clock::now();
    for (auto& [cell, text] : b.formulas)
      scheduler::register_cell_formula(*b.sched, *b.mirror, cell, kSheet, std::move(text), true);
    const auto tf = Clock::now();
    auto full = scheduler::recalc_full(*b.sched, *b.mirror);
    full_ms = ms_since(tf);
    build_ms = ms_since(t0);
    auto t1 = Clock::now();
    const CellId a1 = cell_id(0, 0);
    scheduler::register_cell_input(*b.sched, *b.mirror, kSheet, a1, 0, 0,
                                   scheduler::CellInput{values::CellValue::number(5), std::nullopt});
    auto edit = scheduler::recalc_incremental(*b.sched, *b.mirror, std::vector{a1});
    edit_ms = ms_since(t1);
    // The anchor's check cell: the chain's end, the rows' last D, the first lookup.
    const values::CellValue* last = w == Workload::Vlookup ? b.mirror->value_at(kSheet, 0, 2)
                                    : w == Workload::Rows  ? b.mirror->value_at(kSheet, kRows - 1, 3)
                                                           : b.mirror->value_at(kSheet, kRows - 1, 1);
    check = last && last->is_number() ? last->as_number() : -1;
    if (!full || !edit) state.SkipWithError("recalculation failed");
    state.PauseTiming();
    b = Book{};
    state.ResumeTiming();
  }
  state.counters["build_ms"] = build_ms;
  state.counters["full_ms"] = full_ms;
  state.counters["edit_ms"] = edit_ms;
  state.counters["check"] = check;
  scheduler::set_level_mode(scheduler::LevelMode::Auto);
}

void BM_ChainRecalc(benchmark::State& state) { run(state, Workload::Chain); }
void BM_RowsRecalc(benchmark::State& state) { run(state, Workload::Rows); }
void BM_RowsOnThreads(benchmark::State& state) { run(state, Workload::Rows, static_cast<std::size_t>(state.range(1))); }
void BM_ChainSumRecalc(benchmark::State& state) { run(state, Workload::ChainSum); }
void BM_VlookupKeyEdit(benchmark::State& state) { run(state, Workload::Vlookup); }

// HyperFormula on the same workload in the same run, through the shared
// anchor script and the packages installed in bench/anchors by scripts/setup.
double json_number(const std::string& text, const std::string& key) {
  const auto at = text.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + key.size() + 3, nullptr);
}

void run_anchor(benchmark::State& state, const char* workload) {
  const auto modules = std::filesystem::path(__FILE__).parent_path() / "anchors" / "node_modules";
  const std::string command = fmt::format("NODE_PATH='{}' node /work/shared/anchors/hyperformula_bench.js {} {} 2>&1",
                                          modules.string(), workload, kRows);
  std::string output;
  for (auto _ : state) {
    output.clear();
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, pipe)) output += buf;
      ::pclose(pipe);
    }
  }
  const double build = json_number(output, "build_ms");
  if (build < 0) {
    state.SkipWithError("HyperFormula did not run (node, or npm ci in bench/anchors?)");
    return;
  }
  state.counters["build_ms"] = build;
  state.counters["edit_ms"] = json_number(output, "edit_ms");
  state.counters["check"] = json_number(output, "check");
}

void BM_HyperFormulaChain(benchmark::State& state) { run_anchor(state, "chain"); }
void BM_HyperFormulaRows(benchmark::State& state) { run_anchor(state, "rows"); }
void BM_HyperFormulaVlookup(benchmark::State& state) { run_anchor(state, "vlookup"); }

BENCHMARK(BM_ChainRecalc)->ArgName("parallel")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsRecalc)->ArgName("parallel")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
// The rows' full recalculation on the pool capped at 1, 8 and 32 threads.
BENCHMARK(BM_RowsOnThreads)
    ->ArgNames({"parallel", "threads"})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Args({1, 32})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainSumRecalc)->ArgName("parallel")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VlookupKeyEdit)->ArgName("parallel")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyperFormulaChain)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyperFormulaRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyperFormulaVlookup)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
