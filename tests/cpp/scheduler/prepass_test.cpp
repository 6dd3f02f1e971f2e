#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/workbook_fixture.h"
#include "functions/function_caches.h"
#include "scheduler/parallel_levels.h"
#include "scheduler/prepass.h"

namespace {

using eval_test::RecalcBook;
using eval_test::SheetCells;
using values::CellValue;

constexpr int kRows = 24;

// Books built inside it recalculate every formula ordinarily, without the
// function caches.
struct PrepassOff {
  PrepassOff() {
    scheduler::set_agg_prepass_enabled(false);
    functions::set_function_caches_enabled(false);
  }
  ~PrepassOff() {
    scheduler::set_agg_prepass_enabled(true);
    functions::set_function_caches_enabled(true);
  }
};

// Levels on the pool from the first cell (the warmed tables reach the workers).
struct LevelsOnPool {
  explicit LevelsOnPool(bool on) { scheduler::set_level_mode(on ? scheduler::LevelMode::Parallel : scheduler::LevelMode::Auto); }
  ~LevelsOnPool() { scheduler::set_level_mode(scheduler::LevelMode::Auto); }
};

const std::vector<std::string> kKeys = {"1", "2", "2.5", "'a", "'A", "'b", "'5", "", "'", "''", "TRUE", "FALSE", "#N/A",
                                        "'a*", "'>2", "'~a", "'a~", "'~*", "' a", "0", "'x", "'=a", "'1e0",
                                        "'x?y", "'x~?y", "'a~b", "'a~~b", "'<>1", "'<>0", "'<>a", "'<>"};
const std::vector<std::string> kValues = {"1", "2.25", "-3", "1e300", "'t", "", "TRUE", "#DIV/0!", "0.1", "7"};
const std::vector<std::string> kNumericKeys = {"1", "2", "3", "3", "4", "2.5", "-1", "0", "'t", "", "TRUE", "'5"};
const std::vector<std::string> kBounds = {"1", "2", "3", "2.5", "0", "4", "0.1", "'x", "", "'3"};

const std::vector<std::string> kTemplates = {
    // equality criteria
    "=SUMIFS($C$1:$C$24,$A$1:$A$24,D#)",
    "=COUNTIFS($A$1:$A$24,D#,$B$1:$B$24,$E$1)",
    "=AVERAGEIF($A$1:$A$24,D#,$C$1:$C$24)",
    "=MAXIFS($C$1:$C$24,$A$1:$A$24,D#,$B$1:$B$24,\"x\")",
    "=MINIFS($C:$C,$A:$A,D#)",
    "=SUMIF($A$1:$A$24,D#,$C$1:$C$24)*2",
    "=COUNTIF($A$1:$A$24,D#)+$E$2",
    "=SUMIFS($C$1:$C$24,$A$1:$A$24,D#)/$E$3",
    "=AVERAGEIFS($C$1:$C$24,$A$1:$A$24,D#,$B$1:$B$24,2)",
    "=SUMIFS($C$1:$C$24,$A$1:$A$24,D#,$B$1:$B$24,TRUE)-1.5",
    "=SUMIFS($C$1:$C$24,$A$1:$A$24,D#,$B$1:$B$24,\"a*\")",
    "=COUNTIFS($A$1:$A$24,D#,$J$1:$J$24,\">\"&1)",
    // per-row bounds
    "=AVERAGEIFS($C$1:$C$24,$J$1:$J$24,\">\"&K#)",
    "=MAXIFS($C:$C,$J:$J,\"<=\"&L#,$A:$A,$E$1)",
    "=COUNTIFS($J$1:$J$24,\">=\"&K#,$J$1:$J$24,\"<\"&L#)",
    "=MINIFS($C$1:$C$24,$J$1:$J$24,\"<\"&L#,$B$1:$B$24,\"a*\")",
    "=SUMIF($J$1:$J$24,\">\"&K#,$C$1:$C$24)+$E$2",
    "=SUMIFS($C$1:$C$24,$J$1:$J$24,\">=\"&K#,$J$1:$J$24,\"<=\"&L#,$B$1:$B$24,\">=2\")",
    // "<>n" over every kind of cell
    "=COUNTIFS($A$1:$A$24,\"<>1\",$B$1:$B$24,D#)",
    "=SUMIFS($C$1:$C$24,$A$1:$A$24,D#,$J$1:$J$24,\"<>0\")",
    // ranges of different heights: refused, never answered by a group
    "=SUMIFS($C$1:$C$24,$A$1:$A$23,D#)",
    "=COUNTIFS($A$1:$A$24,D#,$B$2:$B$24,\"<>1\")",
    // evaluated ordinarily, through the SUMIF(S) tables
    "=IF(SUMIFS($C$1:$C$24,$A$1:$A$24,D#,$B$1:$B$24,$E$1)>1,1,0)",
    "=IFERROR(SUMIF($A$1:$A$24,D#,$C$1:$C$24),-1)",
};

std::string fill(const std::string& t, int row) {
  std::string out;
  for (char ch : t) out += ch == '#' ? std::to_string(row) : std::string(1, ch);
  return out;
}

bool same_value(const CellValue& a, const CellValue& b) {
  if (a.is_number() && b.is_number()) return a.as_number() == b.as_number();
  if (a.is_error() && b.is_error()) return a.error_kind() == b.error_kind() && a.error_message() == b.error_message();
  return a.display_text() == b.display_text() && a.is_text() == b.is_text() && a.is_null() == b.is_null();
}

// The pre-pass answers a group exactly as the ordinary evaluation would, or
// leaves it alone: an incremental edit and a full recalculation (pre-pass
// on) against a full recalculation of the edited book with the pre-pass off.
TEST(AggPrepass, DifferentialAgainstOrdinaryEvaluation) {
  std::mt19937 rng(20261217);
  auto pick = [&](const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; };
  std::uint64_t answered_incremental = 0, answered_full = 0;
  for (int round = 0; round < 120; ++round) {
    // Rounds of three sorts: plain keys and numbers; plain keys with errors,
    // texts and Booleans among the values; odd keys (numeric texts,
    // operators, wildcards, escapes, errors, empties) among the criteria.
    const int sort = round % 3;
    const std::vector<std::string> plain_keys = {"1", "2", "'a", "'A", "'b", "TRUE", "'x"};
    // Empty texts (and, in the data, empty cells) among the plain keys.
    auto key = [&] {
      if (sort == 1 && rng() % 8 == 0) return std::string(rng() % 2 ? "'" : "");
      return sort < 2 || rng() % 12 != 0 ? pick(plain_keys) : pick(kKeys);
    };
    auto criterion = [&] {
      if (sort == 1 && rng() % 8 == 0) return std::string("'");
      return sort < 2 ? pick(plain_keys) : pick(kKeys);
    };
    auto numeric_key = [&] { return sort < 2 && rng() % 4 != 0 ? pick({"1", "2", "3", "2.5", "-1"}) : pick(kNumericKeys); };
    auto bound = [&] { return sort < 2 || rng() % 8 != 0 ? pick({"1", "2", "3", "2.5", "0"}) : pick(kBounds); };
    std::vector<std::pair<std::string, std::string>> cells;
    for (int r = 1; r <= kRows; ++r) {
      const std::string n = std::to_string(r);
      cells.push_back({"A" + n, key()});
      cells.push_back({"B" + n, key()});
      // Some values are formulas: they must be final before a group reads them.
      std::string value = sort == 0 ? pick({"1", "2.25", "-3", "0.1", "7"}) : pick(kValues);
      if (rng() % 6 == 0) value = "=K" + n + "*2";
      cells.push_back({"C" + n, value});
      // Some criteria are formulas too.
      cells.push_back({"D" + n, rng() % 8 == 0 ? "=B" + n : criterion()});
      cells.push_back({"J" + n, numeric_key()});
      cells.push_back({"K" + n, bound()});
      cells.push_back({"L" + n, bound()});
    }
    cells.push_back({"E1", key()});
    cells.push_back({"E2", pick({"3", "'4", ""})});
    cells.push_back({"E3", pick({"2", "0", "0.5"})});
    std::vector<std::string> formula_refs;
    std::vector<std::size_t> picked;
    for (int t = 0; t < 3; ++t) {
      picked.push_back(rng() % kTemplates.size());
      const std::string col(1, static_cast<char>('P' + t));
      for (int r = 1; r <= kRows; ++r) {
        cells.push_back({col + std::to_string(r), fill(kTemplates[picked.back()], r)});
        formula_refs.push_back(col + std::to_string(r));
      }
    }
    // The edit: one data, criteria or bound cell.
    const std::string edit_col = pick({"A", "B", "C", "D", "J", "K", "L"});
    const std::string edit_ref = edit_col + std::to_string(1 + rng() % kRows);
    const std::string edit_text = edit_col == "C"   ? pick(kValues)
                                  : edit_col == "J" ? numeric_key()
                                  : edit_col >= "K" ? bound()
                                                    : key();

    auto edited = cells;
    for (auto& [ref, text] : edited)
      if (ref == edit_ref) text = edit_text;
    std::unique_ptr<RecalcBook> incremental, full;
    {
      LevelsOnPool pool(round % 2 == 1);
      incremental = std::make_unique<RecalcBook>(std::vector<SheetCells>{SheetCells{"Sheet1", cells}});
      auto result = incremental->set(edit_ref, edit_text);
      answered_incremental += result.metrics.agg_prepass_cells;
      full = std::make_unique<RecalcBook>(std::vector<SheetCells>{SheetCells{"Sheet1", edited}});
      answered_full += full->first().metrics.agg_prepass_cells;
    }
    std::unique_ptr<RecalcBook> ordinary;
    {
      PrepassOff off;
      ordinary = std::make_unique<RecalcBook>(std::vector<SheetCells>{SheetCells{"Sheet1", edited}});
      EXPECT_EQ(ordinary->first().metrics.agg_prepass_cells, 0u);
    }
    for (std::size_t i = 0; i < formula_refs.size(); ++i) {
      const std::string& ref = formula_refs[i];
      const CellValue want = ordinary->value(ref);
      for (RecalcBook* book : {incremental.get(), full.get()}) {
        const CellValue got = book->value(ref);
        EXPECT_TRUE(same_value(got, want))
            << "round " << round << " " << ref << " " << kTemplates[picked[i / kRows]] << ": pre-pass "
            << got.display_text() << " ordinary " << want.display_text() << " after " << edit_ref << "=" << edit_text;
      }
    }
  }
  // The pre-pass did answer groups, in both loops.
  EXPECT_GT(answered_incremental, 0u);
  EXPECT_GT(answered_full, 0u);
}

// Rows 1..n of =SUMIFS($C$1:$C$20,$A$1:$A$20,Dr) in column F over fixed data.
std::vector<std::pair<std::string, std::string>> sumifs_rows(int n, int first_formula_row = 1) {
  std::vector<std::pair<std::string, std::string>> cells;
  for (int r = 1; r <= 20; ++r) {
    const std::string k = r % 3 == 0 ? "'a" : r % 3 == 1 ? "'b" : "'c";
    cells.push_back({"A" + std::to_string(r), k});
    cells.push_back({"C" + std::to_string(r), std::to_string(r)});
    cells.push_back({"D" + std::to_string(r), k});
  }
  for (int r = first_formula_row; r < first_formula_row + n; ++r)
    cells.push_back({"F" + std::to_string(r), "=SUMIFS($C$1:$C$20,$A$1:$A$20,D" + std::to_string(r) + ")"});
  return cells;
}

scheduler::IdSet ids(RecalcBook& book, char col, int first, int last) {
  scheduler::IdSet out;
  for (int r = first; r <= last; ++r) out.insert(book.id(std::string(1, col) + std::to_string(r)));
  return out;
}

TEST(AggPrepass, GroupsNeedEightConsecutiveRowsWithOnePattern) {
  RecalcBook seven(std::vector<SheetCells>{SheetCells{"Sheet1", sumifs_rows(7)}});
  EXPECT_TRUE(scheduler::find_pattern_groups(seven.sched(), seven.mirror(), ids(seven, 'F', 1, 7)).empty());
  EXPECT_EQ(seven.first().metrics.agg_prepass_cells, 0u);

  RecalcBook eight(std::vector<SheetCells>{SheetCells{"Sheet1", sumifs_rows(8)}});
  auto groups = scheduler::find_pattern_groups(eight.sched(), eight.mirror(), ids(eight, 'F', 1, 8));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].members.size(), 8u);
  EXPECT_EQ(eight.first().metrics.agg_prepass_cells, 8u);
  // Keys b, c, a sum rows 1+4+...+19, 2+5+...+20, 3+6+...+18.
  EXPECT_EQ(eight.value("F1").as_number(), 70);
  EXPECT_EQ(eight.value("F2").as_number(), 77);
  EXPECT_EQ(eight.value("F3").as_number(), 63);

  // A row of another shape splits a run; each part must reach eight alone.
  auto cells = sumifs_rows(17);
  for (auto& [ref, text] : cells)
    if (ref == "F9") text = "=SUMIFS($C$1:$C$20,$A$1:$A$20,D9)*2";
  RecalcBook split(std::vector<SheetCells>{SheetCells{"Sheet1", cells}});
  groups = scheduler::find_pattern_groups(split.sched(), split.mirror(), ids(split, 'F', 1, 17));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].members.size(), 8u);
  EXPECT_EQ(groups[1].members.size(), 8u);

  // A relative criterion on another row never joins.
  auto shifted = sumifs_rows(0);
  for (int r = 1; r <= 10; ++r)
    shifted.push_back({"G" + std::to_string(r), "=SUMIFS($C$1:$C$20,$A$1:$A$20,D" + std::to_string(r + 1) + ")"});
  RecalcBook other_row(std::vector<SheetCells>{SheetCells{"Sheet1", shifted}});
  EXPECT_TRUE(scheduler::find_pattern_groups(other_row.sched(), other_row.mirror(), ids(other_row, 'G', 1, 10)).empty());
}

