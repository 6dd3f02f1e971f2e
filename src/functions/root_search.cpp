#include "functions/root_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace functions {
namespace {

constexpr double kScanPoints[] = {-0.999, -0.99, -0.98, -0.95, -0.9, -0.8, -0.7, -0.6, -0.5, -0.4,
                                  -0.3,   -0.2,  -0.1,  -0.05, 0,    0.05, 0.1,  0.15, 0.2,  0.25,
                                  0.3,    0.4,   0.5,   0.75,  1,    2,    5,    10,   100};

struct Point {
  double rate = std::nan("");
  double residual = DBL_MAX;
  void take_if_better(std::optional<std::pair<double, double>> p) {
    if (p && p->second < residual) {
      rate = p->first;
      residual = p->second;
    }
  }
};

bool strictly_between(double x, double lo, double hi) {
  return (x > lo && x < hi) || (x > hi && x < lo);
}

std::optional<std::pair<double, double>> brent(const RealFn& f, double x1, double f1, double x2, double f2,
                                               double ftol) {
  constexpr double kEps = 2.220446049250313e-16;
  double a = x1, fa = f1, b = x2, fb = f2;
  if (std::fabs(f1) < std::fabs(f2)) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  double c = a, fc = fa, d = std::nan("");
  bool bisected = true;
  for (int step = 0; step < 2000; ++step) {
    const double tol = ftol / 2 + 4.440892098500626e-16 * std::fabs(b);
    if (std::fabs(fb) <= ftol || std::fabs(a - b) / 2 <= tol) break;
    double s;
    if (std::fabs(fa - fc) > kEps && std::fabs(fb - fc) > kEps) {
      s = a * fb * fc / ((fa - fb) * (fa - fc)) + b * fa * fc / ((fb - fa) * (fb - fc)) +
          c * fa * fb / ((fc - fa) * (fc - fb));
    } else {
      s = b - (b - a) * fb / (fb - fa);
    }
    const bool bisect = !strictly_between(s, (3 * a + b) / 4, b) ||
                        (bisected && std::fabs(s - b) >= std::fabs(b - c) / 2) ||
                        (!bisected && std::fabs(s - b) >= std::fabs(c - d) / 2) ||
                        (bisected && std::fabs(b - c) < tol) || (!bisected && std::fabs(c - d) < tol);
    if (bisect) s = (a + b) / 2;
    bisected = bisect;
    const double fs = f(s);
    if (!std::isfinite(fs)) return std::nullopt;
    if (std::fabs(fs) <= ftol) return std::pair(s, std::fabs(fs));
    d = c;
    c = b;
    fc = fb;
    if (fa * fs < 0) {
      b = s;
      fb = fs;
    } else {
      a = s;
      fa = fs;
    }
    if (std::fabs(fa) < std::fabs(fb)) {
      std::swap(a, b);
      std::swap(fa, fb);
    }
  }
  return std::pair(b, std::fabs(fb));
}

// Two decimals and a bare exponent: 1.23e-12, 0.00e0, 1.80e308.
std::string exponent_form(double x) {
  std::string s = fmt::format("{:.2e}", x);
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string_view exp(s.c_str() + e + 1);
  bool negative = false;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    negative = exp[0] == '-';
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  return mantissa + "e" + (negative ? "-" : "") + std::string(exp);
}

}  // namespace

std::optional<std::pair<double, double>> newton_refine(const RealFn& f, const RealFn& df, double x0, int n,
                                                       double lower, double upper, double xtol) {
  double x = x0;
  for (int step = 0; step < n; ++step) {
    const double fx = f(x);
    if (!std::isfinite(fx)) return std::nullopt;
    if (fx == 0) return std::pair(x, 0.0);
    const double dfx = df(x);
    if (!std::isfinite(dfx) || std::fabs(dfx) < 1e-30) return std::nullopt;
    const double next = x - fx / dfx;
    if (!std::isfinite(next) || next <= lower || next >= upper) return std::nullopt;
    if (std::fabs(next - x) < xtol) {
      const double fn = f(next);
      return std::pair(next, std::isfinite(fn) ? std::fabs(fn) : std::fabs(fx));
    }
    x = next;
  }
  return std::nullopt;
}

SolveResult root_search(const RootSearchSettings& s) {
  const auto start = std::chrono::steady_clock::now();
  const double ftol = s.ftol > 0 ? s.ftol : 1e-8;
  const double xtol = s.xtol > 0 ? s.xtol : 1e-12;
  const auto inside = [&](double x) { return x > s.lower && x < s.upper; };
  Point best;
  bool converged = false;
  const auto polish = [&] {
    best.take_if_better(newton_refine(s.f, s.df, best.rate, 20, s.lower, s.upper, xtol));
  };
  const auto done = [&] {
    return root_solve_result(converged, elapsed_ms(start), best.rate, best.residual);
  };

  if (inside(s.guess)) best.take_if_better(newton_refine(s.f, s.df, s.guess, 100, s.lower, s.upper, xtol));
  if (best.residual < ftol) {
    converged = true;
    return done();
  }
  for (double x0 : s.starts) {
    if (!inside(x0)) continue;
    best.take_if_better(newton_refine(s.f, s.df, x0, 100, s.lower, s.upper, xtol));
    if (best.residual < ftol) {
      converged = true;
      return done();
    }
  }

  std::vector<double> candidates;
  candidates.reserve(1 + s.starts.size() + std::size(kScanPoints));
  const auto add = [&](double x) {
    if (inside(x)) candidates.push_back(x);
  };
  add(s.guess);
  for (double x : s.starts) add(x);
  for (double x : kScanPoints) add(x);
  std::sort(candidates.begin(), candidates.end());
  std::vector<double> distinct;
  for (double x : candidates)
    if (distinct.empty() || std::fabs(x - distinct.back()) >= 1e-15) distinct.push_back(x);
  std::vector<std::pair<double, double>> valued;
  if (distinct.size() >= 2) {
    for (double x : distinct) {
      const double fx = s.f(x);
      if (std::isfinite(fx)) valued.emplace_back(x, fx);
    }
  }
  for (std::size_t i = 0; i + 1 < valued.size(); ++i) {
    const auto [x1, f1] = valued[i];
    const auto [x2, f2] = valued[i + 1];
    if (!(f1 * f2 < 0)) continue;
    std::optional<std::pair<double, double>> point;
    if (std::fabs(f1) < ftol) point = std::pair(x1, std::fabs(f1));
    else if (std::fabs(f2) < ftol) point = std::pair(x2, std::fabs(f2));
    else point = brent(s.f, x1, f1, x2, f2, ftol);
    best.take_if_better(point);
    if (best.residual < ftol) {
      polish();
      converged = true;
      return done();
    }
  }
  if (best.residual < DBL_MAX && !std::isnan(best.rate)) {
    polish();
    converged = best.residual < ftol;
  }
  return done();
}

SolveResult root_solve_result(bool converged, std::uint32_t elapsed, double rate, double residual) {
  SolveResult r;
  r.solution = {rate};
  r.message = converged ? fmt::format("Root found ({} evals, residual {})", 0, exponent_form(residual))
                        : fmt::format("Root not found ({} evals, best residual {})", 0, exponent_form(residual));
  r.objective_value = residual;
  r.elapsed_ms = elapsed;
  r.converged = converged;
  r.termination = converged ? SolverTermination::Converged : SolverTermination::MaxIterations;
  return r;
}

std::uint32_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  const auto now = std::chrono::steady_clock::now();
  if (start > now) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
  return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, UINT32_MAX));
}

}  // namespace functions
