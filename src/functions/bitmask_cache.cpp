#include "functions/bitmask_cache.h"

#include <unordered_map>

#include "base/saturating_cast.h"
#include "functions/collect.h"
#include "functions/criteria_rows.h"
#include "functions/function_caches.h"
#include "functions/internal/cache_support.h"
#include "values/compare.h"

namespace functions {
namespace {

using values::CellValue;

struct Key {
  std::uint64_t range;  // an array's storage address, or a single value's hash
  std::uint64_t length;
  std::uint64_t criterion;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept {
    base::FxHasher h;
    h.add(k.range);
    h.add(k.length);
    h.add(k.criterion);
    return h.finish();
  }
};

struct Entry {
  RowBitset bits;
  CellValue criterion;
  CellValue range;  // an array range, kept so its address stays its own
};

struct Cache {
  std::unordered_map<Key, Entry, KeyHash> map;
  bool taken = false;
};

Cache& cache() {
  thread_local Cache c;
  return c;
}

std::uint64_t range_identity(const CellValue& range) {
  if (range.is_array()) return reinterpret_cast<std::uintptr_t>(range.as_array().data().data());
  return value_hash(range);
}

}  // namespace

void apply_cached_criterion_mask(RowBitset& mask, const CellValue& range, const CellValue& criterion) {
  if (!function_caches_enabled()) {
    mask.and_with(criterion_match_bitset(flatten_value_refs(range), criterion));
    return;
  }
  Cache& c = cache();
  internal::CacheBorrow hold(c.taken, "bitmask cache");
  const std::uint64_t identity = range_identity(range);
  const std::uint64_t criterion_hash = value_hash(criterion);
  if (auto it = c.map.find(Key{identity, mask.bit_length, criterion_hash});
      it != c.map.end() && values::values_equal(it->second.criterion, criterion)) {
    mask.and_with(it->second.bits);
    return;
  }
  std::span<const CellValue> cells = flatten_value_refs(range);
  RowBitset bits = criterion_match_bitset(cells, criterion);
  mask.and_with(bits);
  Key key{identity, cells.size(), criterion_hash};
  c.map.insert_or_assign(key, Entry{std::move(bits), criterion, range.is_array() ? range : CellValue()});
}

namespace internal {

void clear_bitmask_cache() {
  Cache& c = cache();
  CacheBorrow hold(c.taken, "bitmask cache");
  if (!c.map.empty()) c.map.clear();
}

}  // namespace internal
}  // namespace functions