TEST(AggPrepass, ReadsOnlyFinalCells) {
  // A dirty formula among the summed values: evaluated in an earlier level,
  // the group then reads its fresh value.
  auto cells = sumifs_rows(20);
  for (auto& [ref, text] : cells)
    if (ref == "C3") text = "=100+C1*0";
  RecalcBook book(std::vector<SheetCells>{SheetCells{"Sheet1", cells}});
  EXPECT_EQ(book.first().metrics.agg_prepass_cells, 20u);
  EXPECT_EQ(book.value("F3").as_number(), 160);
  auto r = book.set("C6", "1000");
  EXPECT_EQ(r.metrics.agg_prepass_cells, 20u);
  EXPECT_EQ(book.value("F3").as_number(), 1154);

  // Read directly, a pending formula in a read column declines the group
  // until it is handled.
  auto groups = scheduler::find_pattern_groups(book.sched(), book.mirror(), ids(book, 'F', 1, 20));
  ASSERT_EQ(groups.size(), 1u);
  scheduler::IdSet none;
  EXPECT_FALSE(scheduler::evaluate_pattern_group(groups[0], book.sched(), book.mirror(), {none}).has_value());
  scheduler::IdSet handled{book.id("C3")};
  EXPECT_TRUE(scheduler::evaluate_pattern_group(groups[0], book.sched(), book.mirror(), {handled}).has_value());
  // Outside the dirty set a formula is final.
  scheduler::IdSet dirty = ids(book, 'F', 1, 20);
  EXPECT_TRUE(
      scheduler::evaluate_pattern_group(groups[0], book.sched(), book.mirror(), {none, &dirty}).has_value());
}

