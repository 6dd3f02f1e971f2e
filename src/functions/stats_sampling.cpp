// Student's t, F and chi-squared distributions. Degrees of freedom keep
// their fractional part; right tails are computed as tails, not as 1 − CDF,
// so that small probabilities keep their digits.
#include <cmath>
#include <cstdint>

#include "functions/internal/stats_families.h"
#include "functions/internal/stats_frame.h"
#include "functions/internal/stats_kernels.h"

namespace functions::internal {
namespace {

using K = CellErrorKind;
namespace st = stats;

bool f_params_ok(double d1, double d2) { return std::isfinite(d1) && std::isfinite(d2); }

// F functions of one x: F.DIST's density or CDF, F.DIST.RT's tail.
enum class FForm { Density, Cdf, Upper };

CellValue f_dist_body(std::string_view name, double x, double d1, double d2, FForm form) {
  if (x < 0 || d1 < 1 || d2 < 1)
    return fail(K::Num, "{}: requires x >= 0, deg_freedom1 >= 1, deg_freedom2 >= 1, got x={}, df1={}, df2={}", name,
                mn(x), mn(d1), mn(d2));
  if (!f_params_ok(d1, d2)) return invalid_parameters(name);
  switch (form) {
    case FForm::Density: return number_result(st::f_pdf(x, d1, d2));
    case FForm::Cdf: return number_result(st::f_cdf(x, d1, d2));
    case FForm::Upper: return number_result(st::f_upper(x, d1, d2));
  }
  return CellValue::error(K::Num);
}

CellValue f_inv_body(std::string_view name, Args args, bool upper) {
  ArgReader r(args);
  double p, d1, d2;
  if (!r.number(p) || !r.number(d1) || !r.number(d2)) return r.failure();
  if (!(p >= 0 && p <= 1) || d1 < 1 || d2 < 1)
    return fail(K::Num,
                "{}: requires 0 <= probability <= 1, deg_freedom1 >= 1, deg_freedom2 >= 1, got p={}, df1={}, df2={}",
                name, mn(p), mn(d1), mn(d2));
  if (!f_params_ok(d1, d2)) return invalid_parameters(name);
  return number_result(upper ? st::f_upper_quantile(p, d1, d2) : st::f_quantile(p, d1, d2));
}

CellValue chisq_dist_check(std::string_view name, double x, double df) {
  if (x < 0 || df < 1)
    return fail(K::Num, "{}: requires x >= 0 and degrees_freedom >= 1, got x={}, df={}", name, mn(x), mn(df));
  if (!(df / 2 > 0)) return invalid_parameters(name);
  return CellValue::null();
}

CellValue chisq_inv_body(std::string_view name, Args args, bool upper) {
  ArgReader r(args);
  double p, df;
  if (!r.number(p) || !r.number(df)) return r.failure();
  if (!(p >= 0 && p <= 1) || df < 1)
    return fail(K::Num, "{}: requires 0 <= probability <= 1 and degrees_freedom >= 1, got p={}, df={}", name, mn(p),
                mn(df));
  if (!(df / 2 > 0)) return invalid_parameters(name);
  return number_result(upper ? st::chisq_upper_quantile(p, df) : st::chisq_quantile(p, df));
}

}  // namespace

// Student's t.

CellValue fn_t_dist(Args args) {
  ArgReader r(args);
  double x, df;
  bool cumulative;
  if (!r.number(x) || !r.number(df) || !r.flag(cumulative)) return r.failure();
  if (df < 1) return fail(K::Num, "T.DIST: degrees_freedom must be >= 1, got {}", mn(df));
  if (std::isnan(df)) return invalid_parameters("T.DIST");
  return number_result(cumulative ? st::t_cdf(x, df) : st::t_pdf(x, df));
}

CellValue fn_t_dist_2t(Args args) {
  ArgReader r(args);
  double x, df;
  if (!r.number(x) || !r.number(df)) return r.failure();
  if (x < 0 || df < 1)
    return fail(K::Num, "T.DIST.2T: requires x >= 0 and degrees_freedom >= 1, got x={}, df={}", mn(x), mn(df));
  if (std::isnan(df)) return invalid_parameters("T.DIST.2T");
  return number_result(2 * st::t_upper(std::fabs(x), df));
}

CellValue fn_t_dist_rt(Args args) {
  ArgReader r(args);
  double x, df;
  if (!r.number(x) || !r.number(df)) return r.failure();
  if (df < 1) return fail(K::Num, "T.DIST.RT: degrees_freedom must be >= 1, got {}", mn(df));
  if (std::isnan(df)) return invalid_parameters("T.DIST.RT");
  return number_result(st::t_upper(x, df));
}

CellValue fn_tdist(Args args) {
  ArgReader r(args);
  double x, df, tails_value;
  if (!r.number(x) || !r.number(df) || !r.number(tails_value)) return r.failure();
  const auto tails = base::saturating_cast<std::int32_t>(tails_value);
  if (x < 0 || df < 1 || (tails != 1 && tails != 2))
    return fail(K::Num,
                "TDIST: requires x >= 0, degrees_freedom >= 1, and tails in {{1,2}}, got x={}, df={}, tails={}",
                mn(x), mn(df), tails);
  if (std::isnan(df)) return invalid_parameters("TDIST");
  const double tail = st::t_upper(x, df);
  return number_result(tails == 2 ? 2 * tail : tail);
}

CellValue fn_t_inv(Args args) {
  ArgReader r(args);
  double p, df;
  if (!r.number(p) || !r.number(df)) return r.failure();
  if (p <= 0 || p >= 1 || df < 1)
    return fail(K::Num, "T.INV: requires 0 < probability < 1 and degrees_freedom >= 1, got p={}, df={}", mn(p),
                mn(df));
  if (std::isnan(df)) return invalid_parameters("T.INV");
  return number_result(st::t_quantile(p, df));
}

CellValue fn_t_inv_2t(Args args) {
  ArgReader r(args);
  double p, df;
  if (!r.number(p) || !r.number(df)) return r.failure();
  if (p <= 0 || p > 1 || df < 1)
    return fail(K::Num, "T.INV.2T: requires 0 < probability <= 1 and degrees_freedom >= 1, got p={}, df={}", mn(p),
                mn(df));
  if (std::isnan(df)) return invalid_parameters("T.INV.2T");
  return number_result(st::t_quantile(1 - p / 2, df));
}

// F.

CellValue fn_f_dist(Args args) {
  ArgReader r(args);
  double x, d1, d2;
  bool cumulative;
  if (!r.number(x) || !r.number(d1) || !r.number(d2) || !r.flag(cumulative)) return r.failure();
  return f_dist_body("F.DIST", x, d1, d2, cumulative ? FForm::Cdf : FForm::Density);
}

CellValue fn_f_dist_rt(Args args) {
  ArgReader r(args);
  double x, d1, d2;
  if (!r.number(x) || !r.number(d1) || !r.number(d2)) return r.failure();
  return f_dist_body("F.DIST.RT", x, d1, d2, FForm::Upper);
}

CellValue fn_f_inv(Args args) { return f_inv_body("F.INV", args, false); }
CellValue fn_f_inv_rt(Args args) { return f_inv_body("F.INV.RT", args, true); }

// Chi-squared.

CellValue fn_chisq_dist(Args args) {
  ArgReader r(args);
  double x, df;
  bool cumulative;
  if (!r.number(x) || !r.number(df) || !r.flag(cumulative)) return r.failure();
  if (CellValue e = chisq_dist_check("CHISQ.DIST", x, df); e.is_error()) return e;
  return number_result(cumulative ? st::chisq_cdf(x, df) : st::chisq_pdf(x, df));
}

CellValue fn_chisq_dist_rt(Args args) {
  ArgReader r(args);
  double x, df;
  if (!r.number(x) || !r.number(df)) return r.failure();
  if (CellValue e = chisq_dist_check("CHISQ.DIST.RT", x, df); e.is_error()) return e;
  return number_result(st::chisq_upper(x, df));
}

CellValue fn_chisq_inv(Args args) { return chisq_inv_body("CHISQ.INV", args, false); }
CellValue fn_chisq_inv_rt(Args args) { return chisq_inv_body("CHISQ.INV.RT", args, true); }

}  // namespace functions::internal
