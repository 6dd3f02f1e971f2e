// Reference rows of the distribution tests: numeric arguments and a value
// computed independently (see stats_reference.py), compared relatively.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support.h"

namespace test_support {

// Agreement with a reference value within the relative tolerance of the
// distribution tests.
inline ::testing::AssertionResult within_reference(const CellValue& v, double want, double rel = 1e-9) {
  if (v.is_number() && std::fabs(v.as_number() - want) <= rel * std::fabs(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(v) << ", expected " << want;
}

struct RefRow {
  const char* name;
  std::vector<double> args;
  double want;
};

inline void expect_reference(const std::vector<RefRow>& rows) {
  for (const RefRow& row : rows) {
    std::vector<CellValue> args;
    for (double a : row.args) args.push_back(num(a));
    EXPECT_TRUE(within_reference(call(row.name, args), row.want)) << row.name << " " << show(args[0]);
  }
}

}  // namespace test_support
