// Basic arithmetic: ABS, SIGN, MOD, QUOTIENT, PRODUCT, SUMSQ, the three
// paired sums of squares and COUNTBLANK.
#include <cmath>

#include "functions/collect.h"
#include "functions/internal/common.h"
#include "values/compensated_sum.h"

namespace functions::internal {
namespace {

constexpr double kEps = 0x1p-52;
constexpr double kSafeInteger = 0x1p53;

using values::KahanSum;  // compensated summation for the sums of squares

bool near_integer(double q) { return std::fabs(q - std::round(q)) <= std::max(std::fabs(q), 1.0) * 4 * kEps; }

enum class PairedTerm { X2MinusY2, X2PlusY2, DiffSquared };

CellValue paired_sum(Args args, const char* name, PairedTerm term) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto xs = argument_values(args[0]);
  auto ys = argument_values(args[1]);
  if (xs.size() != ys.size())
    return fail(CellErrorKind::Value, "{}: arrays must be same size, got {} and {}", name, xs.size(), ys.size());
  KahanSum sum;
  for (std::size_t j = 0; j < xs.size(); ++j) {
    auto x = to_number(xs[j]);
    if (!x) return x.error();
    auto y = to_number(ys[j]);
    if (!y) return y.error();
    double t = 0;
    switch (term) {
      case PairedTerm::X2MinusY2: t = *x * *x - *y * *y; break;
      case PairedTerm::X2PlusY2: t = *x * *x + *y * *y; break;
      case PairedTerm::DiffSquared: t = (*x - *y) * (*x - *y); break;
    }
    sum.add(t);
  }
  return number_result(sum.s);
}

}  // namespace

CellValue fn_abs(Args args) {
  if (args[0].is_error()) return args[0];
  auto x = to_number(args[0]);
  if (!x) return x.error();
  double r = std::fabs(*x);
  if (!std::isfinite(r)) return fail(CellErrorKind::Num, "ABS: result is not a finite number");
  return number_result(r);
}

CellValue fn_sign(Args args) {
  if (args[0].is_error()) return args[0];
  auto x = to_number(args[0]);
  if (!x) return x.error();
  return CellValue::number(*x > 0 ? 1.0 : *x < 0 ? -1.0 : 0.0);
}

CellValue fn_mod(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const double n = p->a, d = p->b;
  const auto mn = plain_number_text;
  if (d == 0) return fail(CellErrorKind::Div0, "MOD: divisor must not be 0");
  if (std::fabs(n) >= 1e300 && std::fabs(d) >= 1e300) {
    double q = n / d;
    if (std::isfinite(q) && near_integer(q)) return CellValue::number(0);
    return fail(CellErrorKind::Num, "MOD: operands too large ({}, {}), result loses precision", mn(n), mn(d));
  }
  if (n != 0 && std::fabs(n) < 1e-300 && std::fabs(d) < 1e-300) {
    if (n == d) return CellValue::number(0);
    return fail(CellErrorKind::Num, "MOD: operands too small ({}, {}), result loses precision", mn(n), mn(d));
  }
  double q = n / d;
  if (n * d < 0 && std::fabs(q) < kEps) return CellValue::number(0);
  if (!std::isfinite(q)) return fail(CellErrorKind::Num, "MOD: {}/{} is not finite", mn(n), mn(d));
  if (std::fabs(q) > kSafeInteger)
    return fail(CellErrorKind::Num, "MOD: quotient {}/{} exceeds safe integer precision", mn(n), mn(d));
  double k = near_integer(q) ? std::round(q) : std::floor(q);
  double prod = d * k;
  if (!std::isfinite(prod))
    return fail(CellErrorKind::Num, "MOD: intermediate product overflow for {} mod {}", mn(n), mn(d));
  double r = n - prod;
  if (!std::isfinite(r) || std::fabs(r) > std::fabs(d) * 1.0000000001)
    return fail(CellErrorKind::Num, "MOD: result not finite for {} mod {}", mn(n), mn(d));
  if (n != 0 && std::fabs(r) < 8 * std::fabs(n) * kEps) return CellValue::number(0);
  return number_result(r);
}

CellValue fn_quotient(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const double n = p->a, d = p->b;
  if (d == 0) return fail(CellErrorKind::Div0, "QUOTIENT: divisor must not be 0");
  if (n != 0 && std::fabs(n) < 1e-300 && std::fabs(d) < 1e-300)
    return CellValue::number(n == d ? 1.0 : n == -d ? -1.0 : 0.0);
  double q = n / d;
  if (!std::isfinite(q))
    return fail(CellErrorKind::Num, "QUOTIENT: {}/{} is not finite", plain_number_text(n), plain_number_text(d));
  if (std::fabs(q) < kEps) return CellValue::number(0);
  return number_result(std::trunc(q));
}

CellValue fn_product(Args args) {
  auto numbers = collect_numbers_and_booleans(flatten_values(args));
  if (!numbers) return CellValue::error(numbers.error());
  if (numbers->empty()) return CellValue::number(0);
  double p = 1;
  for (double x : *numbers) p *= x;
  return number_result(p);
}

CellValue fn_sumsq(Args args) {
  KahanSum sum;
  for (const CellValue& arg : args) {
    for (const CellValue& v : argument_values(arg)) {
      if (v.is_number()) sum.add(v.as_number() * v.as_number());
      else if (v.is_error()) return CellValue::error(v.error_kind());
    }
  }
  return number_result(sum.s);
}

CellValue fn_sumx2my2(Args args) { return paired_sum(args, "SUMX2MY2", PairedTerm::X2MinusY2); }
CellValue fn_sumx2py2(Args args) { return paired_sum(args, "SUMX2PY2", PairedTerm::X2PlusY2); }
CellValue fn_sumxmy2(Args args) { return paired_sum(args, "SUMXMY2", PairedTerm::DiffSquared); }

CellValue fn_countblank(Args args) {
  double count = 0;
  for (const CellValue& v : flatten_values(args))
    if (v.is_null() || (v.is_text() && v.text_view().empty())) ++count;
  return CellValue::number(count);
}

}  // namespace functions::internal
