// SUM over 1,000,000 dense rows: the dense column records (built once, then
// read in place) against the general path (materialise the range, fold it).
// BM_SumRatio reports general time / dense time as the counter "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "eval/aggregates.h"
#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "eval/range_store.h"
#include "formula/parser.h"
#include "mirror/cell_mirror.h"
#include "mirror/resolvers.h"

namespace {

constexpr std::uint32_t kRows = 1'000'000;

struct Book {
  mirror::CellMirror mirror;
  base::SheetId sheet{0x5EE7, 1};
  formula::NodePtr tree;

  Book() {
    mirror.insert_sheet(sheet, "Sheet1", kRows, 1);
    mirror.reserve_cells(sheet, kRows);
    for (std::uint32_t r = 0; r < kRows; ++r) {
      // Every 50th row a Boolean, which SUM over cells passes over.
      values::CellValue v = r % 50 == 0 ? values::CellValue::boolean(true)
                                        : values::CellValue::number(static_cast<double>(r % 997) * 0.25 + 1e-3);
      mirror.write_cell(sheet, base::CellId(0xCE11, r + 1), r, 0, std::move(v), nullptr);
    }
    mirror::MirrorReferenceResolver resolver(mirror, sheet);
    tree = std::move(formula::parse_formula("=SUM(A1:A1000000)", &resolver)->root);
  }
};

Book& book() {
  static Book* b = new Book();
  return *b;
}

values::CellValue dense_sum(Book& b) {
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), b.sheet, &b.mirror});
  return *eval::evaluate_sync(*b.tree, context);
}

values::CellValue general_sum(Book& b) {
  const values::CellValue array = eval::materialize_range(mirror::RangeKey{b.sheet, 0, 0, kRows - 1, 0}, b.mirror);
  std::vector<eval::AggregateItem> items;
  items.reserve(array.as_array().size());
  for (const values::CellValue& v : array.as_array().data()) items.push_back({v, false});
  return eval::fold_aggregate(eval::AggregateKind::Sum, items);
}

void BM_SumDense(benchmark::State& state) {
  Book& b = book();
  for (auto _ : state) benchmark::DoNotOptimize(dense_sum(b));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SumDense)->Unit(benchmark::kMillisecond);

void BM_SumGeneral(benchmark::State& state) {
  Book& b = book();
  for (auto _ : state) benchmark::DoNotOptimize(general_sum(b));
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SumGeneral)->Unit(benchmark::kMillisecond);

void BM_SumRatio(benchmark::State& state) {
  Book& b = book();
  using clock = std::chrono::steady_clock;
  clock::duration dense{}, general{};
  bool same = true;
  for (auto _ : state) {
    auto t0 = clock::now();
    const values::CellValue d = dense_sum(b);
    auto t1 = clock::now();
    const values::CellValue g = general_sum(b);
    auto t2 = clock::now();
    dense += t1 - t0;
    general += t2 - t1;
    same = same && d.is_number() && g.is_number() && d.as_number() == g.as_number();
  }
  state.counters["ratio"] = static_cast<double>(general.count()) / static_cast<double>(dense.count());
  state.counters["same"] = same ? 1 : 0;
}
BENCHMARK(BM_SumRatio)->Unit(benchmark::kMillisecond);

}  // namespace
