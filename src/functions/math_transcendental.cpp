// Trigonometric, hyperbolic, logarithmic and power functions, PI, DEGREES and
// RADIANS. Angles are in radians.
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "functions/internal/common.h"
#include "functions/numeric.h"

namespace functions::internal {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;

using values::CellErrorKind;
const auto mn = plain_number_text;

CellValue not_finite(const char* name) { return fail(CellErrorKind::Num, "{}: result is not a finite number", name); }

// A finite value as the result, else #NUM! (with the function's message when
// it has one).
CellValue finite(double r, const char* name = nullptr) {
  if (std::isfinite(r)) return number_result(r);
  return name ? not_finite(name) : CellValue::error(CellErrorKind::Num);
}

// numerator / denominator, where denominator = inner(x) being 0 is the
// function's division by zero.
CellValue ratio(double x, double numerator, double denominator, const char* name, const char* inner) {
  if (denominator == 0) return fail(CellErrorKind::Div0, "{}: {}({}) is 0 (division by zero)", name, inner, mn(x));
  return finite(numerator / denominator);
}

}  // namespace

CellValue fn_pi(Args) { return CellValue::number(kPi); }

CellValue fn_degrees(Args args) {
  return with_number(args[0], [](double x) { return finite(x * 180 / kPi, "DEGREES"); });
}
CellValue fn_radians(Args args) {
  return with_number(args[0], [](double x) { return finite(x * kPi / 180, "RADIANS"); });
}

CellValue fn_sin(Args args) {
  return with_number(args[0], [](double x) { return finite(std::sin(x), "SIN"); });
}
CellValue fn_cos(Args args) {
  return with_number(args[0], [](double x) { return finite(std::cos(x), "COS"); });
}
CellValue fn_tan(Args args) {
  return with_number(args[0], [](double x) {
    const double r = std::tan(x);
    if (!std::isfinite(r)) return fail(CellErrorKind::Num, "TAN: undefined at {} (near odd multiple of pi/2)", mn(x));
    return number_result(r);
  });
}
CellValue fn_asin(Args args) {
  return with_number(args[0], [](double x) {
    if (!(std::fabs(x) <= 1)) return fail(CellErrorKind::Num, "ASIN: number must be between -1 and 1, got {}", mn(x));
    return finite(std::asin(x));
  });
}
CellValue fn_acos(Args args) {
  return with_number(args[0], [](double x) {
    if (!(std::fabs(x) <= 1)) return fail(CellErrorKind::Num, "ACOS: number must be between -1 and 1, got {}", mn(x));
    return finite(std::acos(x));
  });
}
CellValue fn_atan(Args args) {
  return with_number(args[0], [](double x) { return finite(std::atan(x), "ATAN"); });
}
CellValue fn_cot(Args args) {
  return with_number(args[0], [](double x) { return ratio(x, std::cos(x), std::sin(x), "COT", "sin"); });
}
CellValue fn_acot(Args args) {
  return with_number(args[0], [](double x) {
    if (x == 0) return CellValue::number(kHalfPi);
    return finite(x > 0 ? std::atan(1 / x) : std::atan(1 / x) + kPi);
  });
}
CellValue fn_sec(Args args) {
  return with_number(args[0], [](double x) { return ratio(x, 1, std::cos(x), "SEC", "cos"); });
}
CellValue fn_csc(Args args) {
  return with_number(args[0], [](double x) { return ratio(x, 1, std::sin(x), "CSC", "sin"); });
}
CellValue fn_sinh(Args args) {
  return with_number(args[0], [](double x) { return finite(std::sinh(x), "SINH"); });
}
CellValue fn_cosh(Args args) {
  return with_number(args[0], [](double x) { return finite(std::cosh(x), "COSH"); });
}
CellValue fn_tanh(Args args) {
  return with_number(args[0], [](double x) { return finite(std::tanh(x), "TANH"); });
}
CellValue fn_asinh(Args args) {
  return with_number(args[0], [](double x) {
    const double a = std::fabs(x);
    const double r = std::log1p(a + a / (std::hypot(1.0, 1 / a) + 1 / a));
    return finite(std::copysign(r, x), "ASINH");
  });
}
CellValue fn_acosh(Args args) {
  return with_number(args[0], [](double x) {
    if (!(x >= 1)) return fail(CellErrorKind::Num, "ACOSH: number must be >= 1, got {}", mn(x));
    return finite(std::log(x + std::sqrt(x - 1) * std::sqrt(x + 1)));
  });
}
CellValue fn_atanh(Args args) {
  return with_number(args[0], [](double x) {
    if (!(std::fabs(x) < 1))
      return fail(CellErrorKind::Num, "ATANH: number must be between -1 and 1 (exclusive), got {}", mn(x));
    return finite(0.5 * std::log1p(2 * x / (1 - x)));
  });
}
CellValue fn_coth(Args args) {
  return with_number(args[0], [](double x) { return ratio(x, std::cosh(x), std::sinh(x), "COTH", "sinh"); });
}
CellValue fn_acoth(Args args) {
  return with_number(args[0], [](double x) {
    if (!(std::fabs(x) > 1)) return fail(CellErrorKind::Num, "ACOTH: number must have |n| > 1, got {}", mn(x));
    return finite(0.5 * std::log((x + 1) / (x - 1)));
  });
}
CellValue fn_sech(Args args) {
  return with_number(args[0], [](double x) { return ratio(x, 1, std::cosh(x), "SECH", "cosh"); });
}
CellValue fn_csch(Args args) {
  return with_number(args[0], [](double x) { return ratio(x, 1, std::sinh(x), "CSCH", "sinh"); });
}
CellValue fn_ln(Args args) {
  return with_number(args[0], [](double x) {
    if (!(x > 0)) return fail(CellErrorKind::Num, "LN: number must be > 0, got {}", mn(x));
    return finite(std::log(x));
  });
}
CellValue fn_log10(Args args) {
  return with_number(args[0], [](double x) {
    if (!(x > 0)) return fail(CellErrorKind::Num, "LOG10: number must be > 0, got {}", mn(x));
    return finite(std::log10(x));
  });
}
CellValue fn_exp(Args args) {
  return with_number(args[0], [](double x) {
    const double r = std::exp(x);
    if (std::isinf(r) && r > 0) return fail(CellErrorKind::Num, "EXP: result overflow for exponent {}", mn(x));
    return finite(r);
  });
}
CellValue fn_sqrt(Args args) {
  return with_number(args[0], [](double x) {
    if (!(x >= 0)) return fail(CellErrorKind::Num, "SQRT: number must be >= 0, got {}", mn(x));
    return finite(std::sqrt(x));
  });
}
CellValue fn_sqrtpi(Args args) {
  return with_number(args[0], [](double x) {
    if (!(x >= 0)) return fail(CellErrorKind::Num, "SQRTPI: number must be >= 0, got {}", mn(x));
    return finite(std::sqrt(x * kPi));
  });
}

