#include "functions/frequency_cache.h"

#include <unordered_map>
#include <vector>

#include "functions/criteria_key.h"
#include "functions/function_caches.h"
#include "functions/internal/cache_support.h"
#include "functions/internal/frequency_cache.h"

namespace functions {
namespace {

using internal::FrequencySum;
using internal::SumAccumulator;

struct PairKey {
  std::uint64_t criteria_primary, criteria_count, values_primary, values_count;
  friend bool operator==(const PairKey&, const PairKey&) = default;
};

struct KeyHash {
  std::size_t operator()(const PairKey& k) const noexcept {
    base::FxHasher h;
    h.add(k.criteria_primary);
    h.add(k.criteria_count);
    h.add(k.values_primary);
    h.add(k.values_count);
    return h.finish();
  }
};

template <class V>
using KeyMap = std::unordered_map<CriteriaKey, V, CriteriaKeyHash>;

// An entry keeps its ranges' values: a fingerprint hit counts only when they
// equal the values asked about. The count map uses the pair key with an empty
// value side.
struct Entry {
  bool built = false;
  std::uint64_t criteria_check = 0;
  std::uint64_t values_check = 0;
  std::vector<CellValue> criteria;
  std::vector<CellValue> values;
  KeyMap<std::uint64_t> counts;
  KeyMap<SumAccumulator> sums;

  bool holds(const RangeFingerprint& cfp, const RangeFingerprint& vfp, std::span<const CellValue> c,
             std::span<const CellValue> v) const {
    return built && criteria_check == cfp.check && values_check == vfp.check && internal::same_values(criteria, c) &&
           internal::same_values(values, v);
  }
  void reset(const RangeFingerprint& cfp, const RangeFingerprint& vfp, std::span<const CellValue> c,
             std::span<const CellValue> v) {
    built = true;
    criteria_check = cfp.check;
    values_check = vfp.check;
    criteria.assign(c.begin(), c.end());
    values.assign(v.begin(), v.end());
    counts.clear();
    sums.clear();
  }
};

using Map = std::unordered_map<PairKey, Entry, KeyHash>;

struct Caches {
  Map count;
  Map sum;
  bool count_taken = false;
  bool sum_taken = false;
};

Caches& caches() {
  thread_local Caches c;
  return c;
}

bool is_empty_text_key(const CriteriaKey& k) { return k.kind() == CriteriaKey::Kind::Text && k.text().empty(); }

// The entries a criterion selects: its key, and for the empty text also the
// key of empty cells, in that order.
template <class V, class F>
void for_matching(const KeyMap<V>& map, const CellValue& criterion, F f) {
  CriteriaKey k = criteria_key(criterion);
  if (auto it = map.find(k); it != map.end()) f(it->second);
  if (is_empty_text_key(k))
    if (auto it = map.find(CriteriaKey::empty()); it != map.end()) f(it->second);
}

}  // namespace

namespace internal {

std::uint64_t count_frequency_lookup_with(const RangeFingerprint& fp, std::span<const CellValue> range,
                                          const CellValue& criterion) {
  Caches& c = caches();
  CacheBorrow hold(c.count_taken, "count frequency cache");
  static const RangeFingerprint kNone{};
  Entry fresh;
  Entry& entry = function_caches_enabled() ? c.count[PairKey{fp.primary, fp.count, 0, 0}] : fresh;
  if (!entry.holds(fp, kNone, range, {})) {
    entry.reset(fp, kNone, range, {});
    for (const CellValue& v : range) ++entry.counts[criteria_key(v)];
  }
  std::uint64_t n = 0;
  for_matching(entry.counts, criterion, [&](std::uint64_t x) { n += x; });
  return n;
}

FrequencySum sum_frequency_lookup_with(const RangeFingerprint& criteria_fp, const RangeFingerprint& values_fp,
                                       std::span<const CellValue> criteria_range,
                                       std::span<const CellValue> value_range, const CellValue& criterion) {
  Caches& c = caches();
  CacheBorrow hold(c.sum_taken, "sum frequency cache");
  Entry fresh;
  Entry& entry = function_caches_enabled()
                     ? c.sum[PairKey{criteria_fp.primary, criteria_fp.count, values_fp.primary, values_fp.count}]
                     : fresh;
  if (!entry.holds(criteria_fp, values_fp, criteria_range, value_range)) {
    entry.reset(criteria_fp, values_fp, criteria_range, value_range);
    std::size_t pairs = std::min(criteria_range.size(), value_range.size());
    for (std::size_t i = 0; i < pairs; ++i) entry.sums[criteria_key(criteria_range[i])].add(value_range[i]);
  }
  FrequencySum out{0.0, 0};
  double total = 0;
  bool failed = false;
  for_matching(entry.sums, criterion, [&](const SumAccumulator& a) {
    if (failed) return;
    if (a.has_error) {
      out.sum = std::unexpected(a.error);
      failed = true;
      return;
    }
    total += a.sum();
    out.count += a.count;
  });
  if (!failed) out.sum = total;
  return out;
}

void clear_frequency_caches() {
  Caches& c = caches();
  {
    CacheBorrow hold(c.count_taken, "count frequency cache");
    if (!c.count.empty()) c.count.clear();
  }
  CacheBorrow hold(c.sum_taken, "sum frequency cache");
  if (!c.sum.empty()) c.sum.clear();
}

}  // namespace internal

std::uint64_t count_frequency_lookup(std::span<const CellValue> range, const CellValue& criterion) {
  return internal::count_frequency_lookup_with(fingerprint_range(range), range, criterion);
}

std::expected<double, CellErrorKind> sum_frequency_lookup(std::span<const CellValue> criteria_range,
                                                          std::span<const CellValue> value_range,
                                                          const CellValue& criterion) {
  return internal::sum_frequency_lookup_with(fingerprint_range(criteria_range), fingerprint_range(value_range),
                                             criteria_range, value_range, criterion)
      .sum;
}

std::expected<std::pair<double, std::uint64_t>, CellErrorKind> average_frequency_lookup(
    std::span<const CellValue> criteria_range, std::span<const CellValue> value_range, const CellValue& criterion) {
  auto r = internal::sum_frequency_lookup_with(fingerprint_range(criteria_range), fingerprint_range(value_range),
                                               criteria_range, value_range, criterion);
  if (!r.sum) return std::unexpected(r.sum.error());
  return std::pair{*r.sum, r.count};
}

}  // namespace functions
