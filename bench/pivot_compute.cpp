// A pivot over 1,000,000 source rows (two row fields, one column field; sum,
// average and count of one number column) against a single-pass hash
// group-by of the same rows written here: one map keyed by the three items,
// holding a sum and a count. BM_PivotRatio reports pivot time / group-by
// time as the counter "ratio", and "same" when both grand sums agree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "pivot/compute.h"

namespace {

using values::CellValue;

constexpr int kRows = 1'000'000;

const pivot::PivotDataset& dataset() {
  static const pivot::PivotDataset d = [] {
    pivot::PivotDataset out;
    out.rows.reserve(kRows + 1);
    out.rows.push_back({CellValue::text("Region"), CellValue::text("Product"), CellValue::text("Year"),
                        CellValue::text("Sales")});
    std::vector<CellValue> regions, products;
    for (int i = 0; i < 20; ++i) regions.push_back(CellValue::text("Region " + std::to_string(i)));
    for (int i = 0; i < 50; ++i) products.push_back(CellValue::text("Product " + std::to_string(i)));
    for (std::int64_t i = 0; i < kRows; ++i)
      out.rows.push_back({regions[(i * 7) % 20], products[(i * 13) % 50], CellValue::number(2018 + i % 5),
                          CellValue::number((i * 7919) % 1000 / 10.0)});
    return out;
  }();
  return d;
}

pivot::PreparedAxisField axis(const char* id, std::uint32_t column) {
  pivot::PreparedAxisField f;
  f.field_id = id;
  f.source_column = column;
  return f;
}

pivot::PreparedValueField value(model::AggregateFunction fn) {
  pivot::PreparedValueField v;
  v.field_id = "sales";
  v.source_column = 3;
  v.aggregate_function = fn;
  return v;
}

const pivot::PreparedPivot& prepared() {
  static const pivot::PreparedPivot p = [] {
    pivot::PreparedPivot out;
    out.row_fields = {axis("region", 0), axis("product", 1)};
    out.column_fields = {axis("year", 2)};
    out.value_fields = {value(model::AggregateFunction::Sum), value(model::AggregateFunction::Average),
                        value(model::AggregateFunction::Count)};
    return out;
  }();
  return p;
}

double pivot_sum() {
  const model::PivotResult r = pivot::compute_pivot(prepared(), dataset());
  return r.grand_totals.grand && !r.grand_totals.grand->empty() ? (*r.grand_totals.grand)[0].as_number() : -1;
}

// Texts by their bytes, the number by its bits: enough for this data.
double group_by_sum() {
  struct Acc {
    double sum = 0;
    std::size_t count = 0;
  };
  boost::unordered_flat_map<std::string, Acc> groups;
  std::string key;
  const auto& rows = dataset().rows;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    key.assign(row[0].display_text()).push_back('\0');
    key.append(row[1].display_text()).push_back('\0');
    const double year = row[2].as_number();
    key.append(reinterpret_cast<const char*>(&year), sizeof year);
    Acc& a = groups[key];
    if (row[3].is_number()) {
      a.sum += row[3].as_number();
      ++a.count;
    }
  }
  double total = 0;
  for (const auto& [k, a] : groups) total += a.sum;
  return total;
}

void BM_Pivot1MRows(benchmark::State& state) {
  dataset();
  for (auto _ : state) benchmark::DoNotOptimize(pivot_sum());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Pivot1MRows)->Unit(benchmark::kMillisecond);

void BM_HashGroupBy1MRows(benchmark::State& state) {
  dataset();
  for (auto _ : state) benchmark::DoNotOptimize(group_by_sum());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_HashGroupBy1MRows)->Unit(benchmark::kMillisecond);

void BM_PivotRatio(benchmark::State& state) {
  dataset();
  using clock = std::chrono::steady_clock;
  clock::duration piv{}, reference{};
  bool same = true;
  for (auto _ : state) {
    auto t0 = clock::now();
    const double p = pivot_sum();
    auto t1 = clock::now();
    const double g = group_by_sum();
    auto t2 = clock::now();
    piv += t1 - t0;
    reference += t2 - t1;
    same = same && std::abs(p - g) <= 1e-6 * std::abs(g);
  }
  state.counters["ratio"] = static_cast<double>(piv.count()) / static_cast<double>(reference.count());
  state.counters["same"] = same ? 1 : 0;
}
BENCHMARK(BM_PivotRatio)->Unit(benchmark::kMillisecond);

}  // namespace
