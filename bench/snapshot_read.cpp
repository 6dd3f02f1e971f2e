// A workbook snapshot of 1,000,000 cells (a mix of numbers, texts, booleans,
// empty values, errors and formulas, some with identity formulas) read from
// its JSON text, then checked for bounds and duplicates as construction does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "json/spec.h"
#include "model/snapshot.h"

namespace {

constexpr int kSheets = 4;
constexpr int kRows = 2500;
constexpr int kCols = 100;  // 4 x 2500 x 100 = 1,000,000 cells

// Ids spread like random UUIDs (a bijective mix of the counter), as hosts mint them.
std::string id(unsigned sheet, unsigned n) {
  std::uint64_t z = (std::uint64_t{sheet} << 32 | n) + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(z * 31 + 7),
                static_cast<unsigned long long>(z));
  return buf;
}

const std::string& snapshot_text() {
  static const std::string text = [] {
    std::string s = R"({"sheets":[)";
    for (int sh = 0; sh < kSheets; ++sh) {
      if (sh) s += ',';
      s += R"({"id":")" + id(sh, 0) + R"(","name":"Sheet)" + std::to_string(sh + 1) + R"(","rows":)" +
           std::to_string(kRows) + R"(,"cols":)" + std::to_string(kCols) + R"(,"cells":[)";
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
          const unsigned n = static_cast<unsigned>(r * kCols + c + 1);
          if (r || c) s += ',';
          s += R"({"cellId":")" + id(sh + 100, n) + R"(","row":)" + std::to_string(r) + R"(,"col":)" +
               std::to_string(c) + R"(,"value":)";
          switch (n % 8) {
            case 0: s += R"("text )" + std::to_string(n) + '"'; break;
            case 1: s += "true"; break;
            case 2: s += "null"; break;
            case 3: s += R"({"type":"error","value":"Div0"})"; break;
            case 4:
              s += R"(2.0,"formula":"=A1*2","identityFormula":{"template":"{0}*2","refs":[{"Cell":{"id":")" +
                   id(sh + 100, 1) + R"(","row_absolute":false,"col_absolute":false}}],"is_dynamic_array":false,)" +
                   R"("is_volatile":false})";
              break;
            default: s += std::to_string(n * 0.25); break;
          }
          s += '}';
        }
      }
      s += "]}";
    }
    s += R"(],"namedRanges":[],"tables":[],"calculationSettings":{"calcMode":"auto"}})";
    return s;
  }();
  return text;
}

void BM_ReadSnapshot1MCells(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    auto snap = json::read_text<model::WorkbookSnapshot>(text);
    if (!snap) state.SkipWithError(snap.error().text().c_str());
    benchmark::DoNotOptimize(snap);
    state.PauseTiming();  // the engine keeps the snapshot; freeing it is not reading
    snap = std::unexpected(json::Error{});
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kCols);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadSnapshot1MCells)->Unit(benchmark::kMillisecond);

void BM_ReadAndCheckSnapshot1MCells(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    auto snap = json::read_text<model::WorkbookSnapshot>(text);
    if (!snap) state.SkipWithError(snap.error().text().c_str());
    auto ok = model::check_snapshot(*snap);
    if (!ok) state.SkipWithError(ok.error().text().c_str());
    benchmark::DoNotOptimize(snap);
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kCols);
}
BENCHMARK(BM_ReadAndCheckSnapshot1MCells)->Unit(benchmark::kMillisecond);

void BM_CheckSnapshot1MCells(benchmark::State& state) {
  static const auto snap = json::read_text<model::WorkbookSnapshot>(snapshot_text());
  for (auto _ : state) {
    auto ok = model::check_snapshot(*snap);
    if (!ok) state.SkipWithError(ok.error().text().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kSheets * kRows * kCols);
}
BENCHMARK(BM_CheckSnapshot1MCells)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The floor: the same text scanned by the JSON reader with nothing built.
void BM_SkipSnapshotText(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    json::Cursor c(text);
    auto r = c.skip_value();
    if (!r) state.SkipWithError(r.error().text().c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SkipSnapshotText)->Unit(benchmark::kMillisecond);

void BM_ReadSnapshotAsTree(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    auto v = json::read_text<json::Value>(text);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ReadSnapshotAsTree)->Unit(benchmark::kMillisecond);
}  // namespace