CellValue fn_atan2(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const double x = p->a, y = p->b;
  if (x == 0 && y == 0) return fail(CellErrorKind::Div0, "ATAN2: both x and y are 0");
  return finite(std::atan2(y, x));
}

CellValue fn_log(Args args) {
  if (args[0].is_error()) return args[0];
  double base = 10;
  if (args.size() > 1) {
    if (args[1].is_error()) return args[1];
    auto b = to_number(args[1]);
    if (!b) return b.error();
    base = *b;
    if (base <= 0) return fail(CellErrorKind::Num, "LOG: base must be > 0, got {}", mn(base));
    if (base == 1) return fail(CellErrorKind::Div0, "LOG: base must not be 1 (division by ln(1)=0)");
  }
  auto x = to_number(args[0]);
  if (!x) return x.error();
  if (!(*x > 0)) return fail(CellErrorKind::Num, "LOG: number must be > 0, got {}", mn(*x));
  return finite(std::log(*x) / std::log(base));
}

CellValue fn_power(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const double b = p->a, e = p->b;
  if (b == 0) {
    if (e == 0) return fail(CellErrorKind::Num, "POWER: 0 raised to power 0 is undefined");
    if (e > 0) return CellValue::number(0);
    return fail(CellErrorKind::Div0, "POWER: 0 raised to negative power {} (division by zero)", mn(e));
  }
  if (b < 0 && std::isfinite(e) && e != 0 && e != std::floor(e)) {
    if (auto r = odd_root_power(b, e)) return number_result(*r);
    return fail(CellErrorKind::Num, "POWER: negative base {} with non-integer exponent {}", mn(b), mn(e));
  }
  if (b == 1) return CellValue::number(1);
  if (std::fabs(e) >= 1e308) {
    if (b > 0 && e < 0) return CellValue::number(0);
    return fail(CellErrorKind::Num, "POWER: exponent {} too large for base {}", mn(e), mn(b));
  }
  if (std::fabs(e) > 0x1p53) {
    if (b > 0 && e < 0) return CellValue::number(0);
    return fail(CellErrorKind::Num, "POWER: exponent {} exceeds precision for base {}", mn(e), mn(b));
  }
  if (std::fabs(b) < DBL_MIN && e < 0)
    return fail(CellErrorKind::Div0, "POWER: subnormal base {} with negative exponent {} (division by zero)", mn(b),
                mn(e));
  if (b == -1 && std::isfinite(e)) return CellValue::number(e - 2 * std::trunc(e / 2) == 0 ? 1 : -1);
  const double r = std::pow(b, e);
  if (std::isfinite(r)) return number_result(r);
  if (std::isinf(r) && e < 0 && b > 0 && b < 1)
    return fail(CellErrorKind::Div0, "POWER: {}^{} overflows (division by zero)", mn(b), mn(e));
  return fail(CellErrorKind::Num, "POWER: {}^{} is not a finite number", mn(b), mn(e));
}

}  // namespace functions::internal
