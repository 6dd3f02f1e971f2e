// Runs a peer script under node and reads the millisecond figures it prints,
// so a benchmark can report the other engine's times beside ours.
#pragma once
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The first `count` numbers a command prints, or none when it fails.
inline std::optional<std::vector<double>> command_numbers(const std::string& cmd, int count) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::vector<double> out(static_cast<std::size_t>(count));
  int got = 0;
  while (got < count && std::fscanf(p, "%lf", &out[static_cast<std::size_t>(got)]) == 1) ++got;
  pclose(p);
  if (got != count) return std::nullopt;
  return out;
}

// The first `count` numbers the script prints, or none when node or the
// script's packages are missing.
inline std::optional<std::vector<double>> peer_numbers(const std::string& script, long arg, int count) {
  return command_numbers(fmt::format("node {}/{} {} 2>/dev/null", ZUV_SOURCE_DIR, script, arg), count);
}

// Reports an externally measured time as this benchmark's manual time.
inline void report_peer_ms(benchmark::State& state, std::optional<double> ms) {
  if (!ms) {
    state.SkipWithError("the peer is not available");
    return;
  }
  for (auto _ : state) state.SetIterationTime(*ms / 1000.0);
}

}  // namespace bench
