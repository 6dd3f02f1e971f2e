// Loans, annuities and rate conversions: PV, FV, PMT, NPER, RATE, IPMT, PPMT,
// ISPMT, CUMIPMT, CUMPRINC, FVSCHEDULE, EFFECT, NOMINAL, PDURATION, RRI,
// DOLLARDE and DOLLARFR.
#include <algorithm>
#include <cmath>

#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "functions/root_search.h"

namespace functions::internal {
namespace {

constexpr NumArg kAnnuity[] = {kRequired, kRequired, kRequired, optional_arg(0), optional_arg(0)};

// The annuity factor ((T - 1) / rate) * c of the payment formulas.
double annuity_factor(double rate, double t_pow, double type) {
  return (t_pow - 1) / rate * (type == 1 ? 1 + rate : 1);
}

double pmt_value(double rate, double nper, double pv, double fv, double type) {
  if (rate == 0) return -(pv + fv) / nper;
  const double t_pow = std::pow(1 + rate, nper);
  return -(fv + pv * t_pow) / annuity_factor(rate, t_pow, type);
}

enum class Annuity { Pv, Fv, Pmt };

CellValue annuity(Args args, Annuity which, std::string_view name) {
  double a[5];
  if (auto e = read_number_args(args, kAnnuity, a)) return *e;
  const double rate = a[0], nper = a[1], x = a[2], y = a[3], type = std::trunc(a[4]);
  if (auto e = check_payment_type(name, type)) return *e;
  if (which == Annuity::Pmt) return number_result(pmt_value(rate, nper, x, y, type));
  // PV: x is pmt, y is fv. FV: x is pmt, y is pv.
  if (rate == 0) return number_result(-(nper * x + y));
  const double t_pow = std::pow(1 + rate, nper);
  const double payments = x * annuity_factor(rate, t_pow, type);
  if (which == Annuity::Pv) return number_result(-(y / t_pow + payments / t_pow));
  return number_result(-(y * t_pow + payments));
}

// rate, per, nper, pv, [fv], [type] with the per / nper / type checks.
struct PeriodArgs {
  double rate, per, nper, pv, fv, type;
};
std::expected<PeriodArgs, CellValue> read_period_args(Args args, std::string_view name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, optional_arg(0), optional_arg(0)};
  double a[6];
  if (auto e = read_number_args(args, kinds, a)) return std::unexpected(*e);
  PeriodArgs p{a[0], a[1], a[2], a[3], a[4], std::trunc(a[5])};
  if (p.per < 1 || p.per > p.nper)
    return std::unexpected(fail(CellErrorKind::Num, "{}: per must be in 1..{}, got {}", name,
                                plain_number_text(p.nper), plain_number_text(p.per)));
  if (p.nper <= 0)
    return std::unexpected(fail(CellErrorKind::Num, "{}: nper must be > 0, got {}", name, plain_number_text(p.nper)));
  if (auto e = check_payment_type(name, p.type)) return std::unexpected(*e);
  return p;
}

double ipmt_value(const PeriodArgs& p) {
  if (p.rate == 0) return 0;
  const double pmt = pmt_value(p.rate, p.nper, p.pv, p.fv, p.type);
  if (p.type == 0) {
    const double u = std::pow(1 + p.rate, p.per - 1);
    return -p.rate * (p.pv * u + pmt * (u - 1) / p.rate);
  }
  if (p.per == 1) return 0;
  // Interest on the balance left after the payment at the start of per - 1.
  const double u = std::pow(1 + p.rate, p.per - 2);
  return -p.rate * (p.pv * u + (1 + p.rate) * pmt * (u - 1) / p.rate + pmt);
}

// Above this many periods the cumulative sums use the closed form of the
// balance instead of walking every period.
constexpr double kWalkLimit = 1'000'000;

CellValue cumulative(Args args, bool interest, std::string_view name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, kRequired};
  double a[6];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double rate = a[0], nper = a[1], pv = a[2], start = a[3], end = a[4], type = std::trunc(a[5]);
  if (rate <= 0 || nper <= 0 || pv <= 0)
    return fail(CellErrorKind::Num, "{}: rate, nper, pv must be > 0 (rate={}, nper={}, pv={})", name,
                plain_number_text(rate), plain_number_text(nper), plain_number_text(pv));
  if (end > nper || start < 1 || end < start)
    return fail(CellErrorKind::Num, "{}: invalid period range (start={}, end={}, nper={})", name,
                plain_number_text(start), plain_number_text(end), plain_number_text(nper));
  if (auto e = check_payment_type(name, type)) return *e;
  const double t_pow = std::pow(1 + rate, nper);
  const double c = type == 1 ? 1 + rate : 1;
  const double payment = pv * t_pow / (c * (t_pow - 1) / rate);
  const double first = std::trunc(start), last = std::trunc(end);
  double interest_sum = 0, principal_sum = 0;
  if (last <= kWalkLimit) {
    double balance = pv;
    for (double k = 1; k <= last; ++k) {
      const double i = (type == 1 && k == 1) ? 0 : rate * balance;
      if (k >= first) {
        interest_sum += i;
        principal_sum += i - payment;
      }
      balance += i - payment;
    }
  } else {
    // Balance after k periods; with type 1 the first period carries no
    // interest, so the geometric growth starts one period later.
    const auto balance = [&](double k) {
      if (k <= 0) return pv;
      const double base = type == 1 ? pv - payment : pv;
      const double steps = type == 1 ? k - 1 : k;
      const double g = std::pow(1 + rate, steps);
      return base * g - payment * (g - 1) / rate;
    };
    principal_sum = balance(last) - balance(first - 1);
    interest_sum = principal_sum + payment * (last - first + 1);
  }
  return number_result(interest ? -interest_sum : principal_sum);
}