TEST(AggPrepass, PerRowBoundsOverOneSortedColumn) {
  // A = 1, 2, 3, 3, 4 (then text and nothing); bounds D and E per row.
  std::vector<std::pair<std::string, std::string>> cells = {
      {"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "3"}, {"A5", "4"}, {"A6", "'x"},
      {"B1", "10"}, {"B2", "20"}, {"B3", "'t"}, {"B4", "40"}, {"B5", "50"}, {"B6", "60"}};
  const std::vector<std::pair<std::string, std::string>> bounds = {{"2", "4"}, {"3", "3"}, {"0", "9"}, {"1", "2"},
                                                                   {"3", "5"}, {"4", "4"}, {"-1", "1"}, {"2", "3"}};
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    cells.push_back({"D" + r, bounds[i].first});
    cells.push_back({"E" + r, bounds[i].second});
    cells.push_back({"F" + r, "=COUNTIFS($A$1:$A$9,\">=\"&D" + r + ",$A$1:$A$9,\"<\"&E" + r + ")"});
    cells.push_back({"G" + r, "=AVERAGEIFS($B$1:$B$9,$A$1:$A$9,\">=\"&D" + r + ",$A$1:$A$9,\"<\"&E" + r + ")"});
    cells.push_back({"H" + r, "=SUMIFS($B$1:$B$9,$A$1:$A$9,\">\"&D" + r + ")+1"});
  }
  RecalcBook book(std::vector<SheetCells>{SheetCells{"Sheet1", cells}});
  EXPECT_EQ(book.first().metrics.agg_prepass_cells, 24u);
  // Counted by hand from the data above.
  const std::vector<double> count = {3, 0, 5, 1, 3, 0, 0, 1};
  const std::vector<double> sum_above = {91, 51, 121, 111, 51, 1, 121, 91};
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    EXPECT_EQ(book.value("F" + r).as_number(), count[i]) << r;
    EXPECT_EQ(book.value("H" + r).as_number(), sum_above[i]) << r;
  }
  EXPECT_EQ(book.value("G1").as_number(), 30);  // 20 and 40; the text in B3 is no number
  EXPECT_EQ(book.value("G2").error_kind(), values::CellErrorKind::Div0);
  // A bound cell that is not a number declines the groups that read it.
  book.set("D2", "'x");
  auto r = book.set("A1", "1");
  EXPECT_EQ(r.metrics.agg_prepass_cells, 0u);
  EXPECT_EQ(book.value("F2").as_number(), 0);  // no number passes a text bound
  EXPECT_EQ(book.value("F1").as_number(), 3);
}

}  // namespace

