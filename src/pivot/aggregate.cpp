#include "pivot/aggregate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fault.h"
#include "pivot/item_keys.h"

namespace pivot {
namespace {

bool usable(const CellValue& v) { return v.is_number() && std::isfinite(v.as_number()); }

CellValue count_result(std::size_t n) { return n == 0 ? CellValue::null() : CellValue::number(static_cast<double>(n)); }

}  // namespace

CellValue normalized_number(double x) {
  if (!std::isfinite(x)) return CellValue::error(values::CellErrorKind::Num);
  return CellValue::number(x == 0 ? 0.0 : x);
}

InputClass input_class(const CellValue& v) {
  if (usable(v)) return InputClass::Usable;
  return is_blank_item(v) ? InputClass::Blank : InputClass::Other;
}

AggregateState AggregateState::start(AggregateKind kind) {
  AggregateState s;
  switch (kind) {
    case AggregateKind::Min: s.a = std::numeric_limits<double>::infinity(); break;
    case AggregateKind::Max: s.a = -std::numeric_limits<double>::infinity(); break;
    case AggregateKind::Product: s.a = 1; break;
    default: break;
  }
  return s;
}

CellValue AggregateState::result(AggregateKind kind) const {
  using K = AggregateKind;
  if (kind == K::Count || kind == K::CountA) return count_result(n);
  const bool sample = kind == K::StdDev || kind == K::Var;
  if (n == 0 || (sample && n < 2)) return CellValue::null();
  const double divisor = static_cast<double>(sample ? n - 1 : n);
  switch (kind) {
    case K::Sum:
    case K::Min:
    case K::Max:
    case K::Product:
    case K::Average: return normalized_number(a);
    case K::StdDev:
    case K::StdDevP: return normalized_number(std::sqrt(b / divisor));
    default: return normalized_number(b / divisor);
  }
}

CellValue aggregate_value_list(AggregateFunction function, std::span<const CellValue> values) {
  const AggregateKind kind = aggregate_kind_of(function);
  AggregateState state = AggregateState::start(kind);
  for (const CellValue& v : values) {
    if (kind == AggregateKind::CountA) {
      state.add(kind, input_class(v), 0);
    } else if (usable(v)) {
      state.add_usable(kind, v.as_number());
    }
  }
  return state.result(kind);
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
