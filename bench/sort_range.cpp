// Sorting 100,000 rows of three columns (a number key with repeats, a text
// key in natural order, a formula reading its own row) by two keys, beside
// npm yjs doing the document half of the same sort: reading the keys,
// ordering the rows and writing every moved cell's place in one transaction.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "peer_times.h"
#include "storage/mutation_executor.h"

namespace {

constexpr std::uint32_t kRows = 100'000;
const base::SheetId kSheet{0x5, 1};

std::unique_ptr<storage::StorageEngine> make_engine() {
  model::WorkbookSnapshot w;
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Sheet1";
  s.rows = kRows;
  s.cols = 3;
  std::uint64_t seed = 12345;
  auto next = [&] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
  for (std::uint32_t r = 0; r < kRows; ++r)
    for (std::uint32_t c = 0; c < 3; ++c) {
      model::CellData d;
      d.cell_id = model::IdText(base::id_hex(base::CellId{0xC0 + c, r}));
      d.row = r;
      d.col = c;
      if (c == 0) d.value = values::CellValue::number(static_cast<double>(next() % 1000));
      else if (c == 1) d.value = values::CellValue::text(fmt::format("Item{}", next() % 100000));
      else d.formula = base::SharedStr(fmt::format("=A{}*2", r + 1));
      s.cells.push_back(std::move(d));
    }
  w.sheets.push_back(std::move(s));
  auto built = storage::build_from_snapshot(std::move(w));
  return built ? std::move(built->engine) : nullptr;
}

void BM_SortRange_100kRows_TwoKeys(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = make_engine();
    state.ResumeTiming();
    auto out = storage::execute_mutation(
        *e, storage::SortRange{{{{0, storage::SortDirection::Desc, storage::SortBy::Value, false},
                                 {1, storage::SortDirection::Asc, storage::SortBy::Value, false}},
                                false},
                               kSheet,
                               {0, 0, kRows - 1, 2}});
    if (!std::holds_alternative<storage::MutationPlain>(out)) state.SkipWithError("sort failed");
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}

void BM_Yjs_SortRange_100kRows_TwoKeys(benchmark::State& state) {
  static const auto t = bench::peer_numbers("tests/interop/bench_sort_yjs.mjs", kRows, 1);
  bench::report_peer_ms(state, t ? std::optional<double>((*t)[0]) : std::nullopt);
}

}  // namespace

BENCHMARK(BM_SortRange_100kRows_TwoKeys)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Yjs_SortRange_100kRows_TwoKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
