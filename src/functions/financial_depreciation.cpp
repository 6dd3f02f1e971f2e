// Depreciation: SLN, SYD, DB, DDB, VDB, AMORLINC and AMORDEGRC.
//
// The period walks below step one period at a time, as the amounts are
// defined; past kWalkLimit periods the geometric closed forms of the same
// walks keep a call bounded.
#include <algorithm>
#include <cmath>

#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "values/dates.h"

namespace functions::internal {
namespace {

constexpr double kWalkLimit = 1'000'000;

std::optional<CellValue> check_cost_salvage(std::string_view name, double cost, double salvage) {
  if (cost >= 0 && salvage >= 0) return std::nullopt;
  return fail(CellErrorKind::Num, "{}: cost and salvage must be >= 0 (cost={}, salvage={})", name,
              plain_number_text(cost), plain_number_text(salvage));
}

// DB and DDB: a life of 0 divides by zero; the period must lie in 1..last.
std::optional<CellValue> check_life_period(std::string_view name, double life, double period, double last) {
  if (life == 0) return fail(CellErrorKind::Div0, "{}: life must not be 0", name);
  if (period > last || life < 0 || period < 1)
    return fail(CellErrorKind::Num, "{}: invalid life/period (life={}, period={})", name, plain_number_text(life),
                plain_number_text(period));
  return std::nullopt;
}

// Book value after k whole periods of declining balance at rate r, floored
// at salvage (once reached, no further depreciation).
double declining_value(double cost, double salvage, double r, double k) {
  if (cost <= salvage || k <= 0) return cost;
  if (r >= 1) return salvage;
  return std::max(cost * std::pow(1 - r, k), salvage);
}

// Book value after j whole periods (j below the life) of declining balance
// that switches to straight line once that amount is larger. The declining
// phase ends at the first period k where the straight-line amount wins or the
// cap at salvage bites; both tests turn true once and stay true, so k is found
// by bisection. From a switch at k the value falls linearly to salvage at the
// end of the life.
double switching_value(double cost, double salvage, double life, double r, double j) {
  if (cost <= salvage || j <= 0) return cost;
  const auto declining = [&](double k) { return cost * std::pow(1 - r, k); };
  const auto capped = [&](double k) { return r >= 1 || declining(k + 1) <= salvage; };
  const auto switched = [&](double k) { return (declining(k) - salvage) / (life - k) >= r * declining(k); };
  const auto ends = [&](double k) { return capped(k) || switched(k); };
  if (!ends(j - 1)) return declining(j);
  double lo = 0, hi = j - 1;  // the first ending period lies in [lo, hi]
  // Past 2^53 a step of one period no longer moves a double: the guard ends
  // the search there (halving any double range takes far fewer steps).
  for (int guard = 0; lo < hi && guard < 2200; ++guard) {
    const double mid = std::floor((lo + hi) / 2);
    if (ends(mid)) hi = mid;
    else lo = mid + 1;
  }
  const double k = lo, at_k = declining(k);
  if (capped(k)) return j <= k ? at_k : salvage;
  return j <= k ? at_k : at_k - (j - k) * (at_k - salvage) / (life - k);
}

// One period's declining-balance amount, capped at the value above salvage.
double declining_step(double value, double salvage, double r) {
  return std::max(std::min(r * value, value - salvage), 0.0);
}

// The no-switch flag of VDB: errors end the call, other non-numbers are FALSE.
std::expected<bool, CellValue> read_no_switch(Args args) {
  if (args.size() <= 6) return false;
  const CellValue& v = args[6];
  if (v.is_boolean()) return v.as_boolean();
  if (v.is_number()) return v.as_number() != 0;
  if (v.is_error()) return std::unexpected(CellValue::error(v.error_kind()));
  return false;
}

struct AmortArgs {
  double cost, purchased, first_end, salvage, period, rate;
  std::int32_t basis;
};

std::expected<AmortArgs, CellValue> read_amort_args(Args args, std::string_view name) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, kRequired, optional_arg(0)};
  double a[7];
  if (auto e = read_number_args(args, kinds, a)) return std::unexpected(*e);
  AmortArgs m{a[0], a[1], a[2], a[3], a[4], a[5], truncate_int(a[6])};
  if (m.cost < m.salvage || m.cost < 0 || m.salvage < 0)
    return std::unexpected(fail(CellErrorKind::Num, "{}: invalid cost/salvage (cost={}, salvage={})", name,
                                plain_number_text(m.cost), plain_number_text(m.salvage)));
  if (m.rate <= 0)
    return std::unexpected(fail(CellErrorKind::Num, "{}: rate must be > 0, got {}", name, plain_number_text(m.rate)));
  if (m.period < 0)
    return std::unexpected(fail(CellErrorKind::Num, "{}: period must be >= 0, got {}", name, plain_number_text(m.period)));
  if (auto e = check_basis(fmt::format("{}: ", name), m.basis)) return std::unexpected(*e);
  return m;
}

}  // namespace

