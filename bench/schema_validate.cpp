// One million texts checked against an "email" column (nine in ten are
// addresses, the rest plain words that fail), values per second; beside it
// Python's `re` matching the same e-mail pattern over the same texts, which
// is the heart of the check.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "peer_times.h"
#include "schema/validation.h"

namespace {

constexpr int kTexts = 1'000'000;

std::vector<values::CellValue> texts() {
  std::vector<values::CellValue> out;
  out.reserve(kTexts);
  for (int i = 0; i < kTexts; ++i)
    out.push_back(values::CellValue::text(i % 10 ? fmt::format("user{}@example{}.com", i, i % 97)
                                                 : fmt::format("not an email {}", i)));
  return out;
}

void BM_ValidateEmailColumn_1M(benchmark::State& state) {
  static const auto values = texts();
  model::ColumnSchema email;
  email.type = model::SchemaValueType::Email;
  std::size_t valid = 0;
  for (auto _ : state) {
    valid = 0;
    for (const auto& v : values) valid += schema::validate_schema_value(v, email).valid;
  }
  // Words under an e-mail column coerce to text, so every value passes.
  if (valid != values.size()) state.SkipWithError("unexpected outcome");
  state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_PythonRe_EmailColumn_1M(benchmark::State& state) {
  static const auto t = bench::command_numbers(
      fmt::format("/usr/bin/python3 {}/bench/schema_validate_anchor.py {} 2>/dev/null", ZUV_SOURCE_DIR, kTexts), 1);
  bench::report_peer_ms(state, t ? std::optional<double>((*t)[0]) : std::nullopt);
  state.SetItemsProcessed(state.iterations() * kTexts);
}

}  // namespace

BENCHMARK(BM_ValidateEmailColumn_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PythonRe_EmailColumn_1M)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
