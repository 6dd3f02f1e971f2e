// Series of cash flows: NPV, XNPV, IRR, XIRR and MIRR.
#include <algorithm>
#include <cmath>
#include <vector>

#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/financial.h"
#include "functions/root_search.h"
#include "values/compensated_sum.h"

namespace functions::internal {
namespace {

struct Pairs {
  std::vector<double> values;
  std::vector<double> dates;
};

// A text in a value or date list: a number, or a date when it holds a
// separator; nothing when empty or unreadable.
std::optional<double> list_text_number(const CellValue& v) {
  auto n = required_number_arg(Args(&v, 1), 0);
  if (!n) return std::nullopt;
  return *n;
}

std::expected<Pairs, CellErrorKind> collect_value_date_pairs(std::span<const CellValue> values,
                                                             std::span<const CellValue> dates) {
  Pairs out;
  const CellValue empty;
  const std::size_t n = std::max(values.size(), dates.size());
  for (std::size_t i = 0; i < n; ++i) {
    const CellValue& v = i < values.size() ? values[i] : empty;
    const CellValue& d = i < dates.size() ? dates[i] : empty;
    if (v.is_error()) return std::unexpected(v.error_kind());
    double date = 0;
    if (d.is_number()) {
      date = d.as_number();
    } else if (d.is_text()) {
      auto t = list_text_number(d);
      if (!t) continue;
      date = *t;
    } else if (d.is_error()) {
      return std::unexpected(d.error_kind());
    } else {
      continue;
    }
    double value = 0;
    if (v.is_number()) {
      value = v.as_number();
    } else if (v.is_text()) {
      auto t = list_text_number(v);
      if (!t) continue;
      value = *t;
    } else if (!v.is_null()) {
      continue;
    }
    out.values.push_back(value);
    out.dates.push_back(date);
  }
  return out;
}

bool has_both_signs(const std::vector<double>& v) {
  return std::any_of(v.begin(), v.end(), [](double x) { return x > 0; }) &&
         std::any_of(v.begin(), v.end(), [](double x) { return x < 0; });
}

double largest_magnitude(const std::vector<double>& v) {
  double m = 1;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The rate of IRR and XIRR, with tolerances scaled by the largest flow.
CellValue solve_rate(RootSearchSettings& s, const std::vector<double>& flows, std::string_view name) {
  s.ftol = largest_magnitude(flows) * 1e-10;
  s.xtol = 1e-14;
  const SolveResult r = root_search(s);
  if (!r.converged)
    return fail(CellErrorKind::Num,
                "{}: failed to converge — check that cash flows have both positive and negative values", name);
  return number_result(r.solution[0]);
}

// The guess of IRR and XIRR: 0.1 only when the argument is absent.
std::expected<double, CellErrorKind> read_guess(Args args, std::size_t index) {
  if (index >= args.size()) return 0.1;
  return required_number_arg(args, index);
}

// Compensated summation, so that large flows of opposite sign do not swallow
// the small ones.
using values::KahanSum;

constexpr double kIrrStarts[] = {0, 0.5, -0.5, -0.9, 1};
constexpr double kXirrStarts[] = {0, 0.01, 0.05, 0.1, 0.15, 0.2, 0.25, 0.5, -0.1, -0.3,
                                  -0.5, -0.7, -0.9, -0.95, -0.99, 1, 2, 5, 10};

}  // namespace

CellValue fn_npv(Args args) {
  auto rate = required_number_arg(args, 0);
  if (!rate) return CellValue::error(rate.error());
  auto flows = collect_numbers(flatten_values(args.subspan(1)));
  if (!flows) return CellValue::error(flows.error());
  double sum = 0, factor = 1;
  for (double v : *flows) {
    factor *= 1 + *rate;
    sum += v / factor;
  }
  if (!std::isfinite(sum)) return fail(CellErrorKind::Num, "NPV: result is not finite");
  return number_result(sum);
}

CellValue fn_xnpv(Args args) {
  auto rate = required_number_arg(args, 0);
  if (!rate) return CellValue::error(rate.error());
  if (*rate <= 0) return fail(CellErrorKind::Num, "XNPV: rate must be > 0, got {}", plain_number_text(*rate));
  auto pairs = collect_value_date_pairs(flatten_value_refs(args[1]), flatten_value_refs(args[2]));
  if (!pairs) return CellValue::error(pairs.error());
  if (pairs->values.empty()) return fail(CellErrorKind::Num, "XNPV: no valid value/date pairs");
  const double base = pairs->dates[0];
  if (base < 0) return fail(CellErrorKind::Num, "XNPV: base date must be >= 0");
  for (double d : pairs->dates) {
    if (d < 0 || d < base)
      return fail(CellErrorKind::Num, "XNPV: all dates must be >= base date ({}), got {}", plain_number_text(base),
                  plain_number_text(d));
  }
  double sum = 0;
  for (std::size_t i = 0; i < pairs->values.size(); ++i) {
    const double f = std::pow(1 + *rate, (pairs->dates[i] - base) / 365);
    if (f == 0 || !std::isfinite(f)) return fail(CellErrorKind::Num, "XNPV: discount factor overflow");
    sum += pairs->values[i] / f;
  }
  if (!std::isfinite(sum)) return fail(CellErrorKind::Num, "XNPV: result is not finite");
  return number_result(sum);
}

CellValue fn_irr(Args args) {
  auto flows = collect_numbers(flatten_value_refs(args[0]));
  if (!flows) return CellValue::error(flows.error());
  const std::vector<double>& v = *flows;
  if (v.size() < 2) return fail(CellErrorKind::Num, "IRR: need at least 2 cash flows");
  if (!has_both_signs(v)) return fail(CellErrorKind::Num, "IRR: cash flows must have both positive and negative values");
  auto guess = read_guess(args, 1);
  if (!guess) return CellValue::error(guess.error());
  RootSearchSettings s;
  s.f = [&v](double r) {
    if (!(r > -1)) return std::nan("");
    double sum = 0, factor = 1;
    for (double x : v) {
      sum += x / factor;
      factor *= 1 + r;
    }
    return sum;
  };
  s.df = [&v](double r) {
    if (!(r > -1)) return std::nan("");
    double sum = 0, factor = 1;
    for (std::size_t k = 1; k < v.size(); ++k) {
      factor *= 1 + r;
      sum -= static_cast<double>(k) * v[k] / ((1 + r) * factor);
    }
    return sum;
  };
  s.guess = *guess;
  s.lower = -0.99;
  s.upper = 1e6;
  s.starts = kIrrStarts;
  return solve_rate(s, v, "IRR");
}

CellValue fn_xirr(Args args) {
  auto pairs = collect_value_date_pairs(flatten_value_refs(args[0]), flatten_value_refs(args[1]));
  if (!pairs) return CellValue::error(pairs.error());
  const std::vector<double>& v = pairs->values;
  if (v.size() < 2) return fail(CellErrorKind::Num, "XIRR: need at least 2 value/date pairs");
  if (!has_both_signs(v))
    return fail(CellErrorKind::Num, "XIRR: cash flows must have both positive and negative values");
  auto guess = read_guess(args, 2);
  if (!guess) return CellValue::error(guess.error());
  std::vector<double> t;
  t.reserve(v.size());
  for (double d : pairs->dates) t.push_back((d - pairs->dates[0]) / 365);
  RootSearchSettings s;
  s.f = [&v, &t](double r) {
    if (1 + r <= 0) return std::nan("");
    KahanSum sum;
    for (std::size_t j = 0; j < v.size(); ++j) {
      const double f = std::pow(1 + r, t[j]);
      if (f == 0 || !std::isfinite(f)) return std::nan("");
      sum.add(v[j] / f);
    }
    return sum.s;
  };
  s.df = [&v, &t](double r) {
    KahanSum sum;
    for (std::size_t j = 0; j < v.size(); ++j) {
      const double f = std::pow(1 + r, t[j]);
      if (f == 0 || !std::isfinite(f)) continue;
      sum.add(-v[j] * t[j] / ((1 + r) * f));
    }
    return sum.s;
  };
  s.guess = *guess;
  s.lower = -0.9999999999;
  s.starts = kXirrStarts;
  return solve_rate(s, v, "XIRR");
}

CellValue fn_mirr(Args args) {
  auto flows = collect_numbers(flatten_value_refs(args[0]));
  if (!flows) return CellValue::error(flows.error());
  auto finance = required_number_arg(args, 1);
  if (!finance) return CellValue::error(finance.error());
  auto reinvest = required_number_arg(args, 2);
  if (!reinvest) return CellValue::error(reinvest.error());
  const std::vector<double>& v = *flows;
  if (v.size() < 2) return fail(CellErrorKind::Num, "MIRR: need at least 2 cash flows");
  if (!has_both_signs(v))
    return fail(CellErrorKind::Num, "MIRR: cash flows must have both positive and negative values");
  const std::size_t n = v.size();
  double pv_neg = 0, fv_pos = 0, factor = 1;
  for (std::size_t k = 0; k < n; ++k) {
    if (v[k] < 0) pv_neg += v[k] / factor;
    factor *= 1 + *finance;
  }
  factor = 1;
  for (std::size_t k = n; k-- > 0;) {
    if (v[k] >= 0) fv_pos += v[k] * factor;
    factor *= 1 + *reinvest;
  }
  if (pv_neg >= 0) return fail(CellErrorKind::Num, "MIRR: present value of negative cash flows is non-negative");
  const double ratio = fv_pos / -pv_neg;
  if (ratio <= 0) return fail(CellErrorKind::Num, "MIRR: fv/pv ratio is non-positive");
  return number_result(std::pow(ratio, 1 / static_cast<double>(n - 1)) - 1);
}

}  // namespace functions::internal