CellValue fn_sln(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired};
  double a[3];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double cost = a[0], salvage = a[1], life = a[2];
  if (life == 0) return fail(CellErrorKind::Div0, "SLN: life must not be 0");
  if (life < 0) return fail(CellErrorKind::Num, "SLN: life must be > 0, got {}", plain_number_text(life));
  return number_result((cost - salvage) / life);
}

CellValue fn_syd(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired};
  double a[4];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double cost = a[0], salvage = a[1], life = a[2], per = a[3];
  if (life <= 0) return fail(CellErrorKind::Num, "SYD: life must be > 0, got {}", plain_number_text(life));
  if (per < 1 || per > life)
    return fail(CellErrorKind::Num, "SYD: per must be in 1..{}, got {}", plain_number_text(life), plain_number_text(per));
  return number_result((cost - salvage) * (life - per + 1) / (life * (life + 1) * 0.5));
}

CellValue fn_db(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, optional_arg(12)};
  double a[5];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double cost = a[0], salvage = a[1], life = a[2], period = a[3], month = a[4];
  if (auto e = check_cost_salvage("DB", cost, salvage)) return *e;
  if (auto e = check_life_period("DB", life, period, life + 1)) return *e;
  if (month < 1 || month > 12) return fail(CellErrorKind::Num, "DB: month must be 1..12, got {}", plain_number_text(month));
  const double rate =
      salvage == 0 ? 1.0 : std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
  const std::int32_t p = truncate_int(period);
  if (p < 1) return fail(CellErrorKind::Num, "DB: period out of range for given life");
  const double mo = std::round(month);
  const double last = std::trunc(life) + 1;
  const double first = mo * (cost * rate) / 12;
  if (p == 1) return number_result(first);
  double d = 0;
  if (p <= kWalkLimit) {
    double total = first, book = cost - first;
    for (std::int32_t w = 2; w <= p; ++w) {
      d = rate * book;
      if (w == last) d = (12 - mo) * d / 12;
      total += d;
      book = cost - total;
    }
  } else {
    d = rate * (cost - first) * std::pow(1 - rate, p - 2);
    if (p == last) d = (12 - mo) * d / 12;
  }
  return number_result(d);
}

CellValue fn_ddb(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, optional_arg(2)};
  double a[5];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  const double cost = a[0], salvage = a[1], life = a[2], period = a[3], factor = a[4];
  if (auto e = check_cost_salvage("DDB", cost, salvage)) return *e;
  if (auto e = check_life_period("DDB", life, period, life)) return *e;
  if (factor <= 0) return fail(CellErrorKind::Num, "DDB: factor must be > 0, got {}", plain_number_text(factor));
  const std::int32_t p = truncate_int(period);
  if (p < 1) return fail(CellErrorKind::Num, "DDB: period out of range for given life");
  const double r = factor / life;
  if (p > kWalkLimit) return number_result(declining_step(declining_value(cost, salvage, r, p - 1), salvage, r));
  double value = cost, d = 0;
  for (std::int32_t k = 1; k <= p; ++k) {
    d = declining_step(value, salvage, r);
    value -= d;
  }
  return number_result(d);
}

