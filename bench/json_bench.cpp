// JSON cursor and value-tree throughput on a snapshot-like 50 MB text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "json/cursor.h"
#include "json/spec.h"
#include "json/value.h"
#include "json/writer.h"

namespace bench {

// Snapshot-like records, read through the record-spec engine.
struct Cell {
  std::string cell_id;
  std::uint32_t row = 0, col = 0;
  json::Value value;
  std::optional<std::string> formula;
};
const json::RecordSpec<Cell>& json_spec(json::Tag<Cell>) {
  static const json::RecordSpec<Cell> spec("CellData", {
                                                           json::field("cellId", &Cell::cell_id),
                                                           json::field("row", &Cell::row),
                                                           json::field("col", &Cell::col),
                                                           json::field("value", &Cell::value),
                                                           json::field("formula", &Cell::formula),
                                                       });
  return spec;
}
struct Sheet {
  std::string id, name;
  std::uint32_t rows = 0, cols = 0;
  std::vector<Cell> cells;
};
const json::RecordSpec<Sheet>& json_spec(json::Tag<Sheet>) {
  static const json::RecordSpec<Sheet> spec("SheetSnapshot", {
                                                                 json::field("id", &Sheet::id),
                                                                 json::field("name", &Sheet::name),
                                                                 json::field("rows", &Sheet::rows),
                                                                 json::field("cols", &Sheet::cols),
                                                                 json::field("cells", &Sheet::cells),
                                                             });
  return spec;
}
struct Snapshot {
  std::vector<Sheet> sheets;
};
const json::RecordSpec<Snapshot>& json_spec(json::Tag<Snapshot>) {
  static const json::RecordSpec<Snapshot> spec("WorkbookSnapshot", {json::field("sheets", &Snapshot::sheets)});
  return spec;
}

}  // namespace bench

namespace {

const std::string& snapshot_text() {
  static const std::string text = [] {
    std::mt19937_64 rng(42);
    std::string s = R"({"sheets":[)";
    int sheet = 0;
    while (s.size() < 50'000'000) {
      if (sheet) s += ',';
      s += R"({"id":"6f9619ff8b86d011b42d00c04fc964)" + std::to_string(100 + sheet) + R"(","name":"Sheet )" +
           std::to_string(sheet) + R"(","rows":1000,"cols":20,"cells":[)";
      for (int i = 0; i < 20000; ++i) {
        if (i) s += ',';
        const auto r = rng();
        s += R"({"cellId":")";
        s += std::to_string(r % 100000000000ull) + "a7c3e5f1b2d4";
        s += R"(","row":)" + std::to_string(i / 20) + R"(,"col":)" + std::to_string(i % 20) + R"(,"value":)";
        switch (r % 4) {
          case 0: s += json::format_double(static_cast<double>(r % 1000000) / 7.0); break;
          case 1: s += std::to_string(r % 100000); break;
          case 2: s += R"("text \"quoted\" )" + std::to_string(r % 1000) + R"(")"; break;
          default: s += "true"; break;
        }
        s += (r % 3 == 0) ? std::string(",\"formula\":\"=SUM(A1:B") + std::to_string(i % 50 + 1) + ")\"}" : std::string(",\"formula\":null}");
      }
      s += "]}";
      ++sheet;
    }
    s += "]}";
    return s;
  }();
  return text;
}

// Every token pulled, numbers converted and strings unescaped.
void BM_CursorTokens(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    json::Cursor c(text);
    bool in_object[json::kMaxDepth + 2];
    std::size_t tokens = 0;
    double sum = 0;
    bool ok = true;
    for (;;) {
      auto k = c.peek();
      if (!k) { ok = false; break; }
      ++tokens;
      switch (*k) {
        case json::Kind::Null: ok = c.read_null().has_value(); break;
        case json::Kind::Bool: ok = c.read_bool().has_value(); break;
        case json::Kind::Number: { auto n = c.read_number(); ok = n.has_value(); if (ok) sum += n->as_double(); break; }
        case json::Kind::String: { auto s = c.read_string(); ok = s.has_value(); if (ok) sum += static_cast<double>(s->size()); break; }
        case json::Kind::Array: ok = c.begin_array().has_value(); in_object[c.depth()] = false; break;
        case json::Kind::Object: ok = c.begin_object().has_value(); in_object[c.depth()] = true; break;
        default: ok = false; break;
      }
      if (!ok) break;
      bool more = false;
      while (c.depth() > 0) {
        if (in_object[c.depth()]) {
          auto key = c.next_key();
          if (!key) { ok = false; break; }
          if (*key) { ++tokens; more = true; break; }
        } else {
          auto m = c.next_element();
          if (!m) { ok = false; break; }
          if (*m) { more = true; break; }
        }
      }
      if (!ok || !more) break;
    }
    if (!ok) state.SkipWithError("cursor failed");
    benchmark::DoNotOptimize(sum);
    state.counters["tokens"] = static_cast<double>(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CursorTokens)->Unit(benchmark::kMillisecond);

void BM_ValueTree(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    auto v = json::parse_value(text);
    if (!v) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ValueTree)->Unit(benchmark::kMillisecond);

// Parsing alone: each tree is freed outside the timed region.
void BM_ValueTreeParseOnly(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    auto v = json::parse_value(text);
    if (!v) state.SkipWithError("parse failed");
    state.PauseTiming();
    v = json::Value();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ValueTreeParseOnly)->Unit(benchmark::kMillisecond);

// The record engine straight from text into structs.
void BM_Records(benchmark::State& state) {
  const std::string& text = snapshot_text();
  for (auto _ : state) {
    auto v = json::read_text<bench::Snapshot>(text);
    if (!v) state.SkipWithError(v.error().text().c_str());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Records)->Unit(benchmark::kMillisecond);

void BM_WriteTree(benchmark::State& state) {
  auto v = json::parse_value(snapshot_text());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = json::to_text(*v);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

}  // namespace
