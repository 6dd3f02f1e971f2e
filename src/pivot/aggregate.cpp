#include "pivot/aggregate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fault.h"
#include "pivot/item_keys.h"
#include "values/compensated_sum.h"

namespace pivot {
namespace {

bool usable(const CellValue& v) { return v.is_number() && std::isfinite(v.as_number()); }

CellValue count_result(std::size_t n) { return n == 0 ? CellValue::null() : CellValue::number(static_cast<double>(n)); }

// Welford's running mean and sum of squared deviations.
struct Moments {
  std::size_t n = 0;
  double mean = 0, m2 = 0;
  void add(double x) {
    ++n;
    const double old_mean = mean;
    mean += (x - mean) / static_cast<double>(n);
    m2 += (x - old_mean) * (x - mean);
  }
};

}  // namespace

CellValue normalized_number(double x) {
  if (!std::isfinite(x)) return CellValue::error(values::CellErrorKind::Num);
  return CellValue::number(x == 0 ? 0.0 : x);
}

CellValue aggregate_value_list(AggregateFunction function, std::span<const CellValue> values) {
  using F = AggregateFunction;
  switch (function) {
    case F::Count:
    case F::CountUnique:
      return count_result(static_cast<std::size_t>(std::count_if(values.begin(), values.end(), usable)));
    case F::CountA:
      return count_result(static_cast<std::size_t>(
          std::count_if(values.begin(), values.end(), [](const CellValue& v) { return !is_blank_item(v); })));
    default:
      break;
  }
  std::size_t n = 0;
  values::KahanSum sum;
  Moments moments;
  double low = std::numeric_limits<double>::infinity(), high = -low, product = 1;
  for (const CellValue& v : values) {
    if (!usable(v)) continue;
    const double x = v.as_number();
    ++n;
    switch (function) {
      case F::Sum: sum.add(x); break;
      case F::Min: low = std::min(low, x); break;
      case F::Max: high = std::max(high, x); break;
      case F::Product: product *= x; break;
      default: moments.add(x); break;  // the running mean and the dispersions
    }
  }
  const bool sample = function == F::StdDev || function == F::Var;
  if (n == 0 || (sample && n < 2)) return CellValue::null();
  const double divisor = static_cast<double>(sample ? n - 1 : n);
  switch (function) {
    case F::Sum: return normalized_number(sum.s);
    case F::Min: return normalized_number(low);
    case F::Max: return normalized_number(high);
    case F::Product: return normalized_number(product);
    case F::Average: return normalized_number(moments.mean);
    case F::StdDev:
    case F::StdDevP: return normalized_number(std::sqrt(moments.m2 / divisor));
    default: return normalized_number(moments.m2 / divisor);
  }
}

AggregateKind aggregate_kind_of(AggregateFunction function) {
  using F = AggregateFunction;
  using K = AggregateKind;
  switch (function) {
    case F::Sum: return K::Sum;
    case F::Count:
    case F::CountUnique: return K::Count;
    case F::CountA: return K::CountA;
    case F::Average: return K::Average;
    case F::Min: return K::Min;
    case F::Max: return K::Max;
    case F::Product: return K::Product;
    case F::StdDev: return K::StdDev;
    case F::StdDevP: return K::StdDevP;
    case F::Var: return K::Var;
    case F::VarP: return K::VarP;
  }
  return K::Sum;
}

AggregateFunction aggregate_function_of(AggregateKind kind) {
  using F = AggregateFunction;
  using K = AggregateKind;
  switch (kind) {
    case K::Sum: return F::Sum;
    case K::Count: return F::Count;
    case K::CountA: return F::CountA;
    case K::Average: return F::Average;
    case K::Max: return F::Max;
    case K::Min: return F::Min;
    case K::Product: return F::Product;
    case K::StdDev: return F::StdDev;
    case K::StdDevP: return F::StdDevP;
    case K::Var: return F::Var;
    case K::VarP: return F::VarP;
  }
  return F::Sum;
}

CellValue compute_aggregate(AggregateKind kind, std::span<const CellValue> values) {
  return aggregate_value_list(aggregate_function_of(kind), values);
}

bool is_algebraic(AggregateKind kind) {
  switch (kind) {
    case AggregateKind::Sum:
    case AggregateKind::Count:
    case AggregateKind::CountA:
    case AggregateKind::Max:
    case AggregateKind::Min:
    case AggregateKind::Product: return true;
    default: return false;
  }
}

CellValue compose_algebraic(AggregateKind kind, std::span<const CellValue> partials) {
  if (!is_algebraic(kind)) base::fault("compose_algebraic called with non-algebraic function");
  bool any = false;
  double acc = 0;
  for (const CellValue& p : partials) {
    if (!p.is_number()) continue;
    const double x = p.as_number();
    if (!any) {
      acc = x;
      any = true;
      continue;
    }
    switch (kind) {
      case AggregateKind::Max: acc = std::max(acc, x); break;
      case AggregateKind::Min: acc = std::min(acc, x); break;
      case AggregateKind::Product: acc *= x; break;
      default: acc += x; break;  // the sums and the counts
    }
  }
  return normalized_number(acc);
}

}  // namespace pivot