CellValue fn_vdb(Args args) {
  static constexpr NumArg kinds[] = {kRequired, kRequired, kRequired, kRequired, kRequired, optional_arg(2)};
  double a[6];
  if (auto e = read_number_args(args, kinds, a)) return *e;
  auto no_switch = read_no_switch(args);
  if (!no_switch) return no_switch.error();
  const double cost = a[0], salvage = a[1], life = a[2], start = a[3], end = a[4], factor = a[5];
  if (auto e = check_cost_salvage("VDB", cost, salvage)) return *e;
  if (life <= 0) return fail(CellErrorKind::Num, "VDB: life must be > 0, got {}", plain_number_text(life));
  if (end > life || start < 0 || end < start)
    return fail(CellErrorKind::Num, "VDB: invalid period range (start={}, end={}, life={})", plain_number_text(start),
                plain_number_text(end), plain_number_text(life));
  if (factor <= 0) return fail(CellErrorKind::Num, "VDB: factor must be > 0, got {}", plain_number_text(factor));
  const double r = factor / life;
  const double first = std::floor(start), stop = std::floor(end);
  if (std::isnan(first) || std::isnan(stop)) return CellValue::error(CellErrorKind::Num);
  if (stop <= first) return number_result(0);
  const auto depreciation = [&](double value, double k) {
    if (value <= salvage) return 0.0;
    if (*no_switch) return declining_step(value, salvage, r);
    const double straight = life - k > 0 ? (value - salvage) / (life - k) : 0;
    return std::max(std::min(std::max(r * value, straight), value - salvage), 0.0);
  };
  if (stop > kWalkLimit && *no_switch) {
    // Every amount comes off the book value, so the range's sum telescopes.
    return number_result(declining_value(cost, salvage, r, first) - declining_value(cost, salvage, r, stop));
  }
  if (stop > kWalkLimit) return number_result(switching_value(cost, salvage, life, r, first) -
                                              switching_value(cost, salvage, life, r, stop));
  double value = cost, sum = 0;
  for (double k = 0; k < stop; ++k) {
    if (value <= salvage) break;  // nothing is left to depreciate
    const double d = depreciation(value, k);
    if (k >= first) sum += d;
    value -= d;
  }
  return number_result(sum);
}

CellValue fn_amorlinc(Args args) {
  auto m = read_amort_args(args, "AMORLINC");
  if (!m) return m.error();
  const double annual = m->cost * m->rate;
  const double first = annual * values::year_fraction(m->basis, m->purchased, m->first_end);
  const double n = std::floor(m->period);
  if (std::isnan(n)) return CellValue::error(CellErrorKind::Num);
  if (n == 0) return number_result(std::min(first, m->cost - m->salvage));
  const double base = m->cost - m->salvage;
  double acc = first;
  if (n - 1 > kWalkLimit) {
    acc += annual * (n - 1);
  } else {
    for (double k = 1; k < n && acc < base; ++k) acc += annual;
  }
  const double rem = base - acc;
  return number_result(rem <= 0 ? 0.0 : std::min(annual, rem));
}

CellValue fn_amordegrc(Args args) {
  auto m = read_amort_args(args, "AMORDEGRC");
  if (!m) return m.error();
  const double life = 1 / m->rate;
  const double coefficient = life < 3 ? 1.0 : life < 5 ? 1.5 : life < 7 ? 2.0 : 2.5;
  const double g = m->rate * coefficient;
  const double first = values::year_fraction(m->basis, m->purchased, m->first_end) * (m->cost * g);
  const double t = std::floor(m->period);
  if (std::isnan(t)) return CellValue::error(CellErrorKind::Num);
  if (t == 0) return number_result(std::min(first, m->cost - m->salvage));
  double value = m->cost - first;
  if (t - 1 > kWalkLimit) {
    value -= g * value;
    if (value <= m->salvage || g >= 1) value = m->salvage;
    else value = std::max(value * std::pow(1 - g, t - 2), m->salvage);
  } else {
    for (double k = 1; k < t; ++k) {
      value -= g * value;
      if (value <= m->salvage) {
        value = m->salvage;
        break;
      }
    }
  }
  return number_result(value <= m->salvage ? 0.0 : std::min(g * value, value - m->salvage));
}

}  // namespace functions::internal
