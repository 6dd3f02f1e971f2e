// The per-thread caches of the conditional aggregates: run tokens, column
// indexes, bitmasks, frequency groups and sumifs tables. Expected answers
// are hand counts over the small ranges built in each test.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/fault.h"
#include "functions/bitmask_cache.h"
#include "functions/column_index.h"
#include "functions/frequency_cache.h"
#include "functions/function_caches.h"
#include "functions/internal/frequency_cache.h"
#include "functions/row_bitset.h"
#include "functions/sorted_cache.h"
#include "functions/sumifs_cache.h"
#include "support.h"

namespace {

using namespace test_support;
using namespace functions;

std::vector<std::uint32_t> positions(const RowBitset& b) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < b.bit_length; ++i)
    if (b.test(i)) out.push_back(i);
  return out;
}

TEST(RowBitset, OnesAndAnd) {
  EXPECT_TRUE(all_ones_bitset(0).words.empty());
  EXPECT_EQ(all_ones_bitset(64).words, (std::vector<std::uint64_t>{~0ULL}));
  EXPECT_EQ(all_ones_bitset(70).words, (std::vector<std::uint64_t>{~0ULL, 0x3F}));
  EXPECT_EQ(all_ones_bitset(130).count(), 130u);

  // A mask of 10 bits ANDed with 8 stored bits keeps positions 0-7 as stored.
  RowBitset mask = all_ones_bitset(10);
  RowBitset stored = RowBitset::zeros(8);
  for (std::uint32_t i : {1u, 3u, 7u}) stored.set(i);
  mask.and_with(stored);
  EXPECT_EQ(positions(mask), (std::vector<std::uint32_t>{1, 3, 7}));

  // Bits of the other set beyond the mask are ignored; across words too.
  RowBitset small = all_ones_bitset(5);
  small.and_with(all_ones_bitset(200));
  EXPECT_EQ(small, all_ones_bitset(5));
  RowBitset wide = all_ones_bitset(200);
  wide.and_with(all_ones_bitset(65));
  EXPECT_EQ(wide.count(), 65u);
  EXPECT_EQ(wide.bit_length, 200u);
  EXPECT_THROW(RowBitset::zeros(3).set(3), base::Fault);
}

