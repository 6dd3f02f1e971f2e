// Row lookups by pixel on a sheet of 1,048,576 rows with 10,000 custom
// heights and 1,000 hidden rows: the layout's Fenwick descent beside a binary
// search over an array of every row's start (the per-row table the layout
// does not keep), on the same pixels. The answers are checked to agree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "storage/layout_index.h"

namespace {

constexpr std::uint64_t kRows = 1'048'576;

struct Fixture {
  storage::LayoutIndex layout{kRows, 20.0};
  std::vector<double> starts;
  std::vector<double> pixels;

  Fixture() {
    std::mt19937_64 rng(7);
    std::vector<double> sizes(kRows, 20.0);
    for (int k = 0; k < 10'000; ++k) {
      const std::uint64_t row = rng() % kRows;
      const double px = 8.0 + static_cast<double>(rng() % 113);
      layout.set_size(row, px);
      sizes[row] = px;
    }
    for (int k = 0; k < 1'000; ++k) {
      const std::uint64_t row = rng() % kRows;
      layout.hide(row);
      sizes[row] = 0.0;
    }
    starts.resize(kRows);
    double at = 0;
    for (std::uint64_t i = 0; i < kRows; ++i) {
      starts[i] = at;
      at += sizes[i];
    }
    std::uniform_real_distribution<double> y(0, at);
    pixels.resize(100'000);
    for (double& p : pixels) p = y(rng);
  }

  std::uint32_t searched(double p) const {
    return static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), p) - starts.begin() - 1);
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void BM_IndexAtOffset(benchmark::State& state) {
  const Fixture& f = fixture();
  for (double p : f.pixels)
    if (f.layout.index_at_offset(p) != f.searched(p)) state.SkipWithError("the two lookups disagree");
  for (auto _ : state)
    for (double p : f.pixels) benchmark::DoNotOptimize(f.layout.index_at_offset(p));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.pixels.size()));
}
BENCHMARK(BM_IndexAtOffset)->Unit(benchmark::kMillisecond);

void BM_BinarySearchOverRowStarts(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state)
    for (double p : f.pixels) benchmark::DoNotOptimize(f.searched(p));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.pixels.size()));
}
BENCHMARK(BM_BinarySearchOverRowStarts)->Unit(benchmark::kMillisecond);

}  // namespace
