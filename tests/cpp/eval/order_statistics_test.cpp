// The evaluator's order statistics and their helpers, and the range-keyed
// sorted cache. Expected values are worked by hand from the sorted data.
#include <gtest/gtest.h>

#include <vector>

#include "common/eval_tables.h"
#include "eval/order_cache.h"
#include "eval/order_statistics.h"

namespace {

using eval_test::Case;
using eval_test::show;
using eval_test::Workbook;
using values::CellValue;

void expect_both_ways(Workbook& wb, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(show(wb.value_of(c.formula)), c.expected) << c.formula;
    // Under overrides (no range-keyed cache) the same answers.
    EXPECT_EQ(show(wb.what_if(c.formula, {})), c.expected) << "what-if " << c.formula;
  }
}

TEST(OrderStatistics, LargeSmallQuartilePercentile) {
  Workbook wb({{"A1", "3"}, {"A2", "'x"}, {"A3", "TRUE"}, {"A4", "1"}, {"A5", "2"}, {"B1", "1"}, {"B2", "#N/A"}});
  expect_both_ways(wb, {
                           {"=LARGE({3,1,2},1)", "3"},
                           {"=SMALL({3,1,2},1)", "1"},
                           {"=LARGE({3,1,2},2.9)", "2"},
                           {"=LARGE({3,1,2},4)", "#NUM!"},
                           {"=LARGE({3,1,2},0.5)", "#NUM!"},
                           {"=SMALL({3,1,2},\"nan\")", "#NUM!"},
                           {"=LARGE({3,1,2},1E300)", "#NUM!"},
                           {"=LARGE(A1:A5,3)", "1"},  // texts and booleans passed over
                           {"=LARGE(B1:B2,1)", "#N/A"},
                           {"=LARGE(B1:B2,\"x\")", "#VALUE!"},  // k is tested before the data
                           {"=LARGE(A1:A5)", "#VALUE!"},
                           {"=QUARTILE({1,2,3,4},1.9)", "1.75"},
                           {"=QUARTILE.INC({1,2,3,4},1)", "1.75"},
                           {"=QUARTILE({1,2,3,4},5)", "#NUM!"},
                           {"=QUARTILE.EXC({1,2,3,4},0)", "#NUM!"},
                           {"=QUARTILE.EXC({1,2,3,4},4)", "#NUM!"},
                           {"=QUARTILE.EXC({1,2,3,4},2)", "2.5"},
                           {"=PERCENTILE.EXC({1,2,3,4},0.1)", "#NUM!"},
                           {"=PERCENTILE.EXC({1,2,3,4},0)", "#NUM!"},
                           {"=PERCENTILE.EXC({1,2,3,4},1)", "#NUM!"},
                           {"=PERCENTILE.EXC({1,2,3,4},0.2)", "1"},
                           {"=PERCENTILE({5},0.3)", "5"},
                           {"=PERCENTILE({1,2,3,4},1)", "4"},
                           {"=PERCENTILE(#DIV/0!,#N/A)", "#DIV/0!"},  // data's error first
                           {"=PERCENTILE({1,2},#N/A)", "#N/A"},
                           {"=PERCENTILE({\"a\"},0.5)", "#NUM!"},
                           {"=PERCENTILE(B1:B2,0.5)", "#N/A"},
                       });
}

TEST(OrderStatistics, MedianModeRankPercentrank) {
  Workbook wb({{"A1", "3"}, {"A2", "'a"}, {"A3", "1"}, {"C1", "-0"}, {"C2", "0"}, {"C3", "0"}});
  expect_both_ways(wb, {
                           {"=MEDIAN({1,2,3,4})", "2.5"},
                           {"=MEDIAN(3,1,2)", "2"},
                           {"=MEDIAN(A1:A3,5)", "3"},
                           {"=MEDIAN(\"a\")", "#NUM!"},
                           {"=MEDIAN()", "#VALUE!"},
                           {"=MODE(1,2,2,3,3)", "2"},
                           {"=MODE.SNGL(3,3,2,2)", "3"},
                           {"=MODE(1,2,3)", "#N/A"},
                           {"=MODE(\"a\")", "#N/A"},
                           {"=MODE(C1:C2)", "#N/A"},  // a stored -0 is not 0
                           {"=MODE(C1:C3)", "0"},
                           {"=MODE(1,#N/A,1)", "#N/A"},
                           {"=RANK(3,{1,3,3,7})", "2"},
                           {"=RANK(3,{1,3,3,7},1)", "2"},
                           {"=RANK.EQ(7,{1,3,3,7},1)", "4"},
                           {"=RANK.AVG(3,{1,3,3,7})", "2.5"},
                           {"=RANK(4,{1,3,3,7})", "#N/A"},
                           {"=RANK(3,{1,3,7},0.5)", "2"},
                           {"=RANK(3.00000000001,{1,3,3,7})", "2"},
                           {"=RANK(#DIV/0!,#N/A)", "#DIV/0!"},
                           {"=RANK(\"nan\",{1,2,3})", "#N/A"},
                           {"=PERCENTRANK({1,2,3},\"nan\")", "#N/A"},
                           {"=RANK(3,{1,3},#N/A)", "#N/A"},
                           {"=PERCENTRANK({1,2,3,4},2.5)", "0.5"},
                           {"=PERCENTRANK({1,2,3,4},2.5555,2)", "0.51"},
                           {"=PERCENTRANK({1,2,3},0)", "#N/A"},
                           {"=PERCENTRANK({1,2,3},4)", "#N/A"},
                           {"=PERCENTRANK({1,2,3},2,0.5)", "#NUM!"},
                           {"=PERCENTRANK({5},5)", "#NUM!"},
                           {"=PERCENTRANK({1,2,3,4},1)", "0"},
                           {"=PERCENTRANK.EXC({1,2,3,4},2)", "0.4"},
                           {"=PERCENTRANK.INC({1,2,3,4},4)", "1"},
                           {"=PERCENTRANK({1,2,3,4},2,1E300)", "#NUM!"},
                           {"=PERCENTRANK({\"a\"},1)", "#NUM!"},
                       });
}

