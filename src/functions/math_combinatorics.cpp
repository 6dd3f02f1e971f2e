// Series, factorial and counting functions: SERIESSUM, FACTDOUBLE, COMBINA,
// PERMUTATIONA and MULTINOMIAL.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/numeric.h"

namespace functions::internal {
namespace {

std::int64_t truncate_to_int(double x) { return base::saturating_cast<std::int64_t>(x); }

}  // namespace

CellValue fn_seriessum(Args args) {
  for (std::size_t i = 0; i < 3; ++i)
    if (args[i].is_error()) return args[i];
  double xnm[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto v = to_number(args[i]);
    if (!v) return v.error();
    xnm[i] = *v;
  }
  const double x = xnm[0], m = xnm[2];
  double exponent = xnm[1];
  double sum = 0, compensation = 0;
  for (const CellValue& c : argument_values(args[3])) {
    if (c.is_error()) return CellValue::error(c.error_kind());
    auto coefficient = to_number(c);  // a nested array fails here too
    if (!coefficient) return coefficient.error();
    const double term = std::pow(x, exponent) * *coefficient;
    const double y = term - compensation;
    const double t = sum + y;
    compensation = (t - sum) - y;
    sum = t;
    exponent += m;
  }
  return number_result(sum);
}

CellValue fn_factdouble(Args args) {
  return with_number(args[0], [](double x) {
    if (x < -1) return fail(CellErrorKind::Num, "FACTDOUBLE: number ({}) must be >= -1", message_number(x));
    const std::int64_t k = truncate_to_int(x);
    if (k <= 1) return CellValue::number(1);
    if (k > 300) return fail(CellErrorKind::Num, "FACTDOUBLE: number ({}) too large, maximum is 300", k);
    double r = 1;
    for (std::int64_t i = k; i > 1; i -= 2) r *= static_cast<double>(i);
    return number_result(r);
  });
}

CellValue fn_combina(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const std::int64_t n = truncate_to_int(p->a), k = truncate_to_int(p->b);
  if (n < 1 || k < 0)
    return fail(CellErrorKind::Num, "COMBINA: number ({}) must be >= 1 and number_chosen ({}) must be non-negative",
                n, k);
  // n >= 1 and k >= 0, so only the upper end can overflow.
  const std::int64_t t = k > std::numeric_limits<std::int64_t>::max() - (n - 1) ? std::numeric_limits<std::int64_t>::max()
                                                                                 : n + k - 1;
  if (t > 1030) return fail(CellErrorKind::Num, "COMBINA: number + number_chosen - 1 ({}) too large, maximum is 1030", t);
  const double r = binomial_coefficient(t, k);
  if (std::isinf(r)) return fail(CellErrorKind::Num, "COMBINA: result overflow for COMBINA({}, {})", n, k);
  return number_result(r);
}

CellValue fn_permutationa(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const std::int64_t n = truncate_to_int(p->a), k = truncate_to_int(p->b);
  if (n < 0 || k < 0)
    return fail(CellErrorKind::Num, "PERMUTATIONA: number ({}) and number_chosen ({}) must be non-negative", n, k);
  const double r = std::pow(static_cast<double>(n), static_cast<double>(k));
  if (std::isinf(r)) return fail(CellErrorKind::Num, "PERMUTATIONA: result overflow for {}^{}", n, k);
  return number_result(r);
}

CellValue fn_multinomial(Args args) {
  std::vector<std::int64_t> kept;
  std::int64_t total = 0;
  for (const CellValue& v : flatten_values(args)) {
    if (v.is_error()) return CellValue::error(v.error_kind());
    if (!v.is_number()) continue;
    const double x = v.as_number();
    if (x < 0)
      return fail(CellErrorKind::Num, "MULTINOMIAL: all values must be non-negative, got {}", message_number(x));
    const std::int64_t k = truncate_to_int(x);
    kept.push_back(k);
    total = k > std::numeric_limits<std::int64_t>::max() - total ? std::numeric_limits<std::int64_t>::max() : total + k;
  }
  if (kept.empty()) return fail(CellErrorKind::Num, "MULTINOMIAL: expected at least one numeric value");
  double log_r = ln_gamma(static_cast<double>(total) + 1);
  for (std::int64_t k : kept) log_r -= ln_gamma(static_cast<double>(k) + 1);
  const double r = round_half_away(std::exp(log_r));
  if (std::isinf(r) && r > 0) return fail(CellErrorKind::Num, "MULTINOMIAL: result overflow");
  return number_result(r);
}

}  // namespace functions::internal
