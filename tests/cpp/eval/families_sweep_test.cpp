// Every registered function called from formulas with sheet references of
// every kind (a mixed range, a whole column, empty, text and error cells),
// array literals and arguments written but left empty: nothing may crash or
// end the evaluation with a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/workbook_fixture.h"
#include "functions/registry.h"

namespace {

using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;

TEST(FamiliesSweep, EveryRegisteredFunctionWithReferenceArguments) {
  // A1:C4 mixes every kind of cell; B2 a text, C3 an error, A5 an empty text, D spills an array.
  Workbook wb(std::vector<SheetCells>{
      {"Sheet1",
       {{"A1", "1"}, {"B1", "'2024-01-15"}, {"C1", "TRUE"}, {"A2", "-2.5"}, {"B2", "abc"}, {"C2", "1E308"},
        {"A3", "0"}, {"C3", "#DIV/0!"}, {"A4", "=1/0"}, {"B4", "45000"}, {"C4", "'"}, {"A5", "'"},
        {"D1", "=SEQUENCE(3,2)"}},
       40, 8}});
  wb.recalc();
  const std::vector<std::string> args = {"",          "A1:C4", "A:A",  "Z39",  "B2",   "C3",          "A5",
                                         "{1,2;3,4}", "-1",    "1E308", "TRUE", "D1:E3", "A1:A4+0", "{1;\"x\"}"};
  struct Callee {
    std::string name;
    std::size_t lo;
    std::size_t hi;
  };
  std::vector<Callee> callees;
  for (const functions::FunctionEntry& entry : functions::FunctionRegistry::instance().entries()) {
    const std::size_t lo = entry.min_args();
    callees.push_back({std::string(entry.name), lo, std::min<std::size_t>(entry.max_args().value_or(lo + 3), lo + 3)});
  }
  // The evaluator's own functions that have landed.
  for (const char* name : {"AND", "AVERAGE", "CELL", "COLUMN", "COLUMNS", "COUNT", "COUNTA", "COUNTBLANK", "IF",
                           "IFERROR", "IFNA", "IFS", "ISFORMULA", "MAX", "MIN", "NOT", "OR", "ROW", "ROWS", "SHEET",
                           "SHEETS", "SUM"})
    callees.push_back({name, 1, 4});
  std::size_t calls = 0;
  for (const Callee& callee : callees) {
    const std::string& name = callee.name;
    const std::size_t lo = callee.lo;
    const std::size_t hi = callee.hi;
    for (std::size_t n = std::max<std::size_t>(lo, 1); n <= hi; ++n) {
      for (std::size_t a = 0; a < args.size(); ++a) {
        // Modes: all positions alike; a range first and the candidate after it;
        // then the candidate at one position k and the number 2 elsewhere.
        for (std::size_t mode = 0; mode < 2 + n; ++mode) {
          std::string f = "=" + name + "(";
          for (std::size_t i = 0; i < n; ++i) {
            if (i) f += ",";
            if (mode == 0) f += args[a];
            else if (mode == 1) f += i == 0 ? "A1:C4" : args[a];
            else f += i == mode - 2 ? args[a] : "2";
          }
          f += ")";
          auto r = wb.eval(f, "H20");
          ++calls;
          ASSERT_TRUE(r.has_value()) << f << " failed: " << r.error().text();
        }
      }
    }
  }
  EXPECT_GT(calls, 1000u);
  // A function's own message survives the call path and a broadcast.
  EXPECT_EQ(wb.value_of("=SQRT(A2)").error_message(), "SQRT: number must be >= 0, got -2.5");
  EXPECT_EQ(show(wb.value_of("=SQRT(A1:A3)")), "{1;#NUM!;0}");
}

}  // namespace