// 10^n by repeated multiplication; infinite past the range of a double.
double pow10_int(int n) {
  double s = 1;
  for (int i = 0; i < n && std::isfinite(s); ++i) s *= 10;
  return s;
}

CellValue dollar(Args args, bool to_decimal, std::string_view name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired};
  double a[2];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double amount = a[0], fraction = a[1];
  if (fraction < 1) return fail(CellErrorKind::Num, "{}: fraction must be >= 1, got {}", name, plain_number_text(fraction));
  const double f = std::floor(fraction);
  const double l = std::log10(f);
  const double rounded = std::round(l);
  const double digits = std::fabs(l - rounded) < 1e-10 ? rounded : std::ceil(l);
  const double s = pow10_int(std::clamp(truncate_int(digits), 0, 400));
  const double m = std::fabs(amount);
  const double whole = std::floor(m);
  const double r = to_decimal ? whole + (m - whole) * s / f : whole + (m - whole) * f / s;
  return number_result(amount < 0 ? -r : r);
}

// RATE's residual pv * T + c(r) * pmt * (T - 1) / r + fv and its derivative.
struct RateModel {
  double nper, pmt, pv, fv, type;

  // (1 + r)^nper, through exp and ln close to -1; NaN where 1 + r <= 0.
  double growth(double r) const {
    if (r < -0.99) return 1 + r <= 0 ? std::nan("") : std::exp(nper * std::log(1 + r));
    return std::pow(1 + r, nper);
  }
  double f(double r) const {
    if (std::fabs(r) < 1e-14) return pv + pmt * nper + fv;
    const double t = growth(r);
    const double c = type == 1 ? 1 + r : 1;
    return pv * t + c * pmt * (t - 1) / r + fv;
  }
  double df(double r) const {
    if (std::fabs(r) < 1e-14) return nper * pv + (nper - 1) * nper * pmt / 2;
    const double t = growth(r);
    const double t1 = r < -0.99 ? t / (1 + r) : std::pow(1 + r, nper - 1);
    const double c = type == 1 ? 1 + r : 1;
    const double k = type == 1 ? 1 : 0;
    return nper * t1 * pv + pmt * (k * (t - 1) / r + c * (r * nper * t1 - (t - 1)) / (r * r));
  }
};

constexpr double kRateStarts[] = {0,      0.5,     0.1,      -0.5,      -0.9,   1,      -0.99, -0.999,
                                  -0.9999, -0.99999, -0.999999, -0.997, -0.998, -0.9975, -0.9979};

}  // namespace

CellValue fn_pv(Args args) { return annuity(args, Annuity::Pv, "PV"); }
CellValue fn_fv(Args args) { return annuity(args, Annuity::Fv, "FV"); }
CellValue fn_pmt(Args args) { return annuity(args, Annuity::Pmt, "PMT"); }

CellValue fn_nper(Args args) {
  double a[5];
  if (auto e = read_number_args(args, kAnnuity, a)) return *e;
  const double rate = a[0], pmt = a[1], pv = a[2], fv = a[3], type = std::trunc(a[4]);
  if (auto e = check_payment_type("NPER", type)) return *e;
  if (rate == 0) {
    if (pmt == 0) return fail(CellErrorKind::Div0, "NPER: pmt must not be 0 when rate is 0");
    return number_result(-(pv + fv) / pmt);
  }
  const double c = type == 1 ? 1 + rate : 1;
  const double d = rate * pv + c * pmt;
  if (d == 0) return fail(CellErrorKind::Num, "NPER: denominator is zero — no solution exists");
  const double x = (c * pmt - rate * fv) / d;
  if (x <= 0) return fail(CellErrorKind::Num, "NPER: no solution — logarithm argument is non-positive");
  const double n = std::log(x) / std::log(1 + rate);
  if (!std::isfinite(n)) return fail(CellErrorKind::Num, "NPER: result is not finite");
  return number_result(n);
}