namespace {

TEST(AggPrepass, EmptyTextCriterionAlsoTakesEmptyCells) {
  // A holds a, "", nothing, b, "", nothing, a, b, nothing, a; C holds the row number.
  const std::vector<std::string> a = {"'a", "'", "", "'b", "'", "", "'a", "'b", "", "'a"};
  const std::vector<std::string> d = {"'a", "'", "'b", "'", "'a", "'", "'b", "'a"};
  std::vector<std::pair<std::string, std::string>> cells;
  for (int r = 1; r <= 10; ++r) {
    if (!a[r - 1].empty()) cells.push_back({"A" + std::to_string(r), a[r - 1]});
    cells.push_back({"C" + std::to_string(r), std::to_string(r)});
  }
  for (int r = 1; r <= 8; ++r) {
    const std::string n = std::to_string(r);
    cells.push_back({"D" + n, d[r - 1]});
    cells.push_back({"E" + n, "=SUMIFS($C$1:$C$10,$A$1:$A$10,D" + n + ")"});
    cells.push_back({"F" + n, "=COUNTIFS($A$1:$A$10,D" + n + ")"});
  }
  RecalcBook book(std::vector<SheetCells>{SheetCells{"Sheet1", cells}});
  // The sums are answered; the counts (which see the ordinary path's own row count) are not.
  EXPECT_EQ(book.first().metrics.agg_prepass_cells, 8u);
  EXPECT_EQ(book.value("E1").as_number(), 18);  // rows 1, 7, 10
  EXPECT_EQ(book.value("E2").as_number(), 25);  // rows 2, 3, 5, 6, 9
  EXPECT_EQ(book.value("E3").as_number(), 12);  // rows 4, 8
  EXPECT_EQ(book.value("F2").as_number(), 5);
}

}  // namespace

