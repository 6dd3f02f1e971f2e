// The bounded one-variable root search behind RATE, IRR, XIRR and YIELD:
// Newton from the guess and from a table of starts, a scan for sign changes
// refined by Brent's method, and a Newton polish.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace functions {

// Stand-in: the solver owns SolverTermination and SolveResult and will replace
// these with its full records; only what the root search fills is here.
enum class SolverTermination : std::uint8_t { Converged = 0, MaxIterations = 1 };

struct SolveResult {
  std::vector<double> solution;
  std::string message;
  double objective_value = 0;
  std::uint32_t evaluations = 0;
  std::uint32_t iterations = 0;
  std::uint32_t elapsed_ms = 0;
  bool converged = false;
  SolverTermination termination = SolverTermination::MaxIterations;
};

// A residual or its derivative; NaN where it is not defined.
using RealFn = std::function<double(double)>;

struct RootSearchSettings {
  RealFn f;
  RealFn df;
  double guess = 0.1;
  double lower = -1.7976931348623157e308;  // exclusive
  double upper = 1.7976931348623157e308;   // exclusive
  std::span<const double> starts;  // Newton start table
  double ftol = 1e-8;   // non-positive: 1e-8
  double xtol = 1e-12;  // non-positive: 1e-12
};

SolveResult root_search(const RootSearchSettings& settings);

// At most n Newton steps from x0 within the open bounds; (root, |residual|).
std::optional<std::pair<double, double>> newton_refine(const RealFn& f, const RealFn& df, double x0, int n,
                                                       double lower, double upper, double xtol);

SolveResult root_solve_result(bool converged, std::uint32_t elapsed, double rate, double residual);

// Whole milliseconds since `start`; 0 when it lies in the future.
std::uint32_t elapsed_ms(std::chrono::steady_clock::time_point start);

}  // namespace functions