CellValue fn_rate(Args args) {
  static constexpr NumArg kinds[] = {kRequired,       kRequired,       kRequired,
                                    optional_arg(0), optional_arg(0), optional_arg(0.1)};
  double a[6];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const RateModel m{a[0], a[1], a[2], a[3], std::trunc(a[4])};
  if (auto e = check_payment_type("RATE", m.type)) return *e;
  if (m.nper <= 0) return fail(CellErrorKind::Num, "RATE: nper must be > 0, got {}", plain_number_text(m.nper));
  if (m.pmt == 0 && m.fv == 0 && m.pv != 0)
    return fail(CellErrorKind::Num, "RATE: no solution — pmt=0 and fv=0 with non-zero pv");
  RootSearchSettings s;
  s.f = [&m](double r) { return m.f(r); };
  s.df = [&m](double r) { return m.df(r); };
  s.guess = a[5];
  s.lower = -0.9999999999;
  s.starts = kRateStarts;
  s.ftol = std::max({std::fabs(m.pv), std::fabs(m.nper * m.pmt), std::fabs(m.fv), 1.0}) * 1e-10;
  s.xtol = 1e-14;
  const SolveResult r = root_search(s);
  if (!r.converged) return fail(CellErrorKind::Num, "RATE: failed to converge — check inputs");
  return number_result(r.solution[0]);
}

CellValue fn_ipmt(Args args) {
  auto p = read_period_args(args, "IPMT");
  if (!p) return p.error();
  return number_result(ipmt_value(*p));
}

CellValue fn_ppmt(Args args) {
  auto p = read_period_args(args, "PPMT");
  if (!p) return p.error();
  const double pmt = pmt_value(p->rate, p->nper, p->pv, p->fv, p->type);
  CellValue interest = fn_ipmt(args);
  if (interest.is_error()) return interest;
  return number_result(pmt - interest.as_number());
}

CellValue fn_ispmt(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired};
  double a[4];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double rate = a[0], per = a[1], nper = a[2], pv = a[3];
  if (nper == 0) return fail(CellErrorKind::Num, "ISPMT: nper must not be 0");
  return number_result((per / nper - 1) * (rate * pv));
}

CellValue fn_cumipmt(Args args) { return cumulative(args, true, "CUMIPMT"); }
CellValue fn_cumprinc(Args args) { return cumulative(args, false, "CUMPRINC"); }

CellValue fn_fvschedule(Args args) {
  if (args[0].is_error()) return args[0];
  auto principal = required_number_arg(args, 0);
  if (!principal) return CellValue::error(principal.error());
  auto schedule = collect_numbers_and_booleans(flatten_value_refs(args[1]));
  if (!schedule) return CellValue::error(schedule.error());
  double v = *principal;
  for (double r : *schedule) v *= 1 + r;
  return number_result(v);
}

CellValue fn_effect(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired};
  double a[2];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double rate = a[0], npery = a[1];
  if (rate <= 0) return fail(CellErrorKind::Num, "EFFECT: nominal_rate must be > 0, got {}", plain_number_text(rate));
  if (npery < 1) return fail(CellErrorKind::Num, "EFFECT: npery must be >= 1, got {}", plain_number_text(npery));
  const double n = std::floor(npery);
  return number_result(std::pow(1 + rate / n, n) - 1);
}

CellValue fn_nominal(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired};
  double a[2];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double rate = a[0], npery = a[1];
  if (rate <= 0) return fail(CellErrorKind::Num, "NOMINAL: effect_rate must be > 0, got {}", plain_number_text(rate));
  if (npery < 1) return fail(CellErrorKind::Num, "NOMINAL: npery must be >= 1, got {}", plain_number_text(npery));
  const double n = std::floor(npery);
  return number_result(n * (std::pow(1 + rate, 1 / n) - 1));
}

CellValue fn_pduration(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired};
  double a[3];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double rate = a[0], pv = a[1], fv = a[2];
  if (!(rate > 0)) return fail(CellErrorKind::Num, "PDURATION: rate must be > 0, got {}", plain_number_text(rate));
  if (!(pv > 0)) return fail(CellErrorKind::Num, "PDURATION: pv must be > 0, got {}", plain_number_text(pv));
  if (!(fv > 0)) return fail(CellErrorKind::Num, "PDURATION: fv must be > 0, got {}", plain_number_text(fv));
  const double n = (std::log(fv) - std::log(pv)) / std::log(1 + rate);
  if (!std::isfinite(n)) return fail(CellErrorKind::Num, "PDURATION: result is not finite");
  return number_result(n);
}

CellValue fn_rri(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired};
  double a[3];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double nper = a[0], pv = a[1], fv = a[2];
  if (!(nper > 0)) return fail(CellErrorKind::Num, "RRI: nper must be > 0, got {}", plain_number_text(nper));
  if (!(pv > 0)) return fail(CellErrorKind::Num, "RRI: pv must be > 0, got {}", plain_number_text(pv));
  if (!(fv > 0)) return fail(CellErrorKind::Num, "RRI: fv must be > 0, got {}", plain_number_text(fv));
  return number_result(std::pow(fv / pv, 1 / nper) - 1);
}

CellValue fn_dollarde(Args args) { return dollar(args, true, "DOLLARDE"); }
CellValue fn_dollarfr(Args args) { return dollar(args, false, "DOLLARFR"); }

}  // namespace functions::internal