namespace {

TEST(AggPrepass, WarmsTablesOfNestedSumifs) {
  auto shapes_of = [](const std::string& formula) {
    RecalcBook book({{"A1", "'x"}, {"A2", "'y"}, {"C1", "1"}, {"C2", "2"}, {"D1", "'x"}, {"F1", "'x"}, {"G1", "'y"},
                     {"E1", formula}});
    const std::vector<base::CellId> cells{book.id("E1")};
    functions::clear_function_caches();  // only the warmed tables are handed out
    return scheduler::warm_sumifs_tables(book.sched(), book.mirror(), cells).size();
  };
  EXPECT_EQ(shapes_of("=IF(SUMIFS($C:$C,$A:$A,D1)>0,1,0)"), 1u);
  EXPECT_EQ(shapes_of("=IFERROR(SUMIF($A:$A,$F$1,$C:$C)/2,0)"), 1u);
  // One table for two calls over the same ranges.
  EXPECT_EQ(shapes_of("=SUMIF($A:$A,$F$1,$C:$C)+SUMIFS($C:$C,$A:$A,$G$1)"), 1u);
  EXPECT_EQ(shapes_of("=(SUMIFS($C:$C,$A:$A,D1)+SUMIF($A:$A,D1))"), 2u);
  // Calls inside other functions or unary operators are not looked for.
  EXPECT_EQ(shapes_of("=ROUND(SUMIFS($C:$C,$A:$A,D1),2)"), 0u);
  EXPECT_EQ(shapes_of("=-SUMIF($A:$A,D1,$C:$C)"), 0u);
}

}  // namespace

