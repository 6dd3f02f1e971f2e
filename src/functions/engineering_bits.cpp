// BITAND, BITOR, BITXOR, BITLSHIFT, BITRSHIFT over 48-bit integers held in
// floats; DELTA and GESTEP; the error functions.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "functions/internal/common.h"
#include "functions/internal/engineering.h"

namespace functions::internal {
namespace {

constexpr double kMax48 = 281474976710655.0;  // 2^48 - 1

bool is_integer(double x) { return std::fabs(x - std::trunc(x)) <= 1e-10; }

struct NumberPairResult {
  double a, b;
};

// Both arguments in order; the second defaults to 0 when absent.
std::expected<NumberPairResult, CellValue> read_two(Args args) {
  auto a = engineering_number_arg(args, 0);
  if (!a) return std::unexpected(a.error());
  auto b = engineering_number_arg(args, 1);
  if (!b) return std::unexpected(b.error());
  return NumberPairResult{*a, *b};
}

enum class BitOp { And, Or, Xor };

CellValue bitwise(Args args, BitOp op, std::string_view name) {
  auto p = read_two(args);
  if (!p) return p.error();
  const double a = p->a, b = p->b;
  if (b > kMax48 || a > kMax48 || a < 0 || b < 0)
    return fail(CellErrorKind::Num, "{}: arguments must be non-negative integers <= 2^48-1, got {} and {}", name,
                plain_number_text(a), plain_number_text(b));
  if (!is_integer(a) || !is_integer(b))
    return fail(CellErrorKind::Num, "{}: arguments must be integers, got {} and {}", name, plain_number_text(a),
                plain_number_text(b));
  const auto x = static_cast<std::uint64_t>(a), y = static_cast<std::uint64_t>(b);
  const std::uint64_t r = op == BitOp::And ? (x & y) : op == BitOp::Or ? (x | y) : (x ^ y);
  return number_result(static_cast<double>(r));
}

CellValue shift(Args args, bool left, std::string_view name) {
  auto p = read_two(args);
  if (!p) return p.error();
  const double number = p->a, amount = p->b;
  if (number < 0 || number > kMax48)
    return fail(CellErrorKind::Num, "{}: number must be a non-negative integer <= 2^48-1, got {}", name,
                plain_number_text(number));
  if (!is_integer(number) || !is_integer(amount))
    return fail(CellErrorKind::Num, "{}: arguments must be integers, got {} and {}", name, plain_number_text(number),
                plain_number_text(amount));
  const double s = std::trunc(amount);
  if (s < -53 || s > 53)
    return fail(CellErrorKind::Num, "{}: shift_amount must be between -53 and 53, got {}", name, plain_number_text(s));
  // Powers of two up to 2^53 are exact, as repeated squaring would give them.
  const double power = std::ldexp(1.0, static_cast<int>(std::fabs(s)));
  const bool multiply = left == (s >= 0);
  const double result = multiply ? number * power : std::floor(number / power);
  if (result < 0 || result > kMax48)
    return fail(CellErrorKind::Num, "{}: result {} exceeds 48-bit range", name, plain_number_text(result));
  return number_result(result);
}

double erf_value(double x) {
  if (std::isinf(x)) return x > 0 ? 1 : -1;
  if (std::fabs(x) <= DBL_EPSILON) return 0;
  return std::erf(x);
}

double erfc_value(double x) {
  if (std::isinf(x)) return x > 0 ? 0 : 2;
  return std::erfc(x);
}

}  // namespace

CellValue fn_bitand(Args args) { return bitwise(args, BitOp::And, "BITAND"); }
CellValue fn_bitor(Args args) { return bitwise(args, BitOp::Or, "BITOR"); }
CellValue fn_bitxor(Args args) { return bitwise(args, BitOp::Xor, "BITXOR"); }
CellValue fn_bitlshift(Args args) { return shift(args, true, "BITLSHIFT"); }
CellValue fn_bitrshift(Args args) { return shift(args, false, "BITRSHIFT"); }

CellValue fn_delta(Args args) {
  auto p = read_two(args);
  if (!p) return p.error();
  return CellValue::number(p->a == p->b ? 1 : 0);
}

CellValue fn_gestep(Args args) {
  auto p = read_two(args);
  if (!p) return p.error();
  return CellValue::number(p->a >= p->b ? 1 : 0);
}

CellValue fn_erf(Args args) {
  auto lower = engineering_number_arg(args, 0);
  if (!lower) return lower.error();
  if (args.size() < 2) return number_result(erf_value(*lower));
  auto upper = engineering_number_arg(args, 1);
  if (!upper) return upper.error();
  return number_result(erf_value(*upper) - erf_value(*lower));
}

CellValue fn_erf_precise(Args args) {
  auto x = engineering_number_arg(args, 0);
  if (!x) return x.error();
  return number_result(erf_value(*x));
}

CellValue fn_erfc(Args args) {
  auto x = engineering_number_arg(args, 0);
  if (!x) return x.error();
  return number_result(erfc_value(*x));
}

}  // namespace functions::internal
