#include "functions/sorted_cache.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "base/hash.h"
#include "functions/function_caches.h"
#include "functions/internal/cache_support.h"

namespace functions {
namespace {

struct Key {
  std::uint64_t hash;
  std::size_t count;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept {
    base::FxHasher h;
    h.add(k.hash);
    h.add(k.count);
    return h.finish();
  }
};

struct Entry {
  std::vector<double> collected;  // in collection order, to confirm a hit
  SortedNumbers sorted;
};

struct Cache {
  std::unordered_map<Key, Entry, KeyHash> map;
  bool taken = false;
};

Cache& thread_cache() {
  thread_local Cache cache;
  return cache;
}

constexpr std::size_t kInsertionLimit = 20;

void insertion_sort(double* a, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    double x = a[i];
    std::size_t j = i;
    for (; j > 0 && x < a[j - 1]; --j) a[j] = a[j - 1];
    a[j] = x;
  }
}

// Stable merge sort by "<" alone; it stays in bounds whatever the comparison
// answers, NaN included.
void merge_sort(double* a, double* buf, std::size_t n) {
  if (n <= kInsertionLimit) {
    insertion_sort(a, n);
    return;
  }
  std::size_t half = n / 2;
  merge_sort(a, buf, half);
  merge_sort(a + half, buf, n - half);
  std::size_t i = 0, j = half, k = 0;
  while (i < half && j < n) buf[k++] = a[j] < a[i] ? a[j++] : a[i++];
  while (i < half) buf[k++] = a[i++];
  while (j < n) buf[k++] = a[j++];
  std::copy(buf, buf + n, a);
}

bool same_numbers(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace

std::uint64_t sorted_content_hash(std::span<const double> numbers) {
  std::uint64_t h = 0;
  for (double x : numbers) h = (h + std::bit_cast<std::uint64_t>(x)) * 0xf1357aea2e62a9c5ULL;
  return std::rotl(h, 26);
}

std::expected<SortedNumbers, CellErrorKind> sorted_values_cached(std::span<const CellValue> values) {
  std::vector<double> collected;
  for (const CellValue& v : values) {
    if (v.is_error()) return std::unexpected(v.error_kind());
    if (v.is_number()) collected.push_back(v.as_number());
  }
  if (!function_caches_enabled()) {
    std::vector<double> buf(collected.size());
    merge_sort(collected.data(), buf.data(), collected.size());
    return std::make_shared<const std::vector<double>>(std::move(collected));
  }
  Key key{sorted_content_hash(collected), collected.size()};
  Cache& cache = thread_cache();
  internal::CacheBorrow hold(cache.taken, "sorted cache");
  if (auto it = cache.map.find(key); it != cache.map.end() && same_numbers(it->second.collected, collected))
    return it->second.sorted;

  std::vector<double> sorted = collected;
  std::vector<double> buf(sorted.size());
  merge_sort(sorted.data(), buf.data(), sorted.size());
  auto shared = std::make_shared<const std::vector<double>>(std::move(sorted));
  cache.map.insert_or_assign(key, Entry{std::move(collected), shared});
  return shared;
}

void clear_sorted_cache() {
  Cache& cache = thread_cache();
  internal::CacheBorrow hold(cache.taken, "sorted cache");
  if (!cache.map.empty()) cache.map.clear();
}

std::size_t sorted_cache_size() { return thread_cache().map.size(); }

}  // namespace functions
