// What-if evaluation under overrides, the range store and the support
// routines. Expected values follow from the cell texts of each workbook.
#include <gtest/gtest.h>

#include "common/workbook_fixture.h"
#include "eval/range_store.h"
#include "eval/support.h"

namespace {

using eval_test::SheetCells;
using eval_test::show;
using eval_test::Workbook;
using values::CellValue;

TEST(Override, OverriddenAndReEvaluatedCells) {
  Workbook wb({{"A1", "=1+1"}, {"B1", "=A1*2"}, {"C1", "=B1+A2"}, {"A2", "3"}, {"D1", "=SUM(A1:B1)"}});
  wb.recalc();
  struct Case {
    const char* formula;
    std::vector<std::pair<std::string, std::string>> overrides;
    const char* expected;
  } cases[] = {
      {"=B1", {{"A1", "5"}}, "10"},
      {"=A1", {{"A1", "5"}}, "5"},   // an override wins over the cell's formula
      {"=C1", {{"A1", "5"}}, "13"},  // through two formula cells
      {"=C1", {{"A2", "-10"}}, "-6"},
      {"=C1", {}, "7"},
      {"=A1:C1", {{"A1", "1"}}, "{1,2,5}"},
      {"=A1:A3", {{"A2", "TRUE"}}, "{2;TRUE}"},  // cut to the value extent,
  };
  for (const Case& c : cases) EXPECT_EQ(show(wb.what_if(c.formula, c.overrides)), c.expected) << c.formula;
  // The mirror is untouched.
  EXPECT_EQ(show(wb.value("B1")), "4");
}

TEST(Override, CyclesAndUnknownPlaces) {
  Workbook wb(std::vector<SheetCells>{{"Sheet1", {{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=Other!A1"}, {"D1", "=Other!C5:D6"}}},
                                      {"Other", {{"A1", "4"}}}});
  EXPECT_EQ(show(wb.what_if("=A1", {})), "#CALC!");
  EXPECT_EQ(show(wb.what_if("=C1", {})), "4");
  wb.mirror().remove_sheet(wb.sheet(1));
  // A place on a sheet the mirror no longer holds reads Null under overrides, #REF! otherwise.
  EXPECT_EQ(show(wb.what_if("=C1", {})), "<null>");
  EXPECT_EQ(show(wb.value_of("=Other!A1")), "#REF!");
  EXPECT_EQ(show(wb.what_if("=D1", {})), "{<null>,<null>;<null>,<null>}");
  wb.recalc();
  EXPECT_EQ(show(*wb.mirror().record_value(*wb.cell_at("D1"))), "{}");  // the mirror context reads none
}

TEST(Override, LongChainsEndInAnErrorValue) {
  std::vector<std::pair<std::string, std::string>> cells{{"A1", "1"}};
  for (int r = 2; r <= 3000; ++r) cells.emplace_back("A" + std::to_string(r), "=A" + std::to_string(r - 1) + "+1");
  Workbook wb(std::vector<SheetCells>{{"Sheet1", cells}});
  // Short enough to nest: evaluated again link by link.
  EXPECT_EQ(show(wb.what_if("=A60", {{"A1", "10"}})), "69");
  // Too deep to nest within one budget: an error value, and no stack overflow.
  EXPECT_EQ(show(wb.what_if("=A3000", {{"A1", "10"}})), "#CALC!");
}

TEST(Override, NestedEvaluationsShareOneBudget) {
  Workbook wb({{"A1", "2"}, {"B1", "=A1*2"}});
  Workbook::Formulas formulas(wb);
  eval::OverrideMap overrides;
  eval::WhatIfState state;
  eval::OverrideContext context(eval::MirrorAccess{{}, wb.sheet(), &wb.mirror()}, overrides, formulas, state);
  eval::Budget budget;
  budget.operations = eval::kMaxOperations - 2;  // B1 needs three steps
  context.set_running_budget(&budget);
  const base::CellId b1 = *wb.cell_at("B1");
  EXPECT_EQ(show(context.override_value(b1)), "#CALC!");
  EXPECT_EQ(show(state.memo.at(b1)), "#CALC!");  // memoised as such
  EXPECT_TRUE(state.in_progress.empty());
  EXPECT_GT(budget.operations, eval::kMaxOperations);
  context.set_running_budget(nullptr);
}

TEST(Override, TheReEvaluatedCellIsTheCurrentCell) {
  Workbook wb({{"A1", "Item"}, {"B1", "Qty"}, {"A2", "a"}, {"B2", "2"}, {"A3", "b"}, {"B3", "5"},
               {"C3", "=Sales[@Qty]*10"}, {"D1", "=C3+1"}});
  wb.mirror().table_defs().push_back(mirror::TableDef{"Sales", wb.sheet(), 0, 0, 2, 1, {"Item", "Qty"}, true, false});
  EXPECT_EQ(show(wb.what_if("=D1", {{"B3", "7"}})), "71");
}

TEST(Override, SpillsAndAnchors) {
  Workbook wb({{"A1", "={1;2;3}"}, {"B1", "5"}});
  wb.recalc();
  EXPECT_EQ(show(wb.value_of("=A1")), "1");
  EXPECT_EQ(show(wb.value_of("=A2")), "2");
  EXPECT_EQ(show(wb.value_of("=SUM(A1:A3)")), "6");
  EXPECT_EQ(show(wb.what_if("=A1", {})), "{1;2;3}");
  EXPECT_EQ(show(wb.what_if("=A2", {})), "<null>");

  const base::CellId a1 = *wb.cell_at("A1"), b1 = *wb.cell_at("B1");
  eval::MirrorContext mirror_context(eval::MirrorAccess{{}, wb.sheet(), &wb.mirror()});
  EXPECT_EQ(show(*mirror_context.anchor_value(a1)), "{1;2;3}");
  EXPECT_FALSE(mirror_context.anchor_value(b1).has_value());
  Workbook::Formulas formulas(wb);
  eval::OverrideMap overrides;
  eval::WhatIfState state;
  eval::OverrideContext what_if(eval::MirrorAccess{{}, wb.sheet(), &wb.mirror()}, overrides, formulas, state);
  EXPECT_EQ(show(*what_if.anchor_value(a1)), "{1;2;3}");
  EXPECT_FALSE(what_if.anchor_value(b1).has_value());
}

TEST(RangeStore, MaterialisesOnceAndDropsWhatAChangeCovers) {
  Workbook wb({{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C2", "9"}});
  const base::SheetId s = wb.sheet();
  EXPECT_EQ(show(eval::materialize_range({s, 0, 0, 4, 0}, wb.mirror())), "{1;2;3;<null>;<null>}");
  EXPECT_EQ(show(eval::materialize_range({s, 5, 0, 6, 0}, wb.mirror())), "{<null>;<null>}");
  EXPECT_EQ(show(eval::materialize_range({s, 0, 0, 1, 2}, wb.mirror())), "{1,<null>,<null>;2,<null>,9}");
  EXPECT_EQ(show(eval::materialize_range({base::SheetId(9, 9), 0, 0, 1, 1}, wb.mirror())), "{}");
  EXPECT_EQ(show(eval::materialize_range({s, 3, 0, 1, 0}, wb.mirror())), "{}");

  eval::RangeStore store;
  const mirror::RangeKey big{s, 0, 0, 9, 2}, cell{s, 6, 1, 6, 1}, col_a{s, 0, 0, 9, 0}, other{base::SheetId(9, 9), 0, 0, 9, 2};
  CellValue first = store.get_or_materialize(big, wb.mirror());
  CellValue again = store.get_or_materialize(big, wb.mirror());
  EXPECT_EQ(&first.as_array(), &again.as_array());  // one shared array
  store.get_or_materialize(cell, wb.mirror());
  store.get_or_materialize(col_a, wb.mirror());
  store.get_or_materialize(other, wb.mirror());
  store.lookup_indexes().insert({s, 1}, std::make_shared<int>(1));
  store.lookup_indexes().insert({s, 0}, std::make_shared<int>(1));
  const mirror::SheetPos changed[] = {{s, 6, 1}};
  store.invalidate(changed);
  EXPECT_EQ(store.cached_ranges(), 2u);  // A1:A10 and the other sheet's key stay
  EXPECT_FALSE(store.lookup_indexes().find({s, 1}).has_value());
  EXPECT_TRUE(store.lookup_indexes().find({s, 0}).has_value());

  // Range reads of a recalculation share the store's arrays.
  eval::RangeStore run;
  formula::NodePtr tree = wb.parse("=A1:A3", s);
  eval::MirrorContext one(eval::MirrorAccess{{}, s, &wb.mirror()}, &run);
  eval::MirrorContext two(eval::MirrorAccess{{}, s, &wb.mirror()}, &run);
  CellValue x = *eval::evaluate_sync(*tree, one), y = *eval::evaluate_sync(*tree, two);
  EXPECT_EQ(&x.as_array(), &y.as_array());
  EXPECT_EQ(run.cached_ranges(), 1u);
}

// Rectangles of many heights and widths (wide ones included), cached by
// prefill or by reads; after each round of changes exactly the ones over a
// changed cell are read afresh and every other one is served as before.
TEST(RangeStore, DropsExactlyTheRectanglesOverChangedCells) {
  Workbook wb({{"A1", "1"}});
  const base::SheetId s = wb.sheet(), t(9, 9);
  std::uint64_t seed = 7;
  auto next = [&](std::uint32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>((seed >> 33) % n);
  };
  std::vector<mirror::RangeKey> keys;
  for (int i = 0; i < 300; ++i) {
    const std::uint32_t width = std::array{1u, 1u, 2u, 3u, 64u, 65u, 100u}[next(7)];
    const std::uint32_t height = width > 3 ? 1 + next(8) : (1u << next(12)) + next(3);
    const std::uint32_t row = next(4) == 0 ? 0 : next(3000), col = next(6);
    keys.push_back({i % 10 == 0 ? t : s, row, col, row + height - 1, col + width - 1});
  }
  keys.push_back({s, 5, 0, 2, 0});  // inverted: covers nothing

  eval::RangeStore store;
  store.prefill(std::span(keys).first(100), wb.mirror());
  // Held values keep dropped arrays alive, so a fresh one never reuses the address.
  auto arrays = [&] {
    std::vector<CellValue> out;
    for (const mirror::RangeKey& k : keys) out.push_back(store.get_or_materialize(k, wb.mirror()));
    return out;
  };
  std::vector<CellValue> before = arrays();
  for (int round = 0; round < 6; ++round) {
    std::vector<mirror::SheetPos> changed;
    for (int i = 0; i < 1 + round * 3; ++i) {
      const mirror::RangeKey& k = keys[next(static_cast<std::uint32_t>(keys.size()))];
      // Corners, just outside them and inside.
      const std::uint32_t rows[] = {k.first_row, k.last_row, k.last_row + 1, k.first_row + next(4)};
      const std::uint32_t cols[] = {k.first_col, k.last_col, k.last_col + 1, k.first_col > 0 ? k.first_col - 1 : 0};
      changed.push_back({k.sheet, rows[next(4)], cols[next(4)]});
    }
    store.invalidate(changed);
    std::vector<CellValue> after = arrays();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const mirror::RangeKey& k = keys[i];
      const bool covered = std::ranges::any_of(changed, [&](const mirror::SheetPos& p) {
        return p.sheet == k.sheet && k.first_row <= p.row && p.row <= k.last_row && k.first_col <= p.col &&
               p.col <= k.last_col;
      });
      EXPECT_EQ(&after[i].as_array() != &before[i].as_array(), covered) << "round " << round << " key " << i;
    }
    before = std::move(after);
  }
}

TEST(Support, SubtotalKernel) {
  using eval::SubtotalKind;
  const CellValue na = CellValue::error(values::CellErrorKind::Na, "why");
  const CellValue mixed[] = {CellValue::number(1), CellValue::text("a"), CellValue::number(3)};
  const CellValue with_na[] = {CellValue::number(1), na, CellValue::text("a")};
  const CellValue nulls[] = {CellValue(), CellValue()};
  const CellValue texts[] = {CellValue::text("a")};
  const CellValue huge[] = {CellValue::number(1e308), CellValue::number(1e308)};
  auto k = [](SubtotalKind kind) { return static_cast<std::uint8_t>(kind); };
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Average), texts)), "#DIV/0!");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Average), mixed)), "2");
  CellValue avg_na = eval::subtotal_kernel(k(SubtotalKind::Average), with_na);
  EXPECT_EQ(show(avg_na), "#N/A");
  EXPECT_FALSE(avg_na.has_error_message());
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Count), with_na)), "1");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::CountA), with_na)), "3");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::CountA), nulls)), "0");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Max), texts)), "0");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Product), texts)), "0");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Sum), huge)), "#NUM!");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Var), mixed)), "2");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::StDevP), mixed)), "1");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Median), with_na)), "1");
  EXPECT_EQ(show(eval::subtotal_kernel(k(SubtotalKind::Mode), mixed)), "#N/A");
  EXPECT_EQ(show(eval::subtotal_kernel(13, mixed)), "#VALUE!");
}