TEST(OrderStatistics, Helpers) {
  const std::vector<double> v{1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(functions::percentile_inclusive(v, 0.25), 1.75);
  EXPECT_DOUBLE_EQ(functions::percentile_inclusive(v, 1), 4);
  EXPECT_DOUBLE_EQ(functions::percentile_inclusive(std::vector<double>{5}, 0.7), 5);
  EXPECT_EQ(functions::percentile_exclusive(v, 0.2), 1.0);
  EXPECT_EQ(functions::percentile_exclusive(v, 0.8), 4.0);
  EXPECT_EQ(functions::percentile_exclusive(v, 0.1), std::nullopt);
  EXPECT_EQ(functions::percentile_exclusive(v, 0.5), 2.5);
  const std::vector<double> r{1, 3, 3, 7};
  for (bool ascending : {true, false}) {
    auto p = functions::rank_position(r, 3, ascending);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->position, 1u);
    EXPECT_EQ(p->ties, 2u);
  }
  EXPECT_TRUE(functions::rank_position(r, 3.00000000001, true));
  EXPECT_FALSE(functions::rank_position(r, 2.5, true));
  EXPECT_FALSE(functions::rank_position({}, 1, true));

  Workbook wb({{"A1", "3"}, {"A2", "'x"}, {"A3", "#N/A"}});
  auto tree = wb.parse("A1:A3", wb.sheet());
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), wb.sheet(), &wb.mirror()});
  eval::Budget budget;
  eval::Evaluator ev(context, budget);
  const std::vector<CellValue> values{CellValue::number(3), CellValue::text("x"),
                                      CellValue::error(values::CellErrorKind::Na)};
  auto sorted = eval::sorted_argument_numbers(ev, *tree, values);
  ASSERT_FALSE(sorted);
  EXPECT_EQ(sorted.error(), values::CellErrorKind::Na);
}

// Evaluates in the mirror context with the given range-keyed cache.
CellValue eval_cached(Workbook& wb, eval::SortedRangeCache& cache, std::string_view text) {
  auto tree = wb.parse(text, wb.sheet());
  eval::MirrorContext context(eval::MirrorAccess{base::CellId(), wb.sheet(), &wb.mirror()});
  context.set_sorted_range_cache(&cache);
  auto r = eval::evaluate_sync(*tree, context);
  return r ? *r : CellValue::text("failure");
}

TEST(SortedRangeCache, SharedAcrossCallsAndStaleAfterWritesAndStructuralChanges) {
  Workbook wb({{"A1", "5"}, {"A2", "1"}, {"A3", "'t"}, {"A4", "3"}, {"B1", "9"}});
  eval::SortedRangeCache cache;
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE(A1:A4,1)")), "5");
  EXPECT_EQ(show(eval_cached(wb, cache, "=SMALL((A4:A1),1)")), "1");
  EXPECT_EQ(show(eval_cached(wb, cache, "=MEDIAN(Sheet1!A1:A4)")), "3");
  EXPECT_EQ(cache.misses(), 1u);
  EXPECT_EQ(cache.prepass_misses(), 1u);
  EXPECT_EQ(cache.hits(), 2u);
  // Two columns, a single cell and an array are not range-keyed.
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE(A1:B4,1)")), "9");
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE({1,2},1)")), "2");
  EXPECT_EQ(cache.size(), 1u);

  // A write to the column makes the entry stale.
  wb.mirror().set_value(*wb.cell_at("A2"), CellValue::number(10));
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE(A1:A4,1)")), "10");
  EXPECT_EQ(cache.misses(), 2u);
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE(A1:A4,1)")), "10");
  EXPECT_EQ(cache.hits(), 3u);

  // A structural change bumps every column's version of the sheet.
  wb.mirror().bump_column_version(wb.sheet(), 0);
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE(A1:A4,1)")), "10");
  EXPECT_EQ(cache.misses(), 3u);
  EXPECT_EQ(cache.hits(), 3u);

  // A data error falls back to the value cache and stores nothing.
  wb.mirror().set_value(*wb.cell_at("A3"), CellValue::error(values::CellErrorKind::Div0));
  EXPECT_EQ(show(eval_cached(wb, cache, "=LARGE(A1:A4,1)")), "#DIV/0!");
  EXPECT_EQ(cache.misses(), 3u);
}

TEST(SortedRangeCache, EvictsABatchWhenFull) {
  Workbook wb({{"A1", "1"}});
  eval::SortedRangeCache cache;
  const auto numbers = std::make_shared<const std::vector<double>>(std::vector<double>{1});
  for (std::uint32_t i = 0; i < eval::SortedRangeCache::kCapacity; ++i)
    cache.store(eval::SortedRangeKey{wb.sheet(), 1, i, i}, eval::SortedRangeEntry{numbers, {}});
  ASSERT_EQ(cache.size(), 10'000u);
  EXPECT_EQ(show(eval_cached(wb, cache, "=SMALL(A1:A1,1)")), "1");
  EXPECT_EQ(cache.size(), 9'001u);
  EXPECT_EQ(show(eval_cached(wb, cache, "=SMALL(A1:A1,1)")), "1");  // its own entry stayed
  EXPECT_EQ(cache.hits(), 1u);
}

}  // namespace
