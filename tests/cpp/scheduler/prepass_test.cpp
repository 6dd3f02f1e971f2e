#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/workbook_fixture.h"
#include "scheduler/prepass.h"

namespace {

using eval_test::RecalcBook;
using eval_test::SheetCells;
using values::CellValue;

constexpr int kRows = 24;

const std::vector<std::string> kKeys = {"1", "2", "2.5", "'a", "'A", "'b", "'5", "", "''", "TRUE", "FALSE", "#N/A",
                                        "'a*", "'>2", "'~a", "'a~", "'~*", "' a", "0", "'x", "'=a", "'1e0"};
const std::vector<std::string> kValues = {"1", "2.25", "-3", "1e300", "'t", "", "TRUE", "#DIV/0!", "0.1", "7"};

const std::vector<std::string> kTemplates = {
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
};

std::string col_letter(int c) { return std::string(1, static_cast<char>('A' + c)); }

std::string fill(const std::string& t, int row) {
  std::string out;
  for (char ch : t) out += ch == '#' ? std::to_string(row) : std::string(1, ch);
  return out;
}

bool same_value(const CellValue& a, const CellValue& b) {
  if (a.is_number() && b.is_number()) return a.as_number() == b.as_number();
  if (a.is_error() && b.is_error()) return a.error_kind() == b.error_kind();
  return a.display_text() == b.display_text() && a.is_text() == b.is_text() && a.is_null() == b.is_null();
}

// The pre-pass answers a group exactly as the ordinary evaluation would, or
// leaves it alone: an incremental edit (pre-pass on) against a fresh full
// recalculation of the edited book (pre-pass off).
TEST(AggPrepass, DifferentialAgainstOrdinaryEvaluation) {
  std::mt19937 rng(20261217);
  auto pick = [&](const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; };
  std::uint64_t answered = 0;
  for (int round = 0; round < 60; ++round) {
    // Rounds of three sorts: plain keys and numbers; plain keys with errors,
    // texts and Booleans among the values; odd keys (numeric texts,
    // operators, wildcards, escapes, errors, empties) among the criteria.
    const int sort = round % 3;
    const std::vector<std::string> plain_keys = {"1", "2", "'a", "'A", "'b", "TRUE", "'x"};
    auto key = [&] { return sort < 2 || rng() % 12 != 0 ? pick(plain_keys) : pick(kKeys); };
    std::vector<std::pair<std::string, std::string>> cells;
    for (int r = 1; r <= kRows; ++r) {
      cells.push_back({"A" + std::to_string(r), key()});
      cells.push_back({"B" + std::to_string(r), key()});
      cells.push_back({"C" + std::to_string(r), sort == 0 ? pick({"1", "2.25", "-3", "0.1", "7"}) : pick(kValues)});
      cells.push_back({"D" + std::to_string(r), sort < 2 ? key() : pick(kKeys)});
    }
    cells.push_back({"E1", key()});
    cells.push_back({"E2", pick({"3", "'4", ""})});
    cells.push_back({"E3", pick({"2", "0", "0.5"})});
    std::vector<std::string> formula_refs;
    for (int t = 0; t < 3; ++t) {
      const std::string& tmpl = kTemplates[rng() % kTemplates.size()];
      const std::string col = col_letter(6 + t);
      for (int r = 1; r <= kRows; ++r) {
        cells.push_back({col + std::to_string(r), fill(tmpl, r)});
        formula_refs.push_back(col + std::to_string(r));
      }
    }
    // The edit: one data cell, one criteria cell or one wrapper cell.
    const std::string edit_ref = pick({"A", "B", "C", "D"}) + std::to_string(1 + rng() % kRows);
    const std::string edit_text = edit_ref[0] == 'C' ? pick(kValues) : key();

    RecalcBook incremental(std::vector<SheetCells>{SheetCells{"Sheet1", cells}});
    auto result = incremental.set(edit_ref, edit_text);
    answered += result.metrics.agg_prepass_cells;

    auto edited = cells;
    for (auto& [ref, text] : edited)
      if (ref == edit_ref) text = edit_text;
    RecalcBook ordinary(std::vector<SheetCells>{SheetCells{"Sheet1", edited}});
    for (const std::string& ref : formula_refs) {
      const CellValue a = incremental.value(ref);
      const CellValue b = ordinary.value(ref);
      EXPECT_TRUE(same_value(a, b)) << "round " << round << " " << ref << ": pre-pass " << a.display_text()
                                    << " ordinary " << b.display_text() << " after " << edit_ref << "=" << edit_text;
    }
  }
  EXPECT_GT(answered, 0u);  // the pre-pass did answer groups
}

TEST(AggPrepass, GroupsConsecutiveRowsWithOnePattern) {
  RecalcBook book({{"A1", "'a"}, {"A2", "'b"}, {"A3", "'a"}, {"C1", "1"}, {"C2", "2"}, {"C3", "4"},
                   {"D1", "'a"}, {"D2", "'b"}, {"D3", "'c"},
                   {"F1", "=SUMIFS($C$1:$C$3,$A$1:$A$3,D1)"}, {"F2", "=SUMIFS($C$1:$C$3,$A$1:$A$3,D2)"},
                   {"F3", "=SUMIFS($C$1:$C$3,$A$1:$A$3,D3)"},
                   // a relative criterion on another row never joins
                   {"G1", "=SUMIFS($C$1:$C$3,$A$1:$A$3,D2)"}, {"G2", "=SUMIFS($C$1:$C$3,$A$1:$A$3,D3)"}});
  scheduler::IdSet all;
  for (const char* ref : {"F1", "F2", "F3", "G1", "G2"}) all.insert(book.id(ref));
  auto groups = scheduler::find_pattern_groups(book.sched(), book.mirror(), all);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].members.size(), 3u);
  auto values = scheduler::evaluate_pattern_group(groups[0], book.sched(), book.mirror(), {});
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ((*values)[0].as_number(), 5);
  EXPECT_EQ((*values)[1].as_number(), 2);
  EXPECT_EQ((*values)[2].as_number(), 0);
  // A pending formula in a read column declines the group.
  RecalcBook pending({{"A1", "=\"a\""}, {"A2", "'b"}, {"C1", "1"}, {"C2", "2"}, {"D1", "'a"}, {"D2", "'b"},
                      {"F1", "=SUMIFS($C$1:$C$2,$A$1:$A$2,D1)"}, {"F2", "=SUMIFS($C$1:$C$2,$A$1:$A$2,D2)"}});
  scheduler::IdSet members{pending.id("F1"), pending.id("F2")};
  auto g2 = scheduler::find_pattern_groups(pending.sched(), pending.mirror(), members);
  ASSERT_EQ(g2.size(), 1u);
  EXPECT_FALSE(scheduler::evaluate_pattern_group(g2[0], pending.sched(), pending.mirror(), {}).has_value());
  EXPECT_TRUE(scheduler::evaluate_pattern_group(g2[0], pending.sched(), pending.mirror(), {pending.id("A1")})
                  .has_value());
}

}  // namespace
