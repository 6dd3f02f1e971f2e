#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/fault.h"
#include "pivot/aggregate.h"

namespace pivot {
namespace {

using F = AggregateFunction;
using K = AggregateKind;
using values::CellErrorKind;

constexpr double kInf = std::numeric_limits<double>::infinity();
const std::vector<F> kAllFunctions = {F::Sum,     F::Count,  F::CountA, F::CountUnique, F::Average, F::Min,
                                      F::Max,     F::Product, F::StdDev, F::StdDevP,     F::Var,     F::VarP};

CellValue num(double x) { return CellValue::number(x); }

// "null", "#NUM!", or the number with its sign bit visible.
std::string show(const CellValue& v) {
  if (v.is_null()) return "null";
  if (v.is_error()) return v.display_text();
  if (std::signbit(v.as_number()) && v.as_number() == 0) return "-0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v.as_number());
  return buf;
}

TEST(AggregateValueList, EmptyListIsNullForEveryFunction) {
  for (F f : kAllFunctions) EXPECT_EQ(show(aggregate_value_list(f, {})), "null") << static_cast<int>(f);
}

TEST(AggregateValueList, Table) {
  const std::vector<CellValue> mixed = {num(1), CellValue::text("2"), CellValue::boolean(true)};
  const std::vector<CellValue> only_inf = {num(kInf)};
  const std::vector<CellValue> one = {num(4)};
  const std::vector<CellValue> four = {num(2), num(4), num(4), num(4), num(5), num(5), num(7), num(9)};
  const std::vector<CellValue> blanks = {CellValue::null(), CellValue::text("  "), CellValue::text("x"),
                                         CellValue::error(CellErrorKind::Na), num(std::nan(""))};
  const std::vector<CellValue> huge = {num(1e308), num(1e308)};
  const std::vector<CellValue> zeros = {num(-0.0), num(-0.0)};
  struct Case {
    F f;
    const std::vector<CellValue>& values;
    const char* want;
  };
  const std::vector<Case> cases = {
      {F::Sum, mixed, "1"},          {F::Count, mixed, "1"},         {F::CountA, mixed, "3"},
      {F::Sum, only_inf, "null"},    {F::Max, only_inf, "null"},     {F::CountA, only_inf, "1"},
      {F::StdDev, one, "null"},      {F::Var, one, "null"},          {F::StdDevP, one, "0"},
      {F::VarP, one, "0"},           {F::Average, one, "4"},         {F::StdDevP, four, "2"},
      {F::VarP, four, "4"},          {F::Average, four, "5"},        {F::Min, four, "2"},
      {F::Max, four, "9"},           {F::CountA, blanks, "3"},       {F::Count, blanks, "null"},
      {F::Sum, huge, "#NUM!"},       {F::Product, huge, "#NUM!"},    {F::Sum, zeros, "0"},
      {F::Min, zeros, "0"},          {F::Product, four, "201600"},   {F::CountUnique, four, "8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(aggregate_value_list(c.f, c.values)), c.want) << "function " << static_cast<int>(c.f);
  EXPECT_NEAR(aggregate_value_list(F::Var, four).as_number(), 32.0 / 7, 1e-12);
}

TEST(AggregateValueList, SumIsCompensated) {
  std::vector<CellValue> values = {num(1)};
  for (int i = 0; i < 10; ++i) values.push_back(num(1e-16));
  EXPECT_EQ(aggregate_value_list(F::Sum, values).as_number(), 1.000000000000001);
}

TEST(ComposeAlgebraic, Partials) {
  const CellValue null = CellValue::null();
  struct Case {
    K kind;
    std::vector<CellValue> partials;
    const char* want;
  };
  const std::vector<Case> cases = {
      {K::Sum, {num(3), null, num(4)}, "7"},
      {K::Sum, {null, null}, "0"},
      {K::Count, {null, null}, "0"},
      {K::CountA, {num(2), num(5)}, "7"},
      {K::Max, {num(-5), null}, "-5"},
      {K::Max, {}, "0"},
      {K::Min, {num(-0.0)}, "0"},
      {K::Min, {num(3), CellValue::error(CellErrorKind::Num), num(-2)}, "-2"},
      {K::Product, {num(1e200), num(1e200)}, "#NUM!"},
      {K::Product, {num(-2), num(3)}, "-6"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(compose_algebraic(c.kind, c.partials)), c.want) << "kind " << static_cast<int>(c.kind);
  for (K k : {K::Average, K::StdDev, K::StdDevP, K::Var, K::VarP}) {
    EXPECT_FALSE(is_algebraic(k));
    EXPECT_THROW(compose_algebraic(k, {}), base::Fault);
  }
}

TEST(ComputeAggregate, KindsMapToTheirFunctions) {
  const std::vector<CellValue> texts = {CellValue::text("a"), CellValue::text("a"), CellValue::text("b")};
  // "countunique" counts numbers like "count": texts give no value.
  EXPECT_EQ(aggregate_kind_of(F::CountUnique), K::Count);
  EXPECT_EQ(show(compute_aggregate(aggregate_kind_of(F::CountUnique), texts)), "null");
  const std::vector<CellValue> values = {num(1), num(7), num(3)};
  EXPECT_EQ(show(compute_aggregate(K::Max, values)), "7");
  EXPECT_EQ(show(compute_aggregate(K::Min, values)), "1");
  for (F f : kAllFunctions)
    if (f != F::CountUnique) EXPECT_EQ(aggregate_function_of(aggregate_kind_of(f)), f);
}

}  // namespace
}  // namespace pivot
