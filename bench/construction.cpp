// Building an engine from snapshot text, end to end (reading the JSON, the
// document, registration, the first full recalculation and its report), on
// two workloads: the chain B(i) = B(i-1) + A(i), and rows of three formulas
// B = A*2+1, C = B+A, D = IF(C>n, C-A, C+A). In the same run the same sheets
// are built by HyperFormula (bench/anchors) and loaded, calculated and saved
// by LibreOffice headless; each benchmark checks the last row's value and
// reports the peers' times and the ratios. Also: the end-to-end reading rate
// of snapshot text, and init_from_yrs_state of a 1,000,000-cell document
// state beside npm yjs applying the same state (tests/interop), and the
// applying of that state alone beside the same.
//
//   build/bench/bench_construction --benchmark_filter='/100000'
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "crdt/doc.h"
#include "json/spec.h"
#include "model/snapshot.h"
#include "storage/storage_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

enum class Workload { Chain, Rows };
const char* name_of(Workload w) { return w == Workload::Chain ? "chain" : "rows"; }

std::string sheet_id_text() { return "00000000-0000-0000-0000-000000000001"; }

// The snapshot text a host would pass, built the way a host writes it.
std::string snapshot_text(Workload w, long n) {
  std::string out = fmt::format(R"({{"sheets":[{{"id":"{}","name":"Sheet1","rows":{},"cols":4,"cells":[)",
                                sheet_id_text(), n);
  out.reserve(static_cast<std::size_t>(n) * (w == Workload::Chain ? 200 : 480));
  std::uint64_t id = 16;
  bool first = true;
  auto cell = [&](long row, int col, std::string_view body) {
    if (!first) out += ',';
    first = false;
    fmt::format_to(std::back_inserter(out), R"({{"cellId":"00000000-0000-0000-0000-{:012x}","row":{},"col":{},{}}})",
                   ++id, row, col, body);
  };
  for (long i = 1; i <= n; ++i) {
    cell(i - 1, 0, fmt::format(R"("value":{})", i));
    if (w == Workload::Chain) {
      cell(i - 1, 1, i == 1 ? std::string(R"("value":null,"formula":"=A1")")
                            : fmt::format(R"("value":null,"formula":"=B{}+A{}")", i - 1, i));
    } else {
      cell(i - 1, 1, fmt::format(R"("value":null,"formula":"=A{}*2+1")", i));
      cell(i - 1, 2, fmt::format(R"("value":null,"formula":"=B{0}+A{0}")", i));
      cell(i - 1, 3, fmt::format(R"x("value":null,"formula":"=IF(C{0}>{1},C{0}-A{0},C{0}+A{0})")x", i, n));
    }
  }
  out += "]}]}";
  return out;
}

// The last row's checked cell before any edit.
double expected_check(Workload w, long n) {
  const double m = static_cast<double>(n);
  return w == Workload::Chain ? m * (m + 1) / 2 : 2 * m + 1;
}

struct Built {
  double ms = 0;
  double check = 0;
  std::size_t report_bytes = 0;
  std::unique_ptr<storage::StorageEngine> engine;
};

// What ComputeEngine(snapshot) does on the calling thread.
std::optional<Built> build(const std::string& text, Workload w, long n) {
  const auto t0 = Clock::now();
  auto parsed = json::read_argument_as<model::WorkbookSnapshot>(text);
  if (!parsed) return std::nullopt;
  auto built = storage::build_from_snapshot(std::move(*parsed));
  if (!built) return std::nullopt;
  const std::string report = built->first_recalc.serialize();
  Built out;
  out.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  out.report_bytes = report.size();
  const base::SheetId sheet{*model::IdText(sheet_id_text()).get()};
  const auto* v = built->engine->mirror->value_at(sheet, static_cast<std::uint32_t>(n - 1), w == Workload::Chain ? 1 : 3);
  out.check = v && v->is_number() ? v->as_number() : -1;
  out.engine = std::move(built->engine);
  return out;
}

std::string run_command(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) output += buf;
    ::pclose(pipe);
  }
  return output;
}

double json_number(const std::string& text, const std::string& key) {
  const auto at = text.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + key.size() + 3, nullptr);
}

struct PeerRun {
  double ms = -1;
  double check = -1;
};

