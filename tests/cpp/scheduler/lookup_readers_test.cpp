#include <gtest/gtest.h>

#include <fmt/format.h>

#include <random>

#include "common/workbook_fixture.h"

namespace {

using eval_test::RecalcBook;
using eval_test::SheetCells;
using eval_test::show;
using values::CellValue;

// A formula evaluated afresh, shown as a cell shows its result (empty as 0).
std::string fresh(RecalcBook& book, const std::string& formula) {
  const CellValue v = book.workbook().what_if(formula, {});
  return show(v.is_null() ? CellValue::number(0) : v);
}

// Keys in A, returned values in B, a bystander column C, lookups in E.
RecalcBook lookup_book() {
  return RecalcBook({{"A1", "3"},
                     {"A2", "'x"},
                     {"A3", "5"},
                     {"A4", "3"},
                     {"B1", "10"},
                     {"B2", "20"},
                     {"B3", "30"},
                     {"B4", "40"},
                     {"C1", "1"},
                     {"G1", "5"},
                     {"E1", "=VLOOKUP(3,A1:B4,2,FALSE)"},
                     {"E2", "=VLOOKUP(7,A1:B4,2,0)"},
                     {"E3", "=IFERROR(VLOOKUP(\"X\",A1:B4,2,FALSE),\"none\")"},
                     {"E4", "=MATCH(5,A1:A4,0)"},
                     {"E5", "=VLOOKUP(G1,A1:B4,2,FALSE)"},
                     {"E6", "=SUM(A1:B4)"}});
}

// Which lookups an edit re-evaluates, and that every value then equals a
// fresh evaluation of its formula.
TEST(LookupReaders, AnEditReachesOnlyTheLookupsThatCanSeeIt) {
  struct Case {
    const char* cell;
    const char* value;
    std::uint64_t evaluated;  // E6 reads the whole table and always runs
  };
  const Case cases[] = {
      {"A3", "7", 4},   // was 5 (E4, E5), now 7 (E2)
      {"A2", "8", 2},   // was "x" (E3)
      {"A1", "9", 2},   // was 3 (E1); A4 still holds 3
      {"B4", "44", 2},  // E1's row now
      {"B1", "11", 1},  // no lookup finds row 1 any more
      {"C1", "2", 0},   // outside every table
      {"A4", "'X", 3},  // was 3 (E1), now "X" (E3)
      {"G1", "8", 1},   // the key cell of E5
  };
  RecalcBook book = lookup_book();
  book.full();
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} = {}", c.cell, c.value));
    const auto r = book.set(c.cell, c.value);
    EXPECT_EQ(r.metrics.cells_evaluated, c.evaluated);
    for (int row = 1; row <= 6; ++row) {
      const std::string ref = fmt::format("E{}", row);
      EXPECT_EQ(show(book.value(ref)), fresh(book, book.sched().formula_texts.at(book.id(ref)))) << ref;
    }
  }
}

// Random edits of keys, returned values and key cells under many lookups:
// after each incremental recalculation every lookup equals its formula
// evaluated afresh.
TEST(LookupReaders, RandomEditsKeepEveryLookupEqualToAFreshEvaluation) {
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* keys[] = {"1", "2", "2.0000000000000001", "3", "'a", "'A", "'b", "", "TRUE", "'a*", "-0", "0"};
  auto key = [&] { return std::string(keys[pick(static_cast<int>(std::size(keys)))]); };
  const char* literals[] = {"1", "2", "3", "\"a\"", "\"B\"", "0", "TRUE", "\"a*\"", "\"\""};
  constexpr int kRows = 12;
  SheetCells sheet{"Sheet1", {}, 0, 0};
  for (int r = 1; r <= kRows; ++r) {
    if (auto k = key(); !k.empty()) sheet.cells.emplace_back(fmt::format("A{}", r), k);
    sheet.cells.emplace_back(fmt::format("B{}", r), std::to_string(r * 10));
    sheet.cells.emplace_back(fmt::format("H{}", r), key().empty() ? "1" : key());
  }
  std::vector<std::pair<std::string, std::string>> formulas;
  // Enough readers per table that the full recalculation sorts them ahead.
  for (int r = 1; r <= 200; ++r) {
    const std::string x = pick(3) ? literals[pick(static_cast<int>(std::size(literals)))] : fmt::format("H{}", 1 + pick(kRows));
    const int lo = 1 + pick(2);
    const std::string vlookup = fmt::format("VLOOKUP({},A{}:B{},{},FALSE)", x, lo, kRows, 1 + pick(3));
    const std::string match = fmt::format("MATCH({},A{}:A{},0)", x, lo, kRows);
    std::string f;
    switch (pick(4)) {
      case 0: f = "=" + vlookup; break;
      case 1: f = "=" + match; break;
      case 2: f = fmt::format("=IFERROR({},\"none\")", vlookup); break;
      default: f = fmt::format("=IFNA({}+{},-1)", match, match); break;
    }
    formulas.emplace_back(fmt::format("E{}", r), f);
    sheet.cells.emplace_back(fmt::format("E{}", r), f);
  }
  RecalcBook book(std::vector<SheetCells>{sheet});
  book.full();
  for (int step = 0; step < 60; ++step) {
    const char* cols[] = {"A", "A", "B", "H"};
    const std::string ref = fmt::format("{}{}", cols[pick(4)], 1 + pick(kRows));
    const std::string v = ref[0] == 'B' ? std::to_string(pick(100)) : key();
    book.set(ref, v.empty() ? "1" : v);
    for (const auto& [cell, f] : formulas)
      ASSERT_EQ(show(book.value(cell)), fresh(book, f)) << "step " << step << ": " << ref
                                                                               << " = " << v << ", " << cell << f;
  }
}

}  // namespace