namespace {

TEST(AggPrepass, RecognisesAggregateShapes) {
  // Formula in B3; the variant index of its first criterion (-1: not recognised).
  const std::vector<std::pair<std::string, int>> cases = {
      {"=SUMIFS($C:$C,$A:$A,A3)", 0},                // Dynamic
      {"=sumifs($C:$C,$A:$A,A3)", 0},                // any case
      {"=SUMIFS($C:$C,$A:$A,A2)", -1},               // relative, another row
      {"=SUMIFS($C:$C,$A:$A,$A$2)", 4},              // Fixed
      {"=COUNTIFS($A$1:$A$9,\"apples\")", 1},        // Literal
      {"=COUNTIF($A$1:$A$9,\"app*\")", 2},           // Pattern
      {"=COUNTIF($A$1:$A$9,\"TRUE\")", 2},           // a TRUE text needs the matcher
      {"=COUNTIF($A$1:$A$9,TRUE)", 1},
      {"=COUNTIF($A$1:$A$9,\">\"&5)", 2},            // the text >5
      {"=COUNTIF($A$1:$A$9,\">\"&A3)", 3},           // DynamicWithPrefix
      {"=COUNTIF($A$1:$A$9,\">\"&$A$3)", -1},
      {"=SUMIFS($C:$C,$A:$A,A3)*2", 0},
      {"=SUMIFS($C:$C,$A:$A,A3)/$B$1", 0},
      {"=SUMIFS($C:$C,$A:$A,A3)+Sheet1!$B$1", 0},
      {"=2*SUMIFS($C:$C,$A:$A,A3)", -1},
      {"=SUMIFS($C:$C,$A:$A,A3)*B1", -1},
      {"=(SUMIFS($C:$C,$A:$A,A3))*2", -1},
      {"=SUMIFS($C:$C,$A1:$B9,A3)", -1},             // two columns
      {"=SUMIFS($C:$C,1:1,A3)", -1},                 // a whole row
      {"=SUMIFS($C:$C,$A:$A)", -1},                  // argument count
      {"=SUMIFS($C$1:$C$8,$A$1:$A$9,A3)", -1},       // ranges of different rows
  };
  for (const auto& [formula, variant] : cases) {
    RecalcBook book({{"A3", "1"}, {"B1", "2"}, {"B3", formula}});
    const auto& entry = book.sched().formulas.at(book.id("B3"));
    ASSERT_TRUE(entry.tree) << formula;
    auto p = scheduler::classify_formula_pattern(*entry.tree, book.workbook().sheet(0), 2, book.mirror());
    EXPECT_EQ(p ? static_cast<int>(p->criteria.front().criterion.index()) : -1, variant) << formula;
  }
  // A two-argument SUMIF sums its criteria range.
  RecalcBook book({{"A3", "1"}, {"B3", "=SUMIF($A$1:$A$9,A3)"}});
  auto p = scheduler::classify_formula_pattern(*book.sched().formulas.at(book.id("B3")).tree,
                                               book.workbook().sheet(0), 2, book.mirror());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->values, p->criteria.front().range);
}

}  // namespace
