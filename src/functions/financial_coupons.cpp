// The coupon schedule (previous and next coupon dates, coupon count, the
// coupon-period day counts) and the six COUP* functions.
#include <algorithm>
#include <cmath>

#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "values/dates.h"

namespace functions::internal {
namespace {

// A walk that never ends (a span of thousands of years) gives NaN.
constexpr int kMaxCouponSteps = 12'000;

std::int32_t period_months(std::int32_t frequency) { return 12 / frequency; }

enum class CouponValue { Pcd, Ncd, Num, Days, DayBs, DaysNc };

CellValue coupon_function(Args args, CouponValue which) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, optional_arg(0)};
  double a[4];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double settlement = a[0], maturity = a[1];
  const std::int32_t frequency = truncate_int(a[2]), basis = truncate_int(a[3]);
  if (auto e = validate_coupon_args(frequency, basis, settlement, maturity)) return *e;
  switch (which) {
    case CouponValue::Pcd: return number_result(previous_coupon_date(frequency, settlement, maturity));
    case CouponValue::Ncd: return number_result(next_coupon_date(frequency, settlement, maturity));
    case CouponValue::Num: return number_result(coupon_count(frequency, settlement, maturity));
    case CouponValue::Days: return number_result(coupon_period_days(frequency, basis, settlement, maturity));
    case CouponValue::DayBs: return number_result(accrued_coupon_days(frequency, basis, settlement, maturity));
    case CouponValue::DaysNc: return number_result(coupon_days_to_next(frequency, basis, settlement, maturity));
  }
  return CellValue::error(CellErrorKind::Num);
}

}  // namespace

std::optional<CellValue> check_frequency(std::string_view prefix, std::int32_t frequency) {
  if (frequency == 1 || frequency == 2 || frequency == 4) return std::nullopt;
  return fail(CellErrorKind::Num, "{}frequency must be 1, 2, or 4, got {}", prefix, frequency);
}

std::optional<CellValue> check_basis(std::string_view prefix, std::int32_t basis) {
  if (basis >= 0 && basis <= 4) return std::nullopt;
  return fail(CellErrorKind::Num, "{}basis must be 0..4, got {}", prefix, basis);
}

std::optional<CellValue> validate_coupon_args(std::int32_t frequency, std::int32_t basis, double settlement,
                                              double maturity) {
  if (settlement >= maturity) return CellValue::error(CellErrorKind::Num, "settlement must be before maturity");
  if (auto e = check_frequency("", frequency)) return e;
  return check_basis("", basis);
}

double add_months_clamped(double date, std::int32_t months) {
  const values::Ymd d = values::serial_to_ymd(date);
  const std::int64_t t = static_cast<std::int64_t>(d.month) - 1 + months;
  const std::int64_t year = d.year + (t >= 0 ? t / 12 : -((-t + 11) / 12));
  const std::uint32_t month = static_cast<std::uint32_t>(((t % 12) + 12) % 12) + 1;
  const std::int32_t y = static_cast<std::int32_t>(year);
  return values::ymd_to_serial(y, month, std::min(d.day, values::days_in_month(y, month)));
}

double previous_coupon_date(std::int32_t frequency, double settlement, double maturity) {
  if (!(settlement < maturity)) return maturity;
  double d = maturity;
  for (int step = 0; step < kMaxCouponSteps; ++step) {
    const double c = add_months_clamped(d, -period_months(frequency));
    if (c == d || c <= settlement) return c;
    d = c;
  }
  return std::nan("");
}

double next_coupon_date(std::int32_t frequency, double settlement, double maturity) {
  return add_months_clamped(previous_coupon_date(frequency, settlement, maturity), period_months(frequency));
}

double coupon_count(std::int32_t frequency, double settlement, double maturity) {
  double t = next_coupon_date(frequency, settlement, maturity);
  if (t > maturity) return 0;
  for (int n = 1; n <= kMaxCouponSteps; ++n) {
    const double c = add_months_clamped(t, period_months(frequency));
    if (c == t || c > maturity) return n;
    t = c;
  }
  return std::nan("");
}

double coupon_period_days(std::int32_t frequency, std::int32_t basis, double settlement, double maturity) {
  if (basis == 1) {
    const double pcd = previous_coupon_date(frequency, settlement, maturity);
    return std::floor(add_months_clamped(pcd, period_months(frequency))) - std::floor(pcd);
  }
  return (basis == 3 ? 365.0 : 360.0) / frequency;
}

double coupon_days_to_next(std::int32_t frequency, std::int32_t basis, double settlement, double maturity) {
  const double ncd = next_coupon_date(frequency, settlement, maturity);
  if (basis >= 1 && basis <= 3) return std::floor(ncd) - std::floor(settlement);
  return values::days360(basis, settlement, ncd);
}

double accrued_coupon_days(std::int32_t frequency, std::int32_t basis, double settlement, double maturity) {
  const double pcd = previous_coupon_date(frequency, settlement, maturity);
  if (basis >= 1 && basis <= 3) return std::floor(settlement) - std::floor(pcd);
  return values::days360(basis, pcd, settlement);
}

CellValue fn_couppcd(Args args) { return coupon_function(args, CouponValue::Pcd); }
CellValue fn_coupncd(Args args) { return coupon_function(args, CouponValue::Ncd); }
CellValue fn_coupnum(Args args) { return coupon_function(args, CouponValue::Num); }
CellValue fn_coupdays(Args args) { return coupon_function(args, CouponValue::Days); }
CellValue fn_coupdaybs(Args args) { return coupon_function(args, CouponValue::DayBs); }
CellValue fn_coupdaysnc(Args args) { return coupon_function(args, CouponValue::DaysNc); }

}  // namespace functions::internal
