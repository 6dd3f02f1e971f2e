// Display texts per second for a million numbers under a grouped two-decimal code.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "formats/number_format.h"

namespace {

std::vector<double> sample_numbers() {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mag(-1e7, 1e7);
  std::vector<double> v(1'000'000);
  for (auto& x : v) x = mag(rng);
  return v;
}

void BM_DisplayTextsGrouped2dp(benchmark::State& state) {
  static const std::vector<double> numbers = sample_numbers();
  const formats::LocaleInfo locale = formats::en_us_locale();
  for (auto _ : state) {
    for (double x : numbers) {
      auto r = formats::format_number("#,##0.00", locale, x);
      benchmark::DoNotOptimize(r.text.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_DisplayTextsGrouped2dp)->Unit(benchmark::kMillisecond);

}  // namespace
