// Tables of formulas and the values they should show, checked against a
// fixture workbook.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "common/workbook_fixture.h"

namespace eval_test {

// One formula and the value it should show (in the form of `show`).
struct Case {
  const char* formula;
  const char* expected;
};

// Evaluates every case as the formula of the cell at `at` (none: no cell).
inline void expect_table(Workbook& wb, std::initializer_list<Case> cases, std::string_view at = {}) {
  for (const Case& c : cases) EXPECT_EQ(show(wb.value_of(c.formula, at)), c.expected) << c.formula;
}

}  // namespace eval_test