TEST(ColumnIndex, KeysSelectCells) {
  clear_function_caches();
  CellValue range = arr({{num(5)}, {txt("5")}, {txt(" 5 ")}, {txt("")}, {null()}, {txt("ABC")}, {txt("abc ")},
                         {num(6)}, {txt("abc")}});
  SharedColumnIndex index = column_index_for_array(range);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->count, 9u);
  EXPECT_EQ(positions(build_column_bitset(*index, num(5))), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(positions(build_column_bitset(*index, txt(""))), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_EQ(positions(build_column_bitset(*index, null())), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(positions(build_column_bitset(*index, txt("abc"))), (std::vector<std::uint32_t>{5, 8}));
  EXPECT_TRUE(positions(build_column_bitset(*index, num(7))).empty());
  EXPECT_EQ(column_index_for_array(num(1)), nullptr);
}

TEST(ColumnIndex, EntriesByArrayAndByRange) {
  clear_function_caches();
  CellValue a = arr({{num(1)}, {num(2)}});
  CellValue b = arr({{num(1)}, {num(2)}});
  EXPECT_EQ(column_index_for_array(a), column_index_for_array(a));
  EXPECT_NE(column_index_for_array(a), column_index_for_array(b));

  base::SheetId sheet(1, 2);
  std::vector<CellValue> first = {num(1), num(1)};
  std::vector<CellValue> second = {num(2)};
  ColumnRangeId whole{sheet, 0, 0, 0xFFFFFFFF};
  ColumnRangeId rows{sheet, 0, 0, 999};
  auto w = column_index_for_range(whole, 1, first);
  auto r = column_index_for_range(rows, 1, first);
  EXPECT_NE(w, r);
  // A hit within one column version never reads the values again...
  EXPECT_EQ(column_index_for_range(whole, 1, second), w);
  // ...and a new version builds afresh.
  auto rebuilt = column_index_for_range(whole, 2, second);
  EXPECT_NE(rebuilt, w);
  EXPECT_EQ(rebuilt->count, 1u);
  EXPECT_EQ(positions(build_column_bitset(*rebuilt, num(2))), (std::vector<std::uint32_t>{0}));
}

TEST(RunToken, NewRunOrEngineSeesNoEntry) {
  const std::uint64_t engine1 = new_cache_engine_id();
  const std::uint64_t engine2 = new_cache_engine_id();
  EXPECT_NE(engine1, engine2);
  base::SheetId sheet(7, 7);  // both engines use the same sheet ids
  ColumnRangeId id{sheet, 3, 0, 9};
  std::vector<CellValue> run1_values = {txt("a"), txt("b")};
  std::vector<CellValue> run2_values = {txt("b"), txt("b")};
  std::vector<CellValue> sum_values = {num(1), num(2)};

  auto fill_run = [&](CacheRunToken token) -> SharedColumnIndex {
    enter_cache_run(token);
    auto index = column_index_for_range(id, 1, run1_values);
    StoredRange crit{run1_values, 1};
    CriteriaKey b = criteria_key(txt("b"));
    EXPECT_EQ(sumifs_cached({&crit, 1}, StoredRange{sum_values, 1}, 2, {&b, 1}).value, 2);
    EXPECT_TRUE(sorted_values_cached(sum_values).has_value());
    return index;
  };
  auto next_run_sees_nothing = [&](CacheRunToken token, const SharedColumnIndex& old) {
    enter_cache_run(token);
    EXPECT_EQ(sorted_cache_size(), 0u);
    // Same location, same column version as before: only the token empties it.
    auto index = column_index_for_range(id, 1, run2_values);
    EXPECT_NE(index, old);
    EXPECT_EQ(positions(build_column_bitset(*index, txt("b"))), (std::vector<std::uint32_t>{0, 1}));
    StoredRange crit{run2_values, 1};
    CriteriaKey b = criteria_key(txt("b"));
    EXPECT_EQ(sumifs_cached({&crit, 1}, StoredRange{sum_values, 1}, 2, {&b, 1}).value, 3);
  };

  // A worker thread serving run 1, then run 2 of the same engine, then the
  // first run of another engine.
  std::thread worker([&] {
    auto old = fill_run({engine1, 1});
    auto again = column_index_for_range(id, 1, run2_values);
    EXPECT_EQ(again, old);  // within one run the entry serves
    enter_cache_run({engine1, 1});
    EXPECT_EQ(column_index_for_range(id, 1, run2_values), old);
    next_run_sees_nothing({engine1, 2}, old);

    old = fill_run({engine2, 5});
    next_run_sees_nothing({engine1, 2}, old);
    clear_function_caches();
  });
  worker.join();
}

TEST(BitmaskCache, MatchesAndReuses) {
  clear_function_caches();
  CellValue range = arr({{num(1), num(5), txt("x"), num(12)}, {num(50), null(), txt("10"), num(-3)}});
  RowBitset mask = all_ones_bitset(8);
  apply_cached_criterion_mask(mask, range, txt(">4"));
  EXPECT_EQ(positions(mask), (std::vector<std::uint32_t>{1, 3, 4}));
  // The second use ANDs the stored set; a second criterion narrows it.
  apply_cached_criterion_mask(mask, range, txt(">4"));
  apply_cached_criterion_mask(mask, range, txt("<=12"));
  EXPECT_EQ(positions(mask), (std::vector<std::uint32_t>{1, 3}));

  // A wider mask over the same range: its extra positions clear.
  RowBitset wide = all_ones_bitset(10);
  apply_cached_criterion_mask(wide, range, txt("<>"));
  EXPECT_EQ(positions(wide), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 6, 7}));
  RowBitset wide2 = all_ones_bitset(10);
  apply_cached_criterion_mask(wide2, range, txt("<>"));
  EXPECT_EQ(wide2, wide);

  // A single value is a range of one.
  RowBitset one = all_ones_bitset(1);
  apply_cached_criterion_mask(one, txt("apple"), txt("a*"));
  EXPECT_EQ(positions(one), (std::vector<std::uint32_t>{0}));
  apply_cached_criterion_mask(one, txt("pear"), txt("a*"));
  EXPECT_TRUE(positions(one).empty());
  // Letter case makes another entry with the same answer.
  RowBitset upper = all_ones_bitset(1);
  apply_cached_criterion_mask(upper, txt("apple"), txt("A*"));
  EXPECT_EQ(positions(upper), (std::vector<std::uint32_t>{0}));
}