TEST(Support, ParseA1CellAndIndexNumbers) {
  using P = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(eval::parse_a1_cell(" $b$12 "), P({11, 1}));
  EXPECT_EQ(eval::parse_a1_cell("A+5"), P({4, 0}));
  for (const char* bad : {"A0", "A-5", "5A", "$", "A 1", "", "A", "Sheet1!A1", "A99999999999"})
    EXPECT_EQ(eval::parse_a1_cell(bad), std::nullopt) << bad;
  EXPECT_EQ(show(CellValue::column_array(eval::index_numbers(2, 4, false))), "{3;4;5}");
  EXPECT_EQ(show(CellValue::column_array(eval::index_numbers(4294967294u, 4294967295u, false))),
            "{4294967295;4294967296}");
  EXPECT_TRUE(eval::index_numbers(5, 4, false).empty());
  EXPECT_TRUE(eval::index_numbers(0, 4, true).empty());
}

TEST(Support, SyntaxTreeEquality) {
  Workbook wb;
  auto t = [&](const char* f) { return wb.parse(f, wb.sheet()); };
  EXPECT_FALSE(eval::ast_equal(*t("=SUM(A1)"), *t("=SUM(B1)")));
  EXPECT_FALSE(eval::ast_equal(*t("=A1"), *t("=$A1")));
  EXPECT_FALSE(eval::ast_equal(*t("=SUM(A1,B1)"), *t("=SUM(B1,A1)")));
  EXPECT_TRUE(eval::ast_equal(*t("=SUM(A1,B1)"), *t("=SUM(A1,B1)")));
  EXPECT_TRUE(eval::ast_equal(*t("=SUM(A1,B1)"), *t("=SUM(A1,B1)")->clone()));
}

}  // namespace
