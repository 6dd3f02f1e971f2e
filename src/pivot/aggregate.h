// Aggregation of a list of item values, and the composition of partial
// results of the algebraic kinds. Results are normalised alike: -0 is 0, an
// infinite or undefined result is #NUM!, no result is Null.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "model/name_tables.h"
#include "values/cell_value.h"
#include "values/compensated_sum.h"

namespace pivot {

using model::AggregateFunction;
using values::CellValue;

// One pass over the values. Only finite Numbers are usable; "counta" counts
// every value that is not blank. CountUnique counts like Count.
CellValue aggregate_value_list(AggregateFunction function, std::span<const CellValue> values);

enum class AggregateKind : std::uint8_t { Sum, Count, CountA, Average, Max, Min, Product, StdDev, StdDevP, Var, VarP };

// A value field's function as the query computes it ("countunique" counts
// numbers, like "count").
AggregateKind aggregate_kind_of(AggregateFunction function);
AggregateFunction aggregate_function_of(AggregateKind kind);

CellValue compute_aggregate(AggregateKind kind, std::span<const CellValue> values);

// What an aggregate sees of an item value: a usable Number, another
// non-blank value (counted by CountA only), or a blank.
enum class InputClass : std::uint8_t { Usable, Other, Blank };
InputClass input_class(const CellValue& v);

// The running state of one aggregate over values fed one at a time; the
// result is the one the list of the same values in the same order gives.
// The kind is passed in rather than stored: the query keeps one state per
// cell.
struct AggregateState {
  std::uint64_t n = 0;
  double a = 0, b = 0;  // the kind's running values (sum and compensation, mean and m2, ...)

  static AggregateState start(AggregateKind kind);
  void add(AggregateKind kind, InputClass c, double x) {
    if (c == InputClass::Usable) {
      add_usable(kind, x);
    } else if (c == InputClass::Other && kind == AggregateKind::CountA) {
      ++n;
    }
  }
  // Inline: the query calls it for every row, cell and aggregate.
  void add_usable(AggregateKind kind, double x) {
    using K = AggregateKind;
    ++n;
    switch (kind) {
      case K::Count:
      case K::CountA: break;
      case K::Sum: values::kahan_add(a, b, x); break;
      case K::Min: a = std::min(a, x); break;
      case K::Max: a = std::max(a, x); break;
      case K::Product: a *= x; break;
      default: {  // Welford's running mean (a) and sum of squared deviations (b)
        const double old_mean = a;
        a += (x - a) / static_cast<double>(n);
        b += (x - old_mean) * (x - a);
        break;
      }
    }
  }
  CellValue result(AggregateKind kind) const;
};

// Sum, Count, CountA, Max, Min and Product.
bool is_algebraic(AggregateKind kind);
// The result over the union of the parts from the parts' results; skips
// every partial that is not a Number and gives 0 when none is. A
// non-algebraic kind is a fault.
CellValue compose_algebraic(AggregateKind kind, std::span<const CellValue> partials);

// A computed number as a cell value: -0 as 0, infinite or NaN as #NUM!.
CellValue normalized_number(double x);

}  // namespace pivot