TEST(FrequencyCache, CountsByKey) {
  clear_function_caches();
  std::vector<CellValue> range = {num(5),   txt("5"), txt(" 5 "), txt(""), null(), err(CellErrorKind::Na, "a"),
                                  err(CellErrorKind::Na), err(CellErrorKind::Ref), txt("ABC")};
  EXPECT_EQ(count_frequency_lookup(range, num(5)), 3u);
  EXPECT_EQ(count_frequency_lookup(range, txt("")), 2u);
  EXPECT_EQ(count_frequency_lookup(range, null()), 1u);
  EXPECT_EQ(count_frequency_lookup(range, err(CellErrorKind::Na)), 2u);
  EXPECT_EQ(count_frequency_lookup(range, txt("abc")), 1u);
  EXPECT_EQ(count_frequency_lookup(range, num(9)), 0u);

  // A changed value changes the fingerprint and the answer.
  range[0] = num(9);
  EXPECT_EQ(count_frequency_lookup(range, num(5)), 2u);
  EXPECT_EQ(count_frequency_lookup(range, num(9)), 1u);
}

TEST(FrequencyCache, Sums) {
  clear_function_caches();
  std::vector<CellValue> keys(10, txt("k"));
  std::vector<CellValue> tenths(10, num(0.1));
  auto sum = sum_frequency_lookup(keys, tenths, txt("K"));
  ASSERT_TRUE(sum);
  EXPECT_EQ(*sum, 1.0);  // compensated; a plain sum gives 0.9999999999999999

  // Only as many pairs as the shorter list.
  std::vector<CellValue> five = {num(1), num(1), num(1), num(1), num(1)};
  EXPECT_EQ(*sum_frequency_lookup(keys, five, txt("k")), 5);
  auto avg = average_frequency_lookup(keys, five, txt("k"));
  ASSERT_TRUE(avg);
  EXPECT_EQ(avg->first, 5);
  EXPECT_EQ(avg->second, 5u);

  // The first error of a group wins; errors of other groups do not matter.
  std::vector<CellValue> crit = {txt("a"), txt("b"), txt("a"), txt("a"), null(), txt("")};
  std::vector<CellValue> vals = {num(1), err(CellErrorKind::Ref), err(CellErrorKind::Div0), err(CellErrorKind::Na),
                                 num(4), txt("8")};
  auto a = sum_frequency_lookup(crit, vals, txt("a"));
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), CellErrorKind::Div0);
  EXPECT_EQ(*sum_frequency_lookup(crit, vals, txt("")), 4);  // empty text takes empty cells
  EXPECT_EQ(*sum_frequency_lookup(crit, vals, null()), 4);
  EXPECT_EQ(*sum_frequency_lookup(crit, vals, txt("zz")), 0);
  auto none = average_frequency_lookup(crit, vals, txt("zz"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->second, 0u);
}

// Two different ranges forced onto one fingerprint: the stored values decide,
// so each gets its own right answer.
TEST(FrequencyCache, FingerprintCollisionStaysRight) {
  clear_function_caches();
  const RangeFingerprint same{0x1234, 0x5678, 3};
  std::vector<CellValue> first = {num(1), num(1), num(2)};
  std::vector<CellValue> second = {num(2), num(2), num(2)};
  using internal::count_frequency_lookup_with;
  EXPECT_EQ(count_frequency_lookup_with(same, first, num(2)), 1u);
  EXPECT_EQ(count_frequency_lookup_with(same, second, num(2)), 3u);
  EXPECT_EQ(count_frequency_lookup_with(same, first, num(1)), 2u);

  using internal::sum_frequency_lookup_with;
  std::vector<CellValue> values = {num(10), num(20), num(30)};
  EXPECT_EQ(*sum_frequency_lookup_with(same, same, first, values, num(1)).sum, 30);
  EXPECT_EQ(*sum_frequency_lookup_with(same, same, second, values, num(1)).sum, 0);
  EXPECT_EQ(*sum_frequency_lookup_with(same, same, first, second, num(1)).sum, 4);
}

