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
#include "values/compensated_sum.h"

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
  values::KahanSum sum;
  for (const CellValue& c : argument_values(args[3])) {
    if (c.is_error()) return CellValue::error(c.error_kind());
    auto coefficient = to_number(c);  // a nested array fails here too
    if (!coefficient) return coefficient.error();
    sum.add(std::pow(x, exponent) * *coefficient);
    exponent += m;
  }
  return number_result(sum.s);
}

CellValue fn_factdouble(Args args) {
  return with_number(args[0], [](double x) {
    if (x < -1) return fail(CellErrorKind::Num, "FACTDOUBLE: number ({}) must be >= -1", plain_number_text(x));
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
                                                                                 : (n - 1) + k;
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
      return fail(CellErrorKind::Num, "MULTINOMIAL: all values must be non-negative, got {}", plain_number_text(x));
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

namespace functions::internal {
namespace {

// The integers of GCD and LCM, in argument order.
std::expected<std::vector<std::int64_t>, CellValue> divisor_inputs(Args args, const char* name) {
  std::vector<std::int64_t> out;
  for (const CellValue& v : flatten_values(args)) {
    double x;
    if (v.is_number()) {
      x = v.as_number();
    } else if (v.is_text()) {
      auto n = values::coerce_to_number(v);
      if (!n) return std::unexpected(CellValue::error(CellErrorKind::Value));
      x = *n;
    } else if (v.is_error()) {
      return std::unexpected(CellValue::error(v.error_kind()));
    } else {
      continue;  // Booleans, empties and nested arrays do not count
    }
    if (x < 0)
      return std::unexpected(
          fail(CellErrorKind::Num, "{}: all values must be non-negative, got {}", name, plain_number_text(x)));
    out.push_back(truncate_to_int(x));
  }
  if (out.empty()) return std::unexpected(fail(CellErrorKind::Num, "{}: expected at least one numeric value", name));
  return out;
}

std::int64_t gcd_of(std::int64_t a, std::int64_t b) {
  while (b != 0) {
    const std::int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Reads two counts the way COMBIN and PERMUT do: errors first, then both
// numbers truncated.
struct Counts {
  std::int64_t n, k;
};
std::expected<Counts, CellValue> two_counts(Args args) {
  auto p = two_numbers(args);
  if (!p) return std::unexpected(p.error());
  return Counts{truncate_to_int(p->a), truncate_to_int(p->b)};
}

// The counts of COMBIN and PERMUT, both non-negative and n >= k.
std::expected<Counts, CellValue> chosen_counts(Args args, const char* name) {
  auto c = two_counts(args);
  if (!c) return c;
  const auto [n, k] = *c;
  if (n < 0 || k < 0)
    return std::unexpected(
        fail(CellErrorKind::Num, "{}: number ({}) and number_chosen ({}) must be non-negative", name, n, k));
  if (n < k) return std::unexpected(fail(CellErrorKind::Num, "{}: number ({}) must be >= number_chosen ({})", name, n, k));
  return c;
}

}  // namespace

CellValue fn_fact(Args args) {
  return with_number(args[0], [](double x) {
    if (!(x >= 0)) return fail(CellErrorKind::Num, "FACT: number ({}) must be non-negative", plain_number_text(x));
    const std::int64_t n = truncate_to_int(x);
    if (n > 170) return fail(CellErrorKind::Num, "FACT: number ({}) too large, maximum is 170", n);
    double r = 1;
    for (std::int64_t i = 2; i <= n; ++i) r *= static_cast<double>(i);
    return number_result(r);
  });
}

CellValue fn_combin(Args args) {
  auto c = chosen_counts(args, "COMBIN");
  if (!c) return c.error();
  const auto [n, k] = *c;
  if (n > 1030) return fail(CellErrorKind::Num, "COMBIN: number ({}) too large, maximum is 1030", n);
  const double r = binomial_coefficient(n, k);
  if (std::isinf(r)) return fail(CellErrorKind::Num, "COMBIN: result overflow for C({}, {})", n, k);
  return number_result(r);
}

CellValue fn_permut(Args args) {
  auto c = chosen_counts(args, "PERMUT");
  if (!c) return c.error();
  const auto [n, k] = *c;
  if (k == 0) return CellValue::number(1);
  if (k > 170) return fail(CellErrorKind::Num, "PERMUT: number_chosen ({}) too large, maximum is 170", k);
  double r = 1;
  for (std::int64_t i = 0; i < k; ++i) {
    r *= static_cast<double>(n - i);
    if (std::isinf(r)) return fail(CellErrorKind::Num, "PERMUT: result overflow for P({}, {})", n, k);
  }
  return number_result(r);
}

CellValue fn_gcd(Args args) {
  auto values = divisor_inputs(args, "GCD");
  if (!values) return values.error();
  std::int64_t g = (*values)[0];
  for (std::size_t i = 1; i < values->size() && g != 1; ++i)
    if ((*values)[i] != 0) g = gcd_of(g, (*values)[i]);
  return CellValue::number(static_cast<double>(g));
}

CellValue fn_lcm(Args args) {
  auto values = divisor_inputs(args, "LCM");
  if (!values) return values.error();
  double a = static_cast<double>((*values)[0]);
  for (std::size_t i = 1; i < values->size(); ++i) {
    const std::int64_t v = (*values)[i];
    std::int64_t g = base::saturating_cast<std::int64_t>(std::fabs(a));
    if (v != 0) g = gcd_of(g, v);
    a = a * static_cast<double>(v) / static_cast<double>(g);
    if (std::isinf(a)) return fail(CellErrorKind::Num, "LCM: result overflow");
  }
  return number_result(a);
}

}  // namespace functions::internal
