// Wildcard matching stays bounded by pattern length times text length, and
// a criterion applied to many values costs no parsing per value.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "functions/criteria.h"
#include "functions/wildcard.h"

namespace {

using values::CellValue;

// Stars followed by a character the text lacks: the worst case for the
// backtracking a naive matcher would do.
void BM_ManyStarsNoMatch(benchmark::State& state) {
  const auto stars = static_cast<std::size_t>(state.range(0));
  const auto length = static_cast<std::size_t>(state.range(1));
  std::string pattern;
  for (std::size_t i = 0; i < stars; ++i) pattern += "*a";
  pattern += "*b";
  auto compiled = functions::compile_wildcard(pattern);
  std::string text(length, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(functions::wildcard_matches(compiled, text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(length));
}
BENCHMARK(BM_ManyStarsNoMatch)->Args({40, 1000})->Args({40, 100'000});

void BM_CriterionOverColumn(benchmark::State& state) {
  std::vector<CellValue> column;
  for (int i = 0; i < 100'000; ++i)
    column.push_back(i % 3 == 0 ? CellValue::number(i) : CellValue::text("item-" + std::to_string(i)));
  auto matcher = functions::parse_criteria(CellValue::text(state.range(0) == 0 ? ">=500" : "item-1*"));
  for (auto _ : state) {
    std::size_t n = 0;
    for (const CellValue& v : column) n += matcher(v) ? 1 : 0;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(column.size()));
}
BENCHMARK(BM_CriterionOverColumn)->Arg(0)->Arg(1);

}  // namespace