TEST(SumifsCache, GroupsAndQueries) {
  clear_function_caches();
  std::vector<CellValue> region = {txt("n"), txt("s"), txt("n"), null(), txt(""), txt("N"), txt("s")};
  std::vector<CellValue> kind = {num(1), num(1), num(2), num(1), num(1), num(1)};  // one short
  std::vector<CellValue> amount = {num(10), num(20), num(30), num(40), num(50), txt("60"), err(CellErrorKind::Na)};
  StoredRange crit[] = {{region, 1}, {kind, 1}};
  StoredRange vals{amount, 1};
  auto q = [&](CellValue a, CellValue b) {
    CriteriaKey keys[] = {criteria_key(a), criteria_key(b)};
    return sumifs_cached(crit, vals, 7, keys);
  };
  EXPECT_EQ(q(txt("N"), num(1)).value, 10);  // the text "60" adds nothing
  EXPECT_EQ(q(txt("n"), num(2)).value, 30);
  EXPECT_EQ(q(txt(""), num(1)).value, 90);   // empty text takes empty cells
  EXPECT_EQ(q(null(), num(1)).value, 40);    // an empty cell takes only empty cells
  EXPECT_EQ(q(txt("q"), num(1)).value, 0);
  // Row 6 lies past the kind range's end, so its kind is empty.
  SumifsResult err_row = q(txt("s"), txt(""));
  EXPECT_TRUE(err_row.is_error);
  EXPECT_EQ(err_row.error, CellErrorKind::Na);

  // The table was built once: changing the cells in place (same storage, same
  // version) is not seen...
  amount[0] = num(1000);
  EXPECT_EQ(q(txt("n"), num(1)).value, 10);
  // ...while a new column version builds a new table.
  StoredRange fresh{amount, 2};
  CriteriaKey keys[] = {criteria_key(txt("n")), criteria_key(num(1))};
  EXPECT_EQ(sumifs_cached(crit, fresh, 7, keys).value, 1000);

  // No criteria ranges: one group of all rows.
  std::vector<CellValue> nums = {num(1), num(2), txt("x")};
  EXPECT_EQ(sumifs_cached({}, StoredRange{nums, 1}, 3, {}).value, 3);
}

TEST(SumifsCache, ErrorGroupAndEmptyTextOrder) {
  clear_function_caches();
  // An error in an earlier row of the group wins over later numbers; with the
  // empty text, the empty-text group is met before the empty-cell group.
  std::vector<CellValue> c = {txt(""), null(), txt("a"), txt("a")};
  std::vector<CellValue> v = {err(CellErrorKind::Div0), err(CellErrorKind::Ref), err(CellErrorKind::Num), num(3)};
  CriteriaKey empty_text = criteria_key(txt(""));
  CriteriaKey a = criteria_key(txt("a"));
  StoredRange crit{c, 1};
  SumifsResult r = sumifs_cached({&crit, 1}, StoredRange{v, 1}, 4, {&empty_text, 1});
  EXPECT_TRUE(r.is_error);
  EXPECT_EQ(r.error, CellErrorKind::Div0);
  r = sumifs_cached({&crit, 1}, StoredRange{v, 1}, 4, {&a, 1});
  EXPECT_TRUE(r.is_error);
  EXPECT_EQ(r.error, CellErrorKind::Num);
}

TEST(SumifsCache, SeededTablesAreSharedReadOnly) {
  static_assert(std::is_const_v<SharedSumifsTable::element_type>);
  clear_function_caches();
  std::vector<CellValue> c = {txt("x"), txt("y"), txt("x")};
  std::vector<CellValue> v = {num(1), num(2), num(4)};
  StoredRange crit{c, 1};
  StoredRange vals{v, 1};
  CriteriaKey empty = CriteriaKey::empty();
  sumifs_cached({&crit, 1}, vals, 3, {&empty, 1});  // warm-up, as the pre-pass does
  SumifsEntries entries = take_sumifs_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(take_sumifs_entries().empty());
  const SumifsTable* table = entries[0].second.get();

  // Another engine's table under the same key already on a worker stays.
  std::vector<CellValue> other = {num(100), num(100), num(100)};
  SumifsKey key = entries[0].first;

  auto worker = [&](bool has_own, double want_x) {
    enter_cache_run({new_cache_engine_id(), 1});
    if (has_own) {
      CriteriaKey x = criteria_key(txt("x"));
      // Build a different table under the seeded key: same storage and
      // version, different contents behind it.
      std::vector<CellValue> saved = v;
      std::copy(other.begin(), other.end(), v.begin());
      EXPECT_EQ(sumifs_cached({&crit, 1}, vals, 3, {&x, 1}).value, 200);
      std::copy(saved.begin(), saved.end(), v.begin());
    }
    seed_sumifs_entries(entries);
    CriteriaKey x = criteria_key(txt("x"));
    EXPECT_EQ(sumifs_cached({&crit, 1}, vals, 3, {&x, 1}).value, want_x);
    SumifsEntries mine = take_sumifs_entries();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].first, key);
    EXPECT_EQ(mine[0].second.get() == table, !has_own);
  };
  std::thread a([&] { worker(false, 5); });
  a.join();
  std::thread b([&] { worker(false, 5); });
  b.join();
  std::thread own([&] { worker(true, 200); });
  own.join();
  EXPECT_EQ(entries[0].second.use_count(), 1);
}

}  // namespace
