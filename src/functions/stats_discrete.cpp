// Binomial, negative binomial, hypergeometric and Poisson distributions.
// Counts are floored as they are read and checked at once; after the check
// they are unsigned 64-bit integers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "functions/internal/stats_families.h"
#include "functions/internal/stats_frame.h"
#include "functions/internal/stats_kernels.h"

namespace functions::internal {
namespace {

using K = CellErrorKind;
namespace st = stats;

// Longest run of non-zero masses summed term by term (about a second of
// work for the costliest mass), so that no argument pins the worker.
constexpr std::uint64_t kMaxSummedTerms = 1u << 20;
// A binomial range longer than this is taken from the cumulative
// distribution instead.
constexpr std::uint64_t kMaxBinomialTerms = 1u << 16;

// The plain ascending sum of mass(j) for j in [lo, hi], where the masses
// rise up to `mode` and fall after it. Masses that are exactly 0 add nothing,
// so the zero runs at either end are found by bisection and skipped; none
// when more than `max_terms` terms would remain.
template <typename Mass>
std::optional<double> sum_unimodal(std::uint64_t lo, std::uint64_t hi, double mode, std::uint64_t max_terms,
                                   const Mass& mass) {
  if (hi - lo >= max_terms) {
    const std::uint64_t peak = std::clamp(to_count(mode), lo, hi);
    // First non-zero mass on the rising side.
    std::uint64_t a = lo, b = peak;
    while (a < b) {
      const std::uint64_t mid = a + (b - a) / 2;
      if (mass(mid) == 0) {
        a = mid + 1;
      } else {
        b = mid;
      }
    }
    lo = a;
    // Last non-zero mass on the falling side.
    a = std::max(lo, peak);
    b = hi;
    while (a < b) {
      const std::uint64_t mid = b - (b - a) / 2;
      if (mass(mid) == 0) {
        b = mid - 1;
      } else {
        a = mid;
      }
    }
    hi = a;
    if (hi - lo >= max_terms) return std::nullopt;
  }
  double sum = 0;
  for (std::uint64_t j = lo;; ++j) {
    sum += mass(j);
    if (j == hi) break;
  }
  return sum;
}

// P(s <= X <= s2) from the cumulative distribution, on the tail that keeps
// the digits.
double binomial_range_closed(std::uint64_t n, double p, std::uint64_t s, std::uint64_t s2) {
  if (static_cast<double>(s) > static_cast<double>(n) * p) {
    const double below = s == 0 ? 1.0 : st::binomial_upper(n, s - 1, p);
    return below - st::binomial_upper(n, s2, p);
  }
  return st::binomial_cdf(n, s2, p) - (s == 0 ? 0.0 : st::binomial_cdf(n, s - 1, p));
}

// Smallest k in [0, n] whose binomial CDF reaches alpha; the CDF never
// decreases in k and is 1 at n, so bisection finds it in at most 64 steps.
std::uint64_t binomial_inverse(std::uint64_t n, double p, double alpha) {
  std::uint64_t lo = 0, hi = n;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (st::binomial_cdf(n, mid, p) >= alpha) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

double negbinom_mass(std::uint64_t f, std::uint64_t r, double p) {
  if (p == 0) return 0;
  if (p == 1) return f == 0 ? 1.0 : 0.0;
  // C(f + r − 1, f)·p^r·(1 − p)^f = p/(r + f)·∂I(p; r, f + 1)/∂p: one beta
  // density, free of the cancellation between three large lnΓ terms.
  const double fd = static_cast<double>(f), rd = static_cast<double>(r);
  return p / (rd + fd) * st::beta_density(rd, fd + 1, p);
}

CellValue negbinom_body(std::string_view name, Args args, bool with_flag) {
  ArgReader r(args);
  double fv, sv, p;
  bool cumulative = false;
  if (!r.floored(fv) || !r.floored(sv)) return r.failure();
  if (sv < 0 || fv < 0)
    return fail(K::Num, "{}: number_f and number_s must be >= 0, got number_f={}, number_s={}", name, mn(fv), mn(sv));
  const std::uint64_t f = to_count(fv), s = to_count(sv);
  if (!r.number(p) || (with_flag && !r.flag(cumulative))) return r.failure();
  if (!(p >= 0 && p <= 1 && s >= 1))
    return fail(K::Num, "{}: requires 0 <= probability_s <= 1 and number_s >= 1, got p={}, number_s={}", name, mn(p),
                s);
  if (cumulative) return number_result(st::ibeta(static_cast<double>(s), static_cast<double>(f) + 1, p));
  return number_result(negbinom_mass(f, s, p));
}

// The hypergeometric distribution of k successes in a sample of n drawn
// from N items of which K are successes.
struct Hypergeometric {
  std::uint64_t n, K, N;

  // The smallest k with a non-zero mass: n + K − N when positive.
  std::uint64_t lowest() const { return n > N - K ? n - (N - K) : 0; }

  // ln C(N, n), the same for every k.
  double ln_total = st::ln_choose(static_cast<double>(N), static_cast<double>(n));

  // C(K, k)·C(N − K, n − k)/C(N, n) in logarithms.
  double mass(std::uint64_t k) const {
    if (k > n || k > K || n - k > N - K) return 0;
    const double kd = static_cast<double>(k), nd = static_cast<double>(n);
    const double Kd = static_cast<double>(K), Nd = static_cast<double>(N);
    return std::exp(st::ln_choose(Kd, kd) + st::ln_choose(Nd - Kd, nd - kd) - ln_total);
  }

  double mode() const {
    return std::floor((static_cast<double>(n) + 1) * (static_cast<double>(K) + 1) / (static_cast<double>(N) + 2));
  }
};

CellValue hypgeom_body(std::string_view name, Args args, bool with_flag) {
  ArgReader r(args);
  double kv, nv, Kv, Nv;
  bool cumulative = false;
  if (!r.floored(kv) || !r.floored(nv) || !r.floored(Kv) || !r.floored(Nv)) return r.failure();
  if (kv < 0 || nv < 0 || Kv < 0 || Nv < 0)
    return fail(K::Num,
                "{}: all parameters must be >= 0, got sample_s={}, number_sample={}, population_s={}, number_pop={}",
                name, mn(kv), mn(nv), mn(Kv), mn(Nv));
  const std::uint64_t k = to_count(kv), n = to_count(nv), Kc = to_count(Kv), N = to_count(Nv);
  if (with_flag && !r.flag(cumulative)) return r.failure();
  if (!(n <= N && Kc <= N && k <= n && k <= Kc))
    return fail(K::Num,
                "{}: requires sample_s <= number_sample <= number_pop, population_s <= number_pop, sample_s <= "
                "population_s, got s={}, n_sample={}, k_pop={}, n_pop={}",
                name, k, n, Kc, N);
  const Hypergeometric h{n, Kc, N};
  if (!cumulative) return number_result(h.mass(k));
  const std::uint64_t lo = h.lowest();
  if (k < lo) return number_result(0);
  if (k >= std::min(Kc, n)) return number_result(1);
  // The masses below `lo` are 0 and add nothing to the sum over 0..k.
  auto sum = sum_unimodal(lo, k, h.mode(), kMaxSummedTerms, [&h](std::uint64_t j) { return h.mass(j); });
  if (!sum) return fail(K::Calc, "{}: too many terms in the cumulative sum", name);
  return number_result(*sum);
}

}  // namespace

CellValue fn_binom_dist(Args args) {
  ArgReader r(args);
  double kv, nv, p;
  bool cumulative;
  if (!r.floored(kv) || !r.floored(nv)) return r.failure();
  if (nv < 0 || kv < 0)
    return fail(K::Num, "BINOM.DIST: number_s and trials must be >= 0, got number_s={}, trials={}", mn(kv), mn(nv));
  const std::uint64_t k = to_count(kv), n = to_count(nv);
  if (!r.number(p) || !r.flag(cumulative)) return r.failure();
  if (!(p >= 0 && p <= 1 && k <= n))
    return fail(K::Num,
                "BINOM.DIST: requires 0 <= probability_s <= 1 and number_s <= trials, got p={}, number_s={}, trials={}",
                mn(p), k, n);
  return number_result(cumulative ? st::binomial_cdf(n, k, p) : st::binomial_pmf(n, k, p));
}

CellValue fn_binom_dist_range(Args args) {
  ArgReader r(args);
  double nv, p, sv, s2v;
  if (!r.floored(nv)) return r.failure();
  if (nv < 0) return fail(K::Num, "BINOM.DIST.RANGE: trials must be >= 0, got {}", mn(nv));
  if (!r.number(p) || !r.floored(sv)) return r.failure();
  if (sv < 0) return fail(K::Num, "BINOM.DIST.RANGE: number_s must be >= 0, got {}", mn(sv));
  s2v = sv;
  if (r.has_next()) {
    if (!r.floored(s2v)) return r.failure();
    if (s2v < 0) return fail(K::Num, "BINOM.DIST.RANGE: number_s2 must be >= 0, got {}", mn(s2v));
  }
  const std::uint64_t n = to_count(nv), s = to_count(sv), s2 = to_count(s2v);
  if (!(p >= 0 && p <= 1 && s <= n && s2 <= n && s <= s2))
    return fail(K::Num,
                "BINOM.DIST.RANGE: requires 0 <= probability_s <= 1, number_s <= trials, number_s2 <= trials, "
                "number_s <= number_s2, got p={}, s={}, s2={}, n={}",
                mn(p), s, s2, n);
  const double mode = std::floor((static_cast<double>(n) + 1) * p);
  auto sum = sum_unimodal(s, s2, mode, kMaxBinomialTerms, [&](std::uint64_t k) { return st::binomial_pmf(n, k, p); });
  return number_result(sum ? *sum : binomial_range_closed(n, p, s, s2));
}

CellValue fn_binom_inv(Args args) {
  ArgReader r(args);
  double nv, p, alpha;
  if (!r.floored(nv)) return r.failure();
  if (nv < 0) return fail(K::Num, "BINOM.INV: trials must be >= 0, got {}", mn(nv));
  if (!r.number(p) || !r.number(alpha)) return r.failure();
  if (!(p >= 0 && p <= 1 && alpha >= 0 && alpha <= 1))
    return fail(K::Num, "BINOM.INV: requires 0 <= probability_s <= 1 and 0 <= alpha <= 1, got p={}, alpha={}", mn(p),
                mn(alpha));
  return number_result(static_cast<double>(binomial_inverse(to_count(nv), p, alpha)));
}

CellValue fn_negbinom_dist(Args args) { return negbinom_body("NEGBINOM.DIST", args, true); }
CellValue fn_negbinomdist(Args args) { return negbinom_body("NEGBINOMDIST", args, false); }

CellValue fn_hypgeom_dist(Args args) { return hypgeom_body("HYPGEOM.DIST", args, true); }
CellValue fn_hypgeomdist(Args args) { return hypgeom_body("HYPGEOMDIST", args, false); }

CellValue fn_poisson_dist(Args args) {
  ArgReader r(args);
  double xv, mean;
  bool cumulative;
  if (!r.floored(xv)) return r.failure();
  if (xv < 0) return fail(K::Num, "POISSON.DIST: x must be >= 0, got {}", mn(xv));
  if (!r.number(mean) || !r.flag(cumulative)) return r.failure();
  if (mean < 0) return fail(K::Num, "POISSON.DIST: mean must be >= 0, got {}", mn(mean));
  if (!(mean > 0) || !std::isfinite(mean)) return invalid_parameters("POISSON.DIST");
  const double k = static_cast<double>(to_count(xv));
  if (cumulative) return number_result(st::gamma_q(k + 1, mean));
  // e^(−λ)·λ^k/k! is the unit-rate gamma density of shape k + 1 at λ.
  return number_result(st::gamma_density(k + 1, mean));
}

}  // namespace functions::internal
