// Securities paying periodic interest: PRICE, YIELD, DURATION, MDURATION,
// ACCRINT and ACCRINTM.
#include <cmath>

#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "functions/root_search.h"
#include "values/dates.h"

namespace functions::internal {
namespace {

// The schedule terms of one settlement, which do not depend on the yield.
struct CouponTerms {
  double n, dsc, e, a;
};

CouponTerms coupon_terms(std::int32_t frequency, std::int32_t basis, double settlement, double maturity) {
  return {coupon_count(frequency, settlement, maturity),
          coupon_days_to_next(frequency, basis, settlement, maturity),
          coupon_period_days(frequency, basis, settlement, maturity),
          accrued_coupon_days(frequency, basis, settlement, maturity)};
}

double price_from_terms(const CouponTerms& t, std::int32_t frequency, double rate, double yield, double redemption) {
  if (t.e == 0) return std::nan("");
  const double c = rate * 100 / frequency;
  const double y = yield / frequency;
  const double r = t.dsc / t.e;
  const std::int64_t n = truncate_int(t.n);
  if (n == 1) return (redemption + c) / (y * r + 1) - c * t.a / t.e;
  double coupons = 0;
  for (std::int64_t k = 1; k <= n; ++k) coupons += c / std::pow(1 + y, r + static_cast<double>(k) - 1);
  return redemption / std::pow(1 + y, t.n - 1 + r) + coupons - c * t.a / t.e;
}

// Actual or 30/360 days from start to settlement and the year length, as the
// accrued-interest functions count them.
double accrued_interest(std::int32_t basis, double start, double settlement, double rate, double par) {
  double days = 0, year = 360;
  switch (basis) {
    case 0: days = values::days360(0, start, settlement); break;
    case 4: days = values::days360(4, start, settlement); break;
    default:
      days = std::floor(settlement) - std::floor(start);
      if (basis == 1) year = values::is_leap_year(values::serial_to_ymd(settlement).year) ? 366 : 365;
      if (basis == 3) year = 365;
  }
  return rate * par * days / year;
}

// PRICE and YIELD: dates, rate, yield or price, redemption, frequency and
// basis, with the settlement check that comes first.
struct BondArgs {
  double settlement, maturity, rate, x, redemption;
  std::int32_t frequency, basis;
};

std::expected<BondArgs, CellValue> read_bond_args(Args args, std::string_view name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[7];
  if (auto e = read_number_args(args, kinds, a)) return std::unexpected(*e);
  if (a[0] >= a[1]) return std::unexpected(fail(CellErrorKind::Num, "{}: settlement must be before maturity", name));
  return BondArgs{a[0], a[1], a[2], a[3], a[4], truncate_int(a[5]), truncate_int(a[6])};
}

constexpr double kYieldStarts[] = {0, 0.05, 0.1, 0.5};

}  // namespace

double bond_price(std::int32_t frequency, std::int32_t basis, double settlement, double maturity, double rate,
                  double yield, double redemption) {
  return price_from_terms(coupon_terms(frequency, basis, settlement, maturity), frequency, rate, yield, redemption);
}

CellValue fn_price(Args args) {
  auto b = read_bond_args(args, "PRICE");
  if (!b) return b.error();
  const auto [settlement, maturity, rate, yield, redemption, frequency, basis] = *b;
  if (rate < 0 || yield < 0)
    return fail(CellErrorKind::Num, "PRICE: rate and yield must be >= 0 (rate={}, yield={})", plain_number_text(rate),
                plain_number_text(yield));
  if (redemption <= 0)
    return fail(CellErrorKind::Num, "PRICE: redemption must be > 0, got {}", plain_number_text(redemption));
  if (auto e = check_frequency("PRICE: ", frequency)) return *e;
  if (auto e = check_basis("PRICE: ", basis)) return *e;
  const double v = bond_price(frequency, basis, settlement, maturity, rate, yield, redemption);
  if (!std::isfinite(v)) return fail(CellErrorKind::Num, "PRICE: result is not finite");
  return number_result(v);
}

CellValue fn_yield(Args args) {
  auto b = read_bond_args(args, "YIELD");
  if (!b) return b.error();
  const auto [settlement, maturity, rate, price, redemption, frequency, basis] = *b;
  if (rate < 0 || price <= 0 || redemption <= 0)
    return fail(CellErrorKind::Num, "YIELD: rate >= 0, pr > 0, redemption > 0 required (rate={}, pr={}, redemption={})",
                plain_number_text(rate), plain_number_text(price), plain_number_text(redemption));
  if (auto e = check_frequency("YIELD: ", frequency)) return *e;
  if (auto e = check_basis("YIELD: ", basis)) return *e;
  const CouponTerms terms = coupon_terms(frequency, basis, settlement, maturity);
  const auto bond = [&](double y) { return price_from_terms(terms, frequency, rate, y, redemption); };
  RootSearchSettings s;
  s.f = [&](double y) { return bond(y) - price; };
  s.df = [&](double y) { return (bond(y + 1e-7) - bond(y)) / 1e-7; };
  s.guess = rate;
  s.lower = -1;
  s.upper = 10;
  s.starts = kYieldStarts;
  s.ftol = 1e-7;
  s.xtol = 1e-10;
  const SolveResult r = root_search(s);
  if (!r.converged) return fail(CellErrorKind::Num, "YIELD: failed to converge — check inputs");
  return number_result(r.solution[0]);
}

CellValue fn_duration(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[6];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double settlement = a[0], maturity = a[1], coupon = a[2], yield = a[3];
  const std::int32_t frequency = truncate_int(a[4]), basis = truncate_int(a[5]);
  if (settlement >= maturity) return fail(CellErrorKind::Num, "DURATION: settlement must be before maturity");
  if (coupon < 0 || yield < 0)
    return fail(CellErrorKind::Num, "DURATION: coupon and yield must be >= 0 (coupon={}, yield={})",
                plain_number_text(coupon), plain_number_text(yield));
  if (auto e = check_frequency("DURATION: ", frequency)) return *e;
  if (auto e = check_basis("DURATION: ", basis)) return *e;
  const CouponTerms t = coupon_terms(frequency, basis, settlement, maturity);
  if (t.e == 0) return fail(CellErrorKind::Num, "DURATION: coupon period has zero days");
  const double f = frequency;
  const double r = t.dsc / t.e;
  const double b = yield / f + 1;
  const double c = coupon * 100 / f;
  const std::int64_t n = truncate_int(t.n);
  double weighted = 0, total = 0;
  for (std::int64_t k = 1; k <= n; ++k) {
    const double tk = r + static_cast<double>(k - 1);
    const double ck = c / std::pow(b, tk);
    weighted += ck * (tk / f);
    total += ck;
  }
  const double t_last = r + (t.n - 1);
  const double redemption = 100 / std::pow(b, t_last);
  const double p = total + redemption;
  if (p <= 0) return fail(CellErrorKind::Num, "DURATION: computed price is non-positive");
  return number_result((weighted + t_last / f * redemption) / p);
}

CellValue fn_mduration(Args args) {
  CellValue d = fn_duration(args);
  if (!d.is_number()) return d;
  auto yield = required_number_arg(args, 3);
  if (!yield) return CellValue::error(yield.error());
  auto frequency = required_number_arg(args, 4);
  if (!frequency) return CellValue::error(frequency.error());
  return number_result(d.as_number() / (*yield / *frequency + 1));
}

CellValue fn_accrint(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[7];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double issue = a[0], first_interest = a[1], settlement = a[2], rate = a[3], par = a[4];
  const std::int32_t frequency = truncate_int(a[5]), basis = truncate_int(a[6]);
  // Only FALSE or a number 0 select the first interest date; anything else,
  // errors included, means accrual from issue.
  bool from_issue = true;
  if (args.size() > 7) {
    const CellValue& flag = args[7];
    if (flag.is_boolean()) from_issue = flag.as_boolean();
    else if (flag.is_number()) from_issue = flag.as_number() != 0;
  }
  if (issue >= settlement) return fail(CellErrorKind::Num, "ACCRINT: issue must be before settlement");
  if (rate <= 0) return fail(CellErrorKind::Num, "ACCRINT: rate must be > 0, got {}", plain_number_text(rate));
  if (par <= 0) return fail(CellErrorKind::Num, "ACCRINT: par must be > 0, got {}", plain_number_text(par));
  if (auto e = check_frequency("ACCRINT: ", frequency)) return *e;
  if (auto e = check_basis("ACCRINT: ", basis)) return *e;
  return number_result(accrued_interest(basis, from_issue ? issue : first_interest, settlement, rate, par));
}

CellValue fn_accrintm(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[5];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double issue = a[0], settlement = a[1], rate = a[2], par = a[3];
  const std::int32_t basis = truncate_int(a[4]);
  if (issue >= settlement) return fail(CellErrorKind::Num, "ACCRINTM: issue must be before settlement");
  if (rate <= 0) return fail(CellErrorKind::Num, "ACCRINTM: rate must be > 0, got {}", plain_number_text(rate));
  if (par <= 0) return fail(CellErrorKind::Num, "ACCRINTM: par must be > 0, got {}", plain_number_text(par));
  if (auto e = check_basis("ACCRINTM: ", basis)) return *e;
  return number_result(accrued_interest(basis, issue, settlement, rate, par));
}

}  // namespace functions::internal
