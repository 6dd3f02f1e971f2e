// Percentiles, quartiles and percent ranks: linear interpolation between
// neighbours of the ascending sample, inclusive and exclusive forms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/saturating_cast.h"
#include "functions/collect.h"
#include "functions/order_kernels.h"
#include "functions/internal/common.h"
#include "functions/internal/stats_central_families.h"

namespace functions::internal {

namespace stats_order {

std::expected<std::vector<double>, CellErrorKind> sorted_numbers(const CellValue& data) {
  auto r = collect_numbers(argument_values(data));
  if (r) std::sort(r->begin(), r->end());
  return r;
}

}  // namespace stats_order

namespace {

using stats_order::sorted_numbers;
using Sorted = std::vector<double>;

std::expected<Sorted, CellValue> data_of(const CellValue& arg, std::string_view name) {
  auto v = sorted_numbers(arg);
  if (!v) return std::unexpected(CellValue::error(v.error()));
  if (v->empty()) return std::unexpected(fail(CellErrorKind::Num, "{}: data array contains no numeric values", name));
  return std::move(*v);
}

CellValue inclusive_at(const CellValue& data, std::string_view name, double fraction) {
  auto v = data_of(data, name);
  if (!v) return v.error();
  return number_result(percentile_inclusive(*v, fraction));
}

CellValue percent_rank(Args args, std::string_view name, bool exclusive) {
  auto x = to_number(args[1]);
  if (!x) return x.error();
  std::uint64_t digits = 3;
  if (args.size() > 2) {
    auto significance = to_number(args[2]);
    if (!significance) return significance.error();
    if (!(*significance >= 1))
      return fail(CellErrorKind::Num, "{}: significance must be >= 1, got {}", name, plain_number_text(*significance));
    digits = base::saturating_cast<std::uint64_t>(*significance);
  }
  auto data = data_of(args[0], name);
  if (!data) return data.error();
  const Sorted& v = *data;
  const std::size_t n = v.size();
  // NaN fails both comparisons and so falls outside too.
  if (!(*x >= v.front() && *x <= v.back()))
    return fail(CellErrorKind::Na, "{}: value {} is outside the data range [{}, {}]", name, plain_number_text(*x),
                plain_number_text(v.front()), plain_number_text(v.back()));
  const auto i = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), *x) - v.begin());
  // i = 0 means x is the smallest value; == catches infinite values, whose
  // difference is NaN.
  const bool equal = i == 0 || v[i] == *x || std::fabs(v[i] - *x) < 1e-15;
  double r;
  if (exclusive) {
    const double between = equal ? 0 : (*x - v[i - 1]) / (v[i] - v[i - 1]);
    r = equal ? static_cast<double>(i + 1) / static_cast<double>(n + 1)
              : (static_cast<double>(i) + between) / static_cast<double>(n + 1);
  } else if (n == 1) {
    // A one-value sample holds x at its top: rank 1 rather than 0 / 0.
    r = 1;
  } else {
    r = equal ? static_cast<double>(i) / static_cast<double>(n - 1)
              : ((static_cast<double>(i) - 1) + (*x - v[i - 1]) / (v[i] - v[i - 1])) / static_cast<double>(n - 1);
  }
  const double scale = power_of_ten(digits);
  return number_result(std::floor(r * scale) / scale);
}

}  // namespace

CellValue fn_percentile_inc(Args args) {
  auto k = to_number(args[1]);
  if (!k) return k.error();
  if (!(*k >= 0 && *k <= 1))
    return fail(CellErrorKind::Num, "PERCENTILE.INC: k must be between 0 and 1, got {}", plain_number_text(*k));
  return inclusive_at(args[0], "PERCENTILE.INC", *k);
}

CellValue fn_quartile_inc(Args args) {
  auto quart = to_number(args[1]);
  if (!quart) return quart.error();
  if (!(*quart >= 0 && *quart <= 4))
    return fail(CellErrorKind::Num, "QUARTILE.INC: quart must be between 0 and 4, got {}", plain_number_text(*quart));
  return inclusive_at(args[0], "QUARTILE.INC", std::trunc(*quart) / 4);
}

CellValue fn_percentile_exc(Args args) {
  auto k = to_number(args[1]);
  if (!k) return k.error();
  if (!(*k > 0 && *k < 1))
    return fail(CellErrorKind::Num, "PERCENTILE.EXC: k must be strictly between 0 and 1, got {}", plain_number_text(*k));
  auto v = data_of(args[0], "PERCENTILE.EXC");
  if (!v) return v.error();
  auto r = percentile_exclusive(*v, *k);
  if (!r)
    return fail(CellErrorKind::Num, "PERCENTILE.EXC: k={} is out of interpolation range for {} data points",
                plain_number_text(*k), v->size());
  return number_result(*r);
}

CellValue fn_quartile_exc(Args args) {
  auto quart = to_number(args[1]);
  if (!quart) return quart.error();
  if (!(*quart >= 1 && *quart <= 3))
    return fail(CellErrorKind::Num, "QUARTILE.EXC: quart must be between 1 and 3, got {}", plain_number_text(*quart));
  const int q = static_cast<int>(std::trunc(*quart));
  auto v = data_of(args[0], "QUARTILE.EXC");
  if (!v) return v.error();
  auto r = percentile_exclusive(*v, q / 4.0);
  if (!r)
    return fail(CellErrorKind::Num, "QUARTILE.EXC: quartile {} is out of interpolation range for {} data points", q,
                v->size());
  return number_result(*r);
}

CellValue fn_percentrank_inc(Args args) { return percent_rank(args, "PERCENTRANK.INC", false); }
CellValue fn_percentrank_exc(Args args) { return percent_rank(args, "PERCENTRANK.EXC", true); }

}  // namespace functions::internal
