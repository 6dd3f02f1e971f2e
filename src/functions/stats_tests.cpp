// The significance tests F.TEST, T.TEST, Z.TEST and CHISQ.TEST. Data
// arguments arrive whole; each is collected into its own sample of numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <vector>

#include "functions/internal/stats_families.h"
#include "functions/internal/stats_frame.h"
#include "functions/internal/stats_kernels.h"

namespace functions::internal {
namespace {

using K = CellErrorKind;
namespace st = stats;

// Below this a variance or standard error counts as zero.
constexpr double kZeroSpread = 1e-15;

struct Sample {
  std::vector<double> values;
  double mean = 0;
  double ss = 0;  // sum of squared deviations from the mean

  std::size_t size() const { return values.size(); }
  double variance() const { return ss / static_cast<double>(size() - 1); }
};

// Left-to-right sum over the count, then a second pass for the squared
// deviations.
Sample describe(std::vector<double> values) {
  Sample s{std::move(values)};
  if (s.values.empty()) return s;
  double sum = 0;
  for (double v : s.values) sum += v;
  s.mean = sum / static_cast<double>(s.size());
  for (double v : s.values) s.ss += (v - s.mean) * (v - s.mean);
  return s;
}

std::expected<Sample, CellValue> sample_of(const CellValue& arg) {
  auto numbers = collect_numbers(argument_values(arg));
  if (!numbers) return std::unexpected(CellValue::error(numbers.error()));
  return describe(std::move(*numbers));
}

// A scalar argument truncated toward zero to a 32-bit integer.
std::expected<std::int32_t, CellValue> whole_argument(const CellValue& arg) {
  auto x = to_number(arg);
  if (!x) return std::unexpected(x.error());
  return base::saturating_cast<std::int32_t>(*x);
}

}  // namespace

CellValue fn_f_test(Args args) {
  auto x = sample_of(args[0]);
  if (!x) return x.error();
  auto y = sample_of(args[1]);
  if (!y) return y.error();
  if (x->size() < 2 || y->size() < 2)
    return fail(K::Div0, "F.TEST: need at least 2 data points in each array, got {} and {}", x->size(), y->size());
  const double v1 = x->variance(), v2 = y->variance();
  if (v2 < kZeroSpread) return fail(K::Div0, "F.TEST: second array has zero variance");
  const double f = v1 / v2;
  const double d1 = static_cast<double>(x->size() - 1), d2 = static_cast<double>(y->size() - 1);
  // The tail on F's side of 1, doubled.
  const double q = f >= 1 ? st::f_upper(f, d1, d2) : st::f_cdf(f, d1, d2);
  const double p = 2 * q;
  return number_result(std::isnan(p) ? p : std::min(p, 1.0));
}

CellValue fn_t_test(Args args) {
  auto tails = whole_argument(args[2]);
  if (!tails) return tails.error();
  auto type = whole_argument(args[3]);
  if (!type) return type.error();
  if (*tails != 1 && *tails != 2) return fail(K::Num, "T.TEST: tails must be 1 or 2, got {}", *tails);
  if (*type < 1 || *type > 3) return fail(K::Num, "T.TEST: type must be 1, 2, or 3, got {}", *type);
  auto x = sample_of(args[0]);
  if (!x) return x.error();
  auto y = sample_of(args[1]);
  if (!y) return y.error();
  const std::size_t k = x->size(), l = y->size();
  if (k < 2 || l < 2) return fail(K::Div0, "T.TEST: need at least 2 data points in each array, got {} and {}", k, l);
  const double kd = static_cast<double>(k), ld = static_cast<double>(l);
  double t, nu;
  if (*type == 1) {
    if (k != l) return fail(K::Na, "T.TEST: paired test requires equal-length arrays, got {} and {}", k, l);
    std::vector<double> diffs(k);
    for (std::size_t i = 0; i < k; ++i) diffs[i] = x->values[i] - y->values[i];
    const Sample d = describe(std::move(diffs));
    const double vd = d.variance();
    if (vd < kZeroSpread) return fail(K::Div0, "T.TEST: paired differences have zero variance");
    t = d.mean / std::sqrt(vd / kd);
    nu = kd - 1;
  } else if (*type == 2) {
    nu = kd + ld - 2;
    const double pooled = ((kd - 1) * x->variance() + (ld - 1) * y->variance()) / nu;
    const double se = std::sqrt((1 / kd + 1 / ld) * pooled);
    if (se < kZeroSpread) return fail(K::Div0, "T.TEST: pooled standard error is zero");
    t = (x->mean - y->mean) / se;
  } else {
    const double a = x->variance() / kd, b = y->variance() / ld;
    const double se = std::sqrt(a + b);
    if (se < kZeroSpread) return fail(K::Div0, "T.TEST: Welch standard error is zero");
    t = (x->mean - y->mean) / se;
    nu = (a + b) * (a + b) / (a * a / (kd - 1) + b * b / (ld - 1));
  }
  if (!(nu > 0)) return invalid_parameters("T.TEST");
  const double p = st::t_upper(std::fabs(t), nu);
  return number_result(*tails == 2 ? 2 * p : p);
}

CellValue fn_z_test(Args args) {
  auto x = to_number(args[1]);
  if (!x) return x.error();
  auto data = sample_of(args[0]);
  if (!data) return data.error();
  const std::size_t n = data->size();
  if (n == 0) return fail(K::Na, "Z.TEST: data array contains no numeric values");
  double sigma;
  if (args.size() < 3) {
    if (n == 1) return fail(K::Num, "Z.TEST: need at least 2 data points when sigma is not provided");
    sigma = std::sqrt(data->variance());
  } else {
    auto given = to_number(args[2]);
    if (!given) return given.error();
    sigma = *given;
  }
  if (sigma <= 0) return fail(K::Num, "Z.TEST: sigma must be positive, got {}", mn(sigma));
  const double z = (data->mean - *x) / (sigma / std::sqrt(static_cast<double>(n)));
  // 1 − Φ(z), taken as the upper tail itself.
  return number_result(st::normal_upper(z));
}

CellValue fn_chisq_test(Args args) {
  std::uint64_t rows = 1, cols = 1;
  if (args[0].is_array()) {
    rows = args[0].as_array().rows();
    cols = args[0].as_array().cols();
  }
  auto observed = collect_numbers(argument_values(args[0]));
  if (!observed) return CellValue::error(observed.error());
  auto expected = collect_numbers(argument_values(args[1]));
  if (!expected) return CellValue::error(expected.error());
  const std::size_t j = observed->size(), i = expected->size();
  if (j == 0 || j != i)
    return fail(K::Na,
                "CHISQ.TEST: observed and expected arrays must be non-empty and same length, got {} and {}", j, i);
  if (std::any_of(expected->begin(), expected->end(), [](double e) { return e <= 0; }))
    return fail(K::Num, "CHISQ.TEST: all expected values must be positive");
  double chi2 = 0;
  for (std::size_t n = 0; n < j; ++n) {
    const double o = (*observed)[n], e = (*expected)[n];
    chi2 += (o - e) * (o - e) / e;
  }
  const std::uint64_t df = std::max<std::uint64_t>(rows >= 2 && cols >= 2 ? (rows - 1) * (cols - 1) : j - 1, 1);
  return number_result(st::chisq_upper(chi2, static_cast<double>(df)));
}

}  // namespace functions::internal
