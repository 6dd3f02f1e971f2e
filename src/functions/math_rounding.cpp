// Rounding: INT, ROUND, ROUNDUP, ROUNDDOWN, TRUNC, MROUND, EVEN, ODD and the
// CEILING / FLOOR variants.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "functions/internal/common.h"
#include "functions/numeric.h"

namespace functions::internal {
namespace {

constexpr double kPow10[21] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                               1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

// Keeps 15 significant digits so that binary representation error does not
// decide a half-way case.
double round_to_15_digits(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  const int k = 14 - e;
  if (k < 0 || k > 20) return x;
  return round_half_away(x * kPow10[k]) / kPow10[k];
}

// 10^n by square-and-multiply: exact up to 10^22, infinite from 10^309.
double pow10_exact(std::int64_t n) {
  double result = 1, base = 10;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

enum class DigitsMode { Round, Up, Down, Trunc };

CellValue round_digits(Args args, DigitsMode mode, const char* name) {
  if (args[0].is_error()) return args[0];
  if (args.size() > 1 && args[1].is_error()) return args[1];
  std::int32_t d = 0;
  if (args.size() > 1) {
    auto dv = to_number(args[1]);
    if (!dv) return dv.error();
    d = base::saturating_cast<std::int32_t>(*dv);
  }
  auto xv = to_number(args[0]);
  if (!xv) return xv.error();
  const double x = *xv;
  const std::int64_t magnitude = d < 0 ? -static_cast<std::int64_t>(d) : d;
  const double f = d < 0 ? 1 / pow10_exact(magnitude) : pow10_exact(magnitude);
  double s = x * f;
  if (mode == DigitsMode::Round && s != 0 && std::isfinite(s)) s = round_to_15_digits(s);
  if (std::isinf(s)) return std::isfinite(x) ? number_result(x) : CellValue::error(CellErrorKind::Num);
  double r = 0;
  switch (mode) {
    case DigitsMode::Round: r = s >= 0 ? std::floor(s + 0.5) : std::ceil(s - 0.5); break;
    case DigitsMode::Up: r = x < 0 ? std::floor(s) : std::ceil(s); break;
    case DigitsMode::Down: r = x < 0 ? std::ceil(s) : std::floor(s); break;
    case DigitsMode::Trunc: r = std::trunc(s); break;
  }
  const double result = r / f;
  if (!std::isfinite(result))
    return fail(CellErrorKind::Num, "{}: result overflow for value {} with {} digits", name, plain_number_text(x), d);
  return number_result(result);
}

CellValue even_odd(Args args, bool even) {
  return with_number(args[0], [&](double x) {
    if (x == 0) return CellValue::number(even ? 0 : 1);
    double c = std::ceil(std::fabs(x));
    if (!std::isfinite(c)) return CellValue::error(CellErrorKind::Num);
    const bool c_odd = (base::saturating_cast<std::int64_t>(c) & 1) != 0;
    if (c_odd == even) c += 1;
    return number_result(x > 0 ? c : -c);
  });
}

CellValue ceiling_floor(Args args, bool ceiling) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const double n = p->a, s = p->b;
  const char* name = ceiling ? "CEILING" : "FLOOR";
  if (s == 0) {
    if (ceiling) return CellValue::number(0);
    return fail(CellErrorKind::Div0, "FLOOR: significance cannot be zero");
  }
  if (n > 0 && s < 0)
    return fail(CellErrorKind::Num, "{}: positive number ({}) cannot have negative significance ({})", name,
                plain_number_text(n), plain_number_text(s));
  const double r = s * (ceiling ? std::ceil(n / s) : std::floor(n / s));
  if (!std::isfinite(r))
    return fail(CellErrorKind::Num, "{}: result overflow for value {} with significance {}", name, plain_number_text(n),
                plain_number_text(s));
  return number_result(r);
}

// The number and significance of the .MATH and .PRECISE variants: a zero
// number or significance settles the result (0) before later arguments are
// looked at.
struct NumberSignificance {
  double number;
  double significance;
};
std::expected<NumberSignificance, CellValue> number_and_significance(Args args) {
  if (args[0].is_error()) return std::unexpected(args[0]);
  auto n = to_number(args[0]);
  if (!n) return std::unexpected(n.error());
  if (*n == 0) return std::unexpected(CellValue::number(0));
  double s = 1;
  if (args.size() > 1) {
    if (args[1].is_error()) return std::unexpected(args[1]);
    auto sv = to_number(args[1]);
    if (!sv) return std::unexpected(sv.error());
    if (*sv == 0) return std::unexpected(CellValue::number(0));
    s = *sv;
  }
  return NumberSignificance{*n, s};
}

CellValue math_variant(Args args, bool ceiling) {
  auto ns = number_and_significance(args);
  if (!ns) return ns.error();
  bool mode_zero = true;
  if (args.size() > 2) {
    if (args[2].is_error()) return args[2];
    auto mode = values::coerce_to_number(args[2]);
    if (!mode) return CellValue::error(mode.error());
    mode_zero = *mode == 0;
  }
  const char* name = ceiling ? "CEILING.MATH" : "FLOOR.MATH";
  const double number = ns->number, a = std::fabs(ns->significance);
  const double m = number / a;
  if (!std::isfinite(m))
    return fail(CellErrorKind::Num, "{}: magnitude mismatch between value {} and significance {}", name,
                plain_number_text(number), plain_number_text(a));
  if (std::fabs(m) < DBL_MIN) return CellValue::number(0);
  double k;
  if (number >= 0) {
    k = ceiling ? std::ceil(m) : std::floor(m);
  } else {
    // Mode zero: CEILING.MATH toward zero, FLOOR.MATH away from zero.
    const bool toward_zero = ceiling == mode_zero;
    k = toward_zero ? -std::floor(std::fabs(m)) : -std::ceil(std::fabs(m));
  }
  const double r = a * k;
  if (!std::isfinite(r))
    return fail(CellErrorKind::Num, "{}: result overflow for value {} with significance {}", name,
                plain_number_text(number), plain_number_text(a));
  return number_result(r);
}

CellValue precise_variant(Args args, bool ceiling) {
  auto ns = number_and_significance(args);
  if (!ns) return ns.error();
  const double number = ns->number, a = std::fabs(ns->significance);
  const double r = a * (ceiling ? std::ceil(number / a) : std::floor(number / a));
  if (!std::isfinite(r))
    return fail(CellErrorKind::Num, "{}: result overflow for value {} with significance {}",
                ceiling ? "CEILING.PRECISE" : "FLOOR.PRECISE", plain_number_text(number), plain_number_text(a));
  return number_result(r);
}

}  // namespace

CellValue fn_int(Args args) {
  return with_number(args[0], [](double x) {
    const double r = std::floor(x);
    if (!std::isfinite(r)) return fail(CellErrorKind::Num, "INT: result is not a finite number");
    return number_result(r);
  });
}

CellValue fn_round(Args args) { return round_digits(args, DigitsMode::Round, "ROUND"); }
CellValue fn_roundup(Args args) { return round_digits(args, DigitsMode::Up, "ROUNDUP"); }
CellValue fn_rounddown(Args args) { return round_digits(args, DigitsMode::Down, "ROUNDDOWN"); }
CellValue fn_trunc(Args args) { return round_digits(args, DigitsMode::Trunc, "TRUNC"); }

CellValue fn_mround(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const double n = p->a, m = p->b;
  if (m == 0) return CellValue::number(0);
  if ((n > 0 && m < 0) || (n < 0 && m > 0))
    return fail(CellErrorKind::Num, "MROUND: number ({}) and multiple ({}) must have the same sign",
                plain_number_text(n), plain_number_text(m));
  const double q = round_to_15_digits(n / m);
  const double r = q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5);
  const double result = m * r;
  if (!std::isfinite(result))
    return fail(CellErrorKind::Num, "MROUND: result overflow for value {} with multiple {}", plain_number_text(n),
                plain_number_text(m));
  return number_result(result);
}

CellValue fn_even(Args args) { return even_odd(args, true); }
CellValue fn_odd(Args args) { return even_odd(args, false); }
CellValue fn_ceiling(Args args) { return ceiling_floor(args, true); }
CellValue fn_floor(Args args) { return ceiling_floor(args, false); }
CellValue fn_ceiling_math(Args args) { return math_variant(args, true); }
CellValue fn_floor_math(Args args) { return math_variant(args, false); }
CellValue fn_ceiling_precise(Args args) { return precise_variant(args, true); }
CellValue fn_floor_precise(Args args) { return precise_variant(args, false); }

}  // namespace functions::internal