// HyperFormula's build (load and first calculation) of the same sheet; its
// check is read after its edit of A1 to 5, which adds 4 to the chain's end.
PeerRun hyperformula(Workload w, long n) {
  const fs::path modules = fs::path(ZUV_SOURCE_DIR) / "bench" / "anchors" / "node_modules";
  const std::string out = run_command(fmt::format("NODE_PATH='{}' node --max-old-space-size=16384 "
                                                  "/work/shared/anchors/hyperformula_bench.js {} {} 2>&1",
                                                  modules.string(), name_of(w), n));
  PeerRun r{json_number(out, "build_ms"), json_number(out, "check")};
  if (r.check >= 0 && w == Workload::Chain) r.check -= 4;
  return r;
}

// The same sheet as flat OpenDocument text, values and formulas, no results.
void write_fods(const fs::path& path, Workload w, long n) {
  std::ofstream f(path, std::ios::binary);
  f << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet><table:table table:name="Sheet1">)";
  std::string row;
  for (long i = 1; i <= n; ++i) {
    row.clear();
    fmt::format_to(std::back_inserter(row),
                   R"(<table:table-row><table:table-cell office:value-type="float" office:value="{}"/>)", i);
    auto formula = [&](const std::string& text) {
      fmt::format_to(std::back_inserter(row), R"(<table:table-cell table:formula="of:={}"/>)", text);
    };
    if (w == Workload::Chain) {
      formula(i == 1 ? std::string("[.A1]") : fmt::format("[.B{}]+[.A{}]", i - 1, i));
    } else {
      formula(fmt::format("[.A{}]*2+1", i));
      formula(fmt::format("[.B{0}]+[.A{0}]", i));
      formula(fmt::format("IF([.C{0}]&gt;{1};[.C{0}]-[.A{0}];[.C{0}]+[.A{0}])", i, n));
    }
    row += "</table:table-row>\n";
    f << row;
  }
  f << "</table:table></office:spreadsheet></office:body></office:document>\n";
}

// LibreOffice headless loading the sheet, calculating it and saving it as
// CSV, timed around the converter's process (a first conversion warms the
// profile and is not counted); its check is read from the CSV's last line.
PeerRun libreoffice(Workload w, long n) {
  if (run_command("command -v soffice").empty()) return {};
  const fs::path dir = fs::temp_directory_path() / fmt::format("zuv_bench_lo_{}", ::getpid());
  fs::create_directories(dir);
  const std::string profile = fmt::format("-env:UserInstallation=file://{}/profile", dir.string());
  auto convert = [&](const fs::path& file) {
    run_command(fmt::format("soffice --headless --norestore {} --convert-to csv --outdir '{}' '{}' >/dev/null 2>&1",
                            profile, dir.string(), file.string()));
  };
  write_fods(dir / "warm.fods", w, 2);
  convert(dir / "warm.fods");
  const fs::path sheet = dir / fmt::format("{}.fods", name_of(w));
  write_fods(sheet, w, n);
  const auto t0 = Clock::now();
  convert(sheet);
  PeerRun r;
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::ifstream csv(dir / fmt::format("{}.csv", name_of(w)));
  std::string line, last;
  while (std::getline(csv, line))
    if (!line.empty()) last = line;
  const auto comma = last.rfind(',');
  if (comma != std::string::npos) r.check = std::strtod(last.c_str() + comma + 1, nullptr);
  else r.ms = -1;
  std::error_code ec;
  fs::remove_all(dir, ec);
  return r;
}

// Counters: ours_ms; hf_ms and lo_ms for the peers (absent when a peer did
// not run), and x_hf, x_lo: how many times faster ours is; snapshot_MB_s:
// snapshot text read end to end per second.
void BM_Construct(benchmark::State& state, Workload w) {
  const long n = state.range(0);
  const std::string text = snapshot_text(w, n);
  std::optional<Built> ours;
  for (auto _ : state) {
    ours = build(text, w, n);
    if (!ours) {
      state.SkipWithError("construction failed");
      return;
    }
    state.SetIterationTime(ours->ms / 1000.0);
  }
  const double want = expected_check(w, n);
  if (ours->check != want) {
    state.SkipWithError(fmt::format("our check {} != {}", ours->check, want).c_str());
    return;
  }
  const double ms = ours->ms;
  ours.reset();  // its memory goes back before the peers run
  state.counters["ours_ms"] = ms;
  state.counters["snapshot_MB_s"] = static_cast<double>(text.size()) / 1e6 / (ms / 1000.0);
  for (auto [tag, peer] : {std::pair{"hf", hyperformula(w, n)}, std::pair{"lo", libreoffice(w, n)}}) {
    if (peer.ms < 0) continue;
    if (peer.check != want) {
      state.SkipWithError(fmt::format("{} check {} != {}", tag, peer.check, want).c_str());
      return;
    }
    state.counters[fmt::format("{}_ms", tag)] = peer.ms;
    state.counters[fmt::format("x_{}", tag)] = peer.ms / ms;
  }
}

