// SUMIFS with two criteria over 100,000 rows: answered in place from the
// mirror's columns against the registered function (the three ranges read
// into arrays, then the function called). "Plain" criteria are key
// equalities (answered from per-thread column indexes once built); "mixed"
// adds an operator criterion, tested cell by cell each call. Cold runs empty
// the per-thread caches before every call.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "eval/evaluator.h"
#include "eval/mirror_context.h"
#include "eval/range_store.h"
#include "formula/parser.h"
#include "functions/function_caches.h"
#include "functions/registry.h"
#include "values/compare.h"
#include "mirror/cell_mirror.h"
#include "mirror/resolvers.h"

namespace {

using values::CellValue;

constexpr std::uint32_t kRows = 100'000;
constexpr const char* kRegions[] = {"north", "south", "east", "west", "centre", "north-east", "south-west", "islands"};

struct Book {
  mirror::CellMirror mirror;
  base::SheetId sheet{0x5EE7, 1};
  formula::NodePtr plain;
  formula::NodePtr mixed;

  Book() {
    mirror.insert_sheet(sheet, "Sheet1", kRows, 3);
    mirror.reserve_cells(sheet, std::size_t{kRows} * 3);
    std::uint64_t id = 1;
    for (std::uint32_t r = 0; r < kRows; ++r) {
      const std::uint32_t mix = r * 2654435761u;
      mirror.write_cell(sheet, base::CellId(0xCE11, id++), r, 0, CellValue::text(kRegions[(mix >> 7) % 8]), nullptr);
      mirror.write_cell(sheet, base::CellId(0xCE11, id++), r, 1, CellValue::number((mix >> 11) % 50), nullptr);
      mirror.write_cell(sheet, base::CellId(0xCE11, id++), r, 2, CellValue::number((r % 997) * 0.25 + 1e-3), nullptr);
    }
    mirror::MirrorReferenceResolver resolver(mirror, sheet);
    plain = std::move(
        formula::parse_formula("=SUMIFS(C1:C100000,A1:A100000,\"east\",B1:B100000,7)", &resolver)->root);
    mixed = std::move(
        formula::parse_formula("=SUMIFS(C1:C100000,A1:A100000,\"east\",B1:B100000,\">20\")", &resolver)->root);
  }
};

Book& book() {
  static Book* b = new Book();
  return *b;
}

CellValue in_place(Book& b, const formula::ASTNode& tree) {
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), b.sheet, &b.mirror});
  return *eval::evaluate_sync(tree, context);
}

CellValue registered(Book& b, const CellValue& second) {
  std::array<CellValue, 5> args;
  for (std::uint32_t c : {2u, 0u, 1u})
    args[c == 2 ? 0 : c == 0 ? 1 : 3] = eval::materialize_range(mirror::RangeKey{b.sheet, 0, c, kRows - 1, c}, b.mirror);
  args[2] = CellValue::text("east");
  args[4] = second;
  return functions::call_function_by_name("SUMIFS", args);
}

template <bool Cold>
void run_in_place(benchmark::State& state, bool plain) {
  Book& b = book();
  const formula::ASTNode& tree = plain ? *b.plain : *b.mixed;
  for (auto _ : state) {
    if (Cold) {
      state.PauseTiming();
      functions::clear_function_caches();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(in_place(b, tree));
  }
}

void run_registered(benchmark::State& state, bool plain) {
  Book& b = book();
  const CellValue second = plain ? CellValue::number(7) : CellValue::text(">20");
  // Both answers agree; a benchmark of different answers would mislead.
  functions::clear_function_caches();
  if (!values::values_equal(registered(b, second), in_place(b, plain ? *b.plain : *b.mixed)))
    state.SkipWithError("in-place and registered answers differ");
  for (auto _ : state) {
    // Each call reads fresh arrays; the caches keyed by them would only grow.
    state.PauseTiming();
    functions::clear_function_caches();
    state.ResumeTiming();
    benchmark::DoNotOptimize(registered(b, second));
  }
}

void BM_SumifsPlainInPlaceWarm(benchmark::State& s) { run_in_place<false>(s, true); }
void BM_SumifsPlainInPlaceCold(benchmark::State& s) { run_in_place<true>(s, true); }
void BM_SumifsPlainRegistered(benchmark::State& s) { run_registered(s, true); }
void BM_SumifsMixedInPlaceWarm(benchmark::State& s) { run_in_place<false>(s, false); }
void BM_SumifsMixedInPlaceCold(benchmark::State& s) { run_in_place<true>(s, false); }
void BM_SumifsMixedRegistered(benchmark::State& s) { run_registered(s, false); }
BENCHMARK(BM_SumifsPlainInPlaceWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumifsPlainInPlaceCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumifsPlainRegistered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumifsMixedInPlaceWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumifsMixedInPlaceCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumifsMixedRegistered)->Unit(benchmark::kMicrosecond);

}  // namespace
