// The dependency graph of a million formulas: extraction and registration
// (parsing left out), then ordering all of them, then ordering an edit.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>

#include "formula/parser.h"
#include "graph/extraction.h"
#include "graph/topo.h"
#include "mirror/cell_mirror.h"
#include "mirror/resolvers.h"

namespace {

using base::CellId;
using base::SheetId;

constexpr std::uint32_t kFormulas = 1'000'000;
constexpr std::uint32_t kBatch = 10'000;
const SheetId kSheet{0x5, 1};

CellId constant_id(std::uint32_t r) { return CellId(0xA, r); }
CellId formula_id(std::uint32_t r) { return CellId(0xB, r); }

// Column A holds numbers, column B formulas B(r) = A(r)*2 + SUM(A(r):A(r+4)) + B(r-1).
std::unique_ptr<mirror::CellMirror> make_mirror() {
  model::SheetSnapshot s;
  s.id = model::IdText(base::id_hex(kSheet));
  s.name = "Data";
  s.rows = kFormulas + 8;
  s.cols = 2;
  s.cells.reserve(2 * std::size_t{kFormulas});
  for (std::uint32_t r = 0; r < kFormulas + 4; ++r) {
    model::CellData a;
    a.cell_id = model::IdText(base::id_hex(constant_id(r)));
    a.row = r;
    a.value = values::CellValue::number(r);
    s.cells.push_back(std::move(a));
  }
  for (std::uint32_t r = 0; r < kFormulas; ++r) {
    model::CellData b;
    b.cell_id = model::IdText(base::id_hex(formula_id(r)));
    b.row = r;
    b.col = 1;
    b.formula = base::SharedStr("=");
    s.cells.push_back(std::move(b));
  }
  auto m = std::make_unique<mirror::CellMirror>();
  (void)m->load_sheet(std::move(s));
  return m;
}

std::string formula_text(std::uint32_t r) {
  const std::uint32_t row = r + 1;
  if (r == 0) return fmt::format("=A{0}*2+SUM(A{0}:A{1})", row, row + 4);
  return fmt::format("=A{0}*2+SUM(A{0}:A{1})+B{2}", row, row + 4, row - 1);
}

void register_all(benchmark::State& state, const mirror::CellMirror& m, graph::DependencyGraph& g) {
  std::vector<formula::NodePtr> trees;
  for (std::uint32_t start = 0; start < kFormulas; start += kBatch) {
    state.PauseTiming();
    trees.clear();
    mirror::MirrorReferenceResolver resolver(m, kSheet);
    for (std::uint32_t r = start; r < start + kBatch; ++r)
      trees.push_back(std::move(formula::parse_formula(formula_text(r), &resolver)->root));
    std::vector<graph::FormulaToRegister> batch;
    for (std::uint32_t i = 0; i < kBatch; ++i) batch.push_back({formula_id(start + i), kSheet, trees[i].get()});
    state.ResumeTiming();
    graph::register_formulas(g, batch, m);
  }
  g.rebuild_range_index();
}

const mirror::CellMirror& shared_mirror() {
  static const std::unique_ptr<mirror::CellMirror> m = make_mirror();
  return *m;
}

void BM_BuildGraphMillionFormulas(benchmark::State& state) {
  const mirror::CellMirror& m = shared_mirror();
  for (auto _ : state) {
    auto g = graph::DependencyGraph::with_capacity(kFormulas, 2 * std::size_t{kFormulas});
    register_all(state, m, g);
    benchmark::DoNotOptimize(g.total_dep_edges());
    state.PauseTiming();
    { graph::DependencyGraph drop = std::move(g); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFormulas);
}
BENCHMARK(BM_BuildGraphMillionFormulas)->Unit(benchmark::kMillisecond)->Iterations(1);

const graph::DependencyGraph& shared_graph() {
  static graph::DependencyGraph* g = [] {
    auto* out = new graph::DependencyGraph(graph::DependencyGraph::with_capacity(kFormulas, 2 * std::size_t{kFormulas}));
    benchmark::State* none = nullptr;
    (void)none;
    const mirror::CellMirror& m = shared_mirror();
    mirror::MirrorReferenceResolver resolver(m, kSheet);
    for (std::uint32_t r = 0; r < kFormulas; ++r) {
      auto tree = formula::parse_formula(formula_text(r), &resolver);
      auto p = graph::collect_formula_precedents(*tree->root, kSheet, m, r);
      out->set_precedents(formula_id(r), std::move(p.entries), false);
    }
    out->rebuild_range_index();
    return out;
  }();
  return *g;
}

void BM_LevelAllMillionFormulas(benchmark::State& state) {
  const auto& g = shared_graph();
  graph::DependencyGraph::IdSet cells;
  for (std::uint32_t r = 0; r < kFormulas; ++r) cells.insert(formula_id(r));
  for (auto _ : state) {
    graph::LocateContext ctx{shared_mirror()};
    auto result = graph::topo_levels_full(g, cells, ctx);
    benchmark::DoNotOptimize(result.levels.size());
  }
  state.SetItemsProcessed(state.iterations() * kFormulas);
}
BENCHMARK(BM_LevelAllMillionFormulas)->Unit(benchmark::kMillisecond)->Iterations(1);

// An edit of A(500000): its closure (half the chain) levelled incrementally.
void BM_LevelAnEdit(benchmark::State& state) {
  const auto& g = shared_graph();
  const std::vector<CellId> seed{constant_id(kFormulas / 2)};
  for (auto _ : state) {
    graph::LocateContext ctx{shared_mirror()};
    auto closure = graph::dependents_closure(g, seed, ctx);
    std::vector<CellId> dirty(closure.cells.begin(), closure.cells.end());
    auto result = graph::topo_levels_incremental(g, dirty, shared_mirror());
    benchmark::DoNotOptimize(result.levels.size());
  }
}
BENCHMARK(BM_LevelAnEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

constexpr std::uint32_t kSample = 100'000;

// The two halves of registration on a sample: extraction, then the store.
void BM_ExtractSample(benchmark::State& state) {
  const mirror::CellMirror& m = shared_mirror();
  mirror::MirrorReferenceResolver resolver(m, kSheet);
  std::vector<formula::NodePtr> trees;
  for (std::uint32_t r = 0; r < kSample; ++r)
    trees.push_back(std::move(formula::parse_formula(formula_text(r * 7), &resolver)->root));
  for (auto _ : state)
    for (std::uint32_t r = 0; r < kSample; ++r)
      benchmark::DoNotOptimize(graph::collect_formula_precedents(*trees[r], kSheet, m, r * 7));
  state.SetItemsProcessed(state.iterations() * kSample);
}
BENCHMARK(BM_ExtractSample)->Unit(benchmark::kMillisecond);

void BM_StoreSample(benchmark::State& state) {
  const mirror::CellMirror& m = shared_mirror();
  mirror::MirrorReferenceResolver resolver(m, kSheet);
  std::vector<std::vector<graph::PrecedentEntry>> lists;
  for (std::uint32_t r = 0; r < kSample; ++r) {
    auto tree = formula::parse_formula(formula_text(r * 7), &resolver);
    lists.push_back(graph::collect_formula_precedents(*tree->root, kSheet, m, r * 7).entries);
  }
  for (auto _ : state) {
    auto g = graph::DependencyGraph::with_capacity(kSample, 2 * std::size_t{kSample});
    for (std::uint32_t r = 0; r < kSample; ++r) g.set_precedents(formula_id(r * 7), lists[r], false);
    g.rebuild_range_index();
    benchmark::DoNotOptimize(g.total_dep_edges());
  }
  state.SetItemsProcessed(state.iterations() * kSample);
}
BENCHMARK(BM_StoreSample)->Unit(benchmark::kMillisecond);

}  // namespace