// The document state of the rows workload at n / 4 rows (n cells), built once.
const std::string& rows_state(long cells) {
  static std::map<long, std::string> states;
  auto [it, fresh] = states.try_emplace(cells);
  if (!fresh) return it->second;
  auto parsed = json::read_argument_as<model::WorkbookSnapshot>(snapshot_text(Workload::Rows, cells / 4));
  if (!parsed) return it->second;
  auto built = storage::build_from_snapshot(std::move(*parsed));
  if (built) it->second = built->engine->storage.doc->encode_full_state();
  return it->second;
}

// npm yjs applying the bytes to an empty document: its time, or -1.
double yjs_apply_ms(const std::string& bytes) {
  const fs::path file = fs::temp_directory_path() / fmt::format("zuv_bench_state_{}.bin", ::getpid());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string out =
      run_command(fmt::format("node {}/tests/interop/bench_apply_state.mjs '{}' 2>/dev/null", ZUV_SOURCE_DIR, file.string()));
  std::error_code ec;
  fs::remove(file, ec);
  if (json_number(out, "sheets") != 1) return -1;
  return json_number(out, "apply_ms");
}

// init_from_yrs_state of the state of the rows workload at 250,000 rows
// (1,000,000 cells), beside npm yjs applying the same bytes.
void BM_FromState(benchmark::State& state) {
  const long n = state.range(0) / 4;
  const std::string& bytes = rows_state(state.range(0));
  if (bytes.empty()) return state.SkipWithError("construction failed");
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto again = storage::build_from_state(bytes);
    if (!again) return state.SkipWithError(again.error().text().c_str());
    const std::string report = again->first_recalc.serialize();
    ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(ms / 1000.0);
    const base::SheetId sheet{*model::IdText(sheet_id_text()).get()};
    const auto* v = again->engine->mirror->value_at(sheet, static_cast<std::uint32_t>(n - 1), 3);
    if (!v || !v->is_number() || v->as_number() != expected_check(Workload::Rows, n))
      return state.SkipWithError("check after init_from_yrs_state");
  }
  state.counters["ours_ms"] = ms;
  state.counters["state_MB"] = static_cast<double>(bytes.size()) / 1e6;
  const double yjs = yjs_apply_ms(bytes);
  if (yjs < 0) return;
  state.counters["yjs_ms"] = yjs;
  state.counters["x_yjs"] = yjs / ms;
}

// The same state applied to an empty document alone (the first step of
// init_from_yrs_state), beside npm yjs applying it; the document is checked
// to encode the same bytes again.
void BM_ApplyState(benchmark::State& state) {
  const std::string& bytes = rows_state(state.range(0));
  if (bytes.empty()) return state.SkipWithError("construction failed");
  double ms = 0;
  for (auto _ : state) {
    auto doc = std::make_unique<crdt::Doc>(1);
    const auto t0 = Clock::now();
    auto applied = doc->apply_update(bytes);
    ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime(ms / 1000.0);
    if (!applied) return state.SkipWithError(applied.error().message.c_str());
    if (doc->encode_full_state() != bytes) return state.SkipWithError("the applied state encodes other bytes");
  }
  state.counters["ours_ms"] = ms;
  state.counters["MB_s"] = static_cast<double>(bytes.size()) / 1e6 / (ms / 1000.0);
  const double yjs = yjs_apply_ms(bytes);
  if (yjs < 0) return;
  state.counters["yjs_ms"] = yjs;
  state.counters["x_yjs"] = yjs / ms;
}

BENCHMARK_CAPTURE(BM_Construct, chain, Workload::Chain)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Construct, rows, Workload::Rows)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromState)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyState)->Arg(1'000'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
