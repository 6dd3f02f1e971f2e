#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <random>

#include "base/fault.h"
#include "functions/function_caches.h"

#include "common/workbook_fixture.h"
#include "scheduler/parallel_levels.h"

namespace {

using eval_test::RecalcBook;
using eval_test::SheetCells;
using eval_test::show;

constexpr int kInputRows = 300;
constexpr int kFormulaCols = 50;
constexpr int kFormulaRows = 200;  // 10,000 formulas

std::string col_name(int c) { return base::col_to_letter_string(static_cast<std::uint32_t>(c)); }

// Random formulas over five input columns and the formula columns to their
// left, so the levels read what earlier levels wrote; the mix goes through
// the range store, the lookup indexes and the sorted and per-thread caches.
SheetCells random_book(std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  SheetCells sheet{"Sheet1", {}, 0, 0};
  const char* words[] = {"apple", "pear", "fig", "", "Apple", "42"};
  for (int r = 1; r <= kInputRows; ++r)
    for (int c = 0; c < 5; ++c) {
      std::string v;
      switch (pick(6)) {
        case 0: v = words[pick(6)]; break;
        case 1: v = pick(2) ? "TRUE" : "FALSE"; break;
        default: v = fmt::format("{}", pick(200) - 50);
      }
      if (!v.empty()) sheet.cells.emplace_back(fmt::format("{}{}", col_name(c), r), v);
    }
  for (int fc = 0; fc < kFormulaCols; ++fc) {
    const int col = 6 + fc;
    for (int r = 1; r <= kFormulaRows; ++r) {
      // A cell: an input, or a formula cell in an earlier formula column.
      auto ref = [&] {
        const int c = fc > 0 && pick(3) == 0 ? 6 + pick(fc) : pick(5);
        return fmt::format("{}{}", col_name(c), 1 + pick(c >= 6 ? kFormulaRows : kInputRows));
      };
      auto range = [&] {
        const int c = pick(5);
        const int a = 1 + pick(kInputRows - 20);
        return fmt::format("{0}{1}:{0}{2}", col_name(c), a, a + pick(20));
      };
      // Two ranges of one height, as SUMIFS and COUNTIFS require.
      auto range_pair = [&] {
        const int h = pick(20);
        const int a = 1 + pick(kInputRows - 20), b = 1 + pick(kInputRows - 20);
        const std::string ca = col_name(pick(5)), cb = col_name(pick(5));
        return std::pair{fmt::format("{0}{1}:{0}{2}", ca, a, a + h), fmt::format("{0}{1}:{0}{2}", cb, b, b + h)};
      };
      std::string f;
      switch (pick(14)) {
        case 0: f = fmt::format("={}+{}*2", ref(), ref()); break;
        case 1: f = fmt::format("=SUM({})+{}", range(), ref()); break;
        case 2: {
          const auto [values, criteria] = range_pair();
          f = fmt::format("=SUMIFS({0},{1},\">{2}\")", values, criteria, pick(100));
          break;
        }
        case 3: f = fmt::format("=COUNTIF({},\"{}\")", range(), words[pick(6)]); break;
        case 4: f = fmt::format("=VLOOKUP({},A1:C{},2,FALSE)", ref(), kInputRows); break;
        case 5: f = fmt::format("=MATCH({},B1:B{},0)", ref(), kInputRows); break;
        case 6: f = fmt::format("=XLOOKUP({},C1:C{},D1:D{},\"none\")", ref(), kInputRows, kInputRows); break;
        case 7: f = fmt::format("=SMALL({},{})", range(), 1 + pick(4)); break;
        case 8: f = fmt::format("=RANK({},{})", ref(), range()); break;
        case 9: f = fmt::format("=IFERROR(1/({}-{}),\"div\")", ref(), ref()); break;
        case 10: f = fmt::format("=CONCAT(UPPER({}),LEN({}))", ref(), ref()); break;
        case 11: f = fmt::format("=IF({}>{},AVERAGE({}),MAX({}))", ref(), ref(), range(), range()); break;
        case 12: {
          const auto [first, second] = range_pair();
          f = fmt::format("=COUNTIFS({},\">0\",{},\"<50\")", first, second);
          break;
        }
        default: f = fmt::format("=AVERAGEIF({},\"<{}\")", range(), pick(100)); break;
      }
      sheet.cells.emplace_back(fmt::format("{}{}", col_name(col), r), std::move(f));
    }
  }
  return sheet;
}

// The report without the metrics, which count the paths taken.
std::string report(scheduler::RecalcResult r) {
  r.metrics = {};
  return r.serialize();
}

class ModeGuard {
 public:
  ~ModeGuard() { scheduler::set_level_mode(scheduler::LevelMode::Auto); }
};

TEST(ParallelLevels, RandomFormulasGiveTheSequentialValuesAndReports) {
  ModeGuard guard;
  const SheetCells cells = random_book(20261217);
  scheduler::set_level_mode(scheduler::LevelMode::Sequential);
  RecalcBook seq({cells});
  scheduler::set_level_mode(scheduler::LevelMode::Parallel);
  RecalcBook par({cells});
  EXPECT_EQ(par.first().metrics.levels_sequential, 0u);
  EXPECT_GT(par.first().metrics.levels_parallel, 1u);
  EXPECT_EQ(par.first().metrics.parallel_batch_cells, std::uint64_t{kFormulaCols} * kFormulaRows);
  EXPECT_EQ(seq.first().metrics.levels_parallel, 0u);
  EXPECT_EQ(report(seq.first()), report(par.first()));
  EXPECT_EQ(seq.first().metrics.cells_evaluated, par.first().metrics.cells_evaluated);
  EXPECT_EQ(seq.first().metrics.cells_with_errors, par.first().metrics.cells_with_errors);
  // The comparison means something only when most formulas give values.
  EXPECT_LT(seq.first().metrics.cells_with_errors * 4, seq.first().metrics.cells_evaluated)
      << seq.first().metrics.cells_with_errors;

  auto same_values = [&] {
    int differ = 0;
    for (const auto& [ref, text] : cells.cells)
      if (text.starts_with("=") && show(seq.value(ref)) != show(par.value(ref)) && ++differ < 5)
        ADD_FAILURE() << ref << " " << text << ": " << show(seq.value(ref)) << " vs " << show(par.value(ref));
    return differ == 0;
  };
  EXPECT_TRUE(same_values());

  // Edits recalculated incrementally, each path on its own book.
  std::mt19937 rng(7);
  for (int i = 0; i < 5; ++i) {
    const std::string at = fmt::format("{}{}", col_name(static_cast<int>(rng() % 5)), 1 + rng() % kInputRows);
    const std::string v = fmt::format("{}", static_cast<int>(rng() % 100));
    scheduler::set_level_mode(scheduler::LevelMode::Sequential);
    auto a = seq.set(at, v);
    scheduler::set_level_mode(scheduler::LevelMode::Parallel);
    auto b = par.set(at, v);
    EXPECT_EQ(report(a), report(b)) << at;
  }
  EXPECT_TRUE(same_values());
}

TEST(ParallelLevels, SizeChoosesThePathUnlessForced) {
  ModeGuard guard;
  EXPECT_FALSE(scheduler::level_goes_parallel(499));
  EXPECT_TRUE(scheduler::level_goes_parallel(500));
  scheduler::set_level_mode(scheduler::LevelMode::Sequential);
  EXPECT_FALSE(scheduler::level_goes_parallel(100'000));
  scheduler::set_level_mode(scheduler::LevelMode::Parallel);
  EXPECT_TRUE(scheduler::level_goes_parallel(1));
}

TEST(ParallelLevels, AWideLevelInAutoModeRunsOnThePool) {
  std::vector<std::pair<std::string, std::string>> cells{{"A1", "3"}};
  for (int r = 1; r <= 600; ++r) cells.emplace_back(fmt::format("B{}", r), fmt::format("=A$1*{}", r));
  RecalcBook book({SheetCells{"Sheet1", cells, 0, 0}});
  EXPECT_EQ(book.first().metrics.levels_parallel, 1u);
  EXPECT_EQ(book.first().metrics.parallel_batch_cells, 600u);
  auto r = book.set("A1", "2");
  EXPECT_EQ(r.changed_cells.size(), 601u);
  EXPECT_EQ(show(book.value("B600")), "1200");
}

}  // namespace

namespace {

TEST(ParallelLevels, TheFaultOfTheEarliestTaskIsRaisedOnce) {
  constexpr std::size_t kCount = 5'000;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::atomic<int>> ran(kCount);
    try {
      scheduler::for_each_on_pool(kCount, [&](std::size_t i) {
        ran[i].fetch_add(1);
        if (i == 4'000 || i == 1'234 || i == 2'500) throw base::Fault(fmt::format("cell {}", i));
      });
      ADD_FAILURE() << "no fault raised";
    } catch (const base::Fault& f) {
      EXPECT_STREQ(f.what(), "cell 1234");
    }
    // Every task before the first fault ran, exactly once.
    for (std::size_t i = 0; i <= 1'234; ++i) ASSERT_EQ(ran[i].load(), 1) << i;
  }
}

TEST(ParallelLevels, PoolThreadsEnterTheCallersCacheRun) {
  const functions::CacheRunToken token{functions::new_cache_engine_id(), 7};
  functions::enter_cache_run(token);
  std::atomic<int> other{0};
  scheduler::for_each_on_pool(2'000, [&](std::size_t) {
    if (!(functions::current_cache_run() == token)) other.fetch_add(1);
  });
  EXPECT_EQ(other.load(), 0);
}

}  // namespace
