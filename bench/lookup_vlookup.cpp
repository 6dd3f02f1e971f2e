// 2,000 exact VLOOKUPs into an unsorted key column of n rows: key(i) =
// (i * 7919) % n, value(i) = i, lookups of (i * 31) % n (the workload that the
// anchor script runs in HyperFormula). One iteration is one recalculation of
// the 2,000 formulas: with the lookup index (a fresh cache, so the column's
// build is paid every time), and by scanning. LoadAndRecalc adds filling the
// mirror and parsing the formulas, the part the anchor's build time holds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "formula/parser.h"
#include "mirror/cell_mirror.h"
#include "mirror/column_lookup.h"
#include "mirror/resolvers.h"

namespace {

constexpr std::uint32_t kLookups = 2000;

struct Book {
  mirror::CellMirror mirror;
  base::SheetId sheet{0x5EE7, 1};
  std::vector<formula::NodePtr> trees;
  std::vector<base::CellId> cells;

  explicit Book(std::uint32_t n) {
    mirror.insert_sheet(sheet, "Sheet1", n, 3);
    mirror.reserve_cells(sheet, std::size_t{n} * 2 + kLookups);
    std::uint64_t next = 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
      const double key = static_cast<double>((std::uint64_t{i} * 7919) % n);
      mirror.write_cell(sheet, base::CellId(0xCE11, ++next), i - 1, 0, values::CellValue::number(key), nullptr);
      mirror.write_cell(sheet, base::CellId(0xCE11, ++next), i - 1, 1, values::CellValue::number(i), nullptr);
    }
    mirror::MirrorReferenceResolver resolver(mirror, sheet);
    const std::string range = ",A$1:B$" + std::to_string(n) + ",2,0)";
    for (std::uint32_t i = 1; i <= std::min(n, kLookups); ++i) {
      const std::string text = "=VLOOKUP(" + std::to_string((std::uint64_t{i} * 31) % n) + range;
      trees.push_back(std::move(formula::parse_formula(text, &resolver)->root));
      cells.emplace_back(0xF0, i);
    }
  }

  // One recalculation of the lookups; the sum of the results as a check.
  double recalc(mirror::LookupIndexCache* cache) {
    double sum = 0;
    for (std::size_t i = 0; i < trees.size(); ++i) {
      eval::MirrorContext context(eval::MirrorAccess{cells[i], sheet, &mirror});
      context.set_lookup_indexes(cache);
      auto r = eval::evaluate_sync(*trees[i], context);
      if (r && r->is_number()) sum += r->as_number();
    }
    return sum;
  }
};

void BM_VlookupIndexed(benchmark::State& state) {
  Book book(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    mirror::LookupIndexCache cache;  // lives for one recalculation
    benchmark::DoNotOptimize(book.recalc(&cache));
  }
  state.SetItemsProcessed(state.iterations() * book.trees.size());
  // The anchor's check: the first lookup after A1 is set to 5.
  book.mirror.set_value(*book.mirror.cell_id_at(book.sheet, 0, 0), values::CellValue::number(5));
  mirror::LookupIndexCache cache;
  eval::MirrorContext context(eval::MirrorAccess{book.cells[0], book.sheet, &book.mirror});
  context.set_lookup_indexes(&cache);
  auto first = eval::evaluate_sync(*book.trees[0], context);
  state.counters["check"] = first && first->is_number() ? first->as_number() : -1;
}
BENCHMARK(BM_VlookupIndexed)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VlookupScan(benchmark::State& state) {
  Book book(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(book.recalc(nullptr));
  state.SetItemsProcessed(state.iterations() * book.trees.size());
}
BENCHMARK(BM_VlookupScan)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VlookupLoadAndRecalc(benchmark::State& state) {
  for (auto _ : state) {
    Book book(static_cast<std::uint32_t>(state.range(0)));
    mirror::LookupIndexCache cache;
    benchmark::DoNotOptimize(book.recalc(&cache));
  }
}
BENCHMARK(BM_VlookupLoadAndRecalc)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
