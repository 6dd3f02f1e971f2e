// The per-thread sorted-values cache: answers equal a fresh sort, hits share
// one list, collisions never answer for other numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <thread>
#include <vector>

#include "functions/sorted_cache.h"
#include "support.h"

namespace {

using namespace test_support;
using functions::clear_sorted_cache;
using functions::sorted_cache_size;
using functions::sorted_values_cached;

std::vector<CellValue> numbers(const std::vector<double>& xs) {
  std::vector<CellValue> out;
  for (double x : xs) out.push_back(num(x));
  return out;
}

TEST(SortedCache, SortsOnceAndShares) {
  clear_sorted_cache();
  std::vector<CellValue> vals = {num(3), txt("9"), num(-1), boolean(true), null(), num(2), arr({{num(0)}})};
  auto first = sorted_values_cached(vals);
  ASSERT_TRUE(first);
  EXPECT_EQ(**first, (std::vector<double>{-1, 2, 3}));
  auto second = sorted_values_cached(vals);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->get(), second->get());
  EXPECT_EQ(sorted_cache_size(), 1u);

  // Only texts: an empty list.
  auto none = sorted_values_cached(std::vector<CellValue>{txt("a"), txt("b")});
  ASSERT_TRUE(none);
  EXPECT_TRUE((*none)->empty());

  // A list outlives the cache that handed it out.
  clear_sorted_cache();
  EXPECT_EQ(sorted_cache_size(), 0u);
  EXPECT_EQ(**first, (std::vector<double>{-1, 2, 3}));
}

TEST(SortedCache, ErrorsStoreNothing) {
  clear_sorted_cache();
  std::vector<CellValue> vals = {num(1), err(CellErrorKind::Div0), err(CellErrorKind::Na)};
  auto r = sorted_values_cached(vals);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CellErrorKind::Div0);
  EXPECT_EQ(sorted_cache_size(), 0u);
}

TEST(SortedCache, LargeListsMatchAStableSort) {
  clear_sorted_cache();
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> d(-50, 50);  // many ties
  for (std::size_t n : {0u, 1u, 19u, 20u, 21u, 64u, 1000u}) {
    std::vector<double> xs(n);
    for (double& x : xs) x = d(rng) / 4.0;
    auto got = sorted_values_cached(numbers(xs));
    ASSERT_TRUE(got);
    std::vector<double> want = xs;
    std::stable_sort(want.begin(), want.end());
    EXPECT_EQ(**got, want) << n;
  }
}

TEST(SortedCache, NegativeZeroAndNaN) {
  clear_sorted_cache();
  auto a = sorted_values_cached(numbers({1, -0.0}));
  auto b = sorted_values_cached(numbers({1, 0.0}));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->get(), b->get());
  EXPECT_TRUE(std::signbit((**a)[0]));
  EXPECT_FALSE(std::signbit((**b)[0]));
  EXPECT_EQ(sorted_cache_size(), 2u);

  // NaN equals nothing, so the same list never hits; sorting still stays in
  // bounds and keeps every element.
  std::vector<double> with_nan(50, 1.0);
  with_nan[10] = NAN;
  with_nan[40] = -3;
  auto x = sorted_values_cached(numbers(with_nan));
  auto y = sorted_values_cached(numbers(with_nan));
  ASSERT_TRUE(x && y);
  EXPECT_NE(x->get(), y->get());
  EXPECT_EQ((*x)->size(), 50u);
}

TEST(SortedCache, CollidingKeysNeverShareAnswers) {
  // For two numbers the hash is rotl((b1 * K + b2) * K, 26) over their bit
  // patterns, so (b1 - 1, b2 + K) collides with (b1, b2).
  constexpr std::uint64_t K = 0xf1357aea2e62a9c5ULL;
  std::uint64_t b1 = std::bit_cast<std::uint64_t>(3.0), b2 = std::bit_cast<std::uint64_t>(5.0);
  double x1 = std::bit_cast<double>(b1 - 1), x2 = std::bit_cast<double>(b2 + K);
  ASSERT_FALSE(std::isnan(x2));
  std::vector<double> p = {3.0, 5.0}, q = {x1, x2};
  ASSERT_EQ(functions::sorted_content_hash(p), functions::sorted_content_hash(q));

  clear_sorted_cache();
  auto a = sorted_values_cached(numbers(p));
  auto b = sorted_values_cached(numbers(q));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(**a, (std::vector<double>{3, 5}));
  std::vector<double> want_q = q;
  std::sort(want_q.begin(), want_q.end());
  EXPECT_EQ(**b, want_q);
  EXPECT_EQ(sorted_cache_size(), 1u);  // the later list replaced the earlier
  auto again = sorted_values_cached(numbers(p));
  EXPECT_EQ(**again, (std::vector<double>{3, 5}));
}

TEST(SortedCache, PerThread) {
  clear_sorted_cache();
  auto mine = sorted_values_cached(numbers({2, 1}));
  ASSERT_TRUE(mine);
  std::size_t other_size = 99;
  std::thread t([&] {
    other_size = sorted_cache_size();
    clear_sorted_cache();
  });
  t.join();
  EXPECT_EQ(other_size, 0u);
  EXPECT_EQ(sorted_cache_size(), 1u);
}

}  // namespace
