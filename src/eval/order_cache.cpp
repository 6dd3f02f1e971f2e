#include "eval/order_cache.h"

#include "base/hash.h"

namespace eval {

std::size_t SortedRangeKeyHash::operator()(const SortedRangeKey& k) const noexcept {
  base::FxHasher h;
  h.add(k.sheet.v.lo);
  h.add(k.sheet.v.hi);
  h.add(k.col);
  h.add(k.first_row);
  h.add(k.last_row);
  return h.finish();
}

std::optional<functions::SortedNumbers> SortedRangeCache::find(const SortedRangeKey& key,
                                                               const mirror::CellMirror& mirror) {
  auto entry = map_.find(key);
  if (!entry || !mirror.stamps_current(entry->dependencies)) return std::nullopt;
  hits_.fetch_add(1, std::memory_order_relaxed);
  return entry->numbers;
}

void SortedRangeCache::store(const SortedRangeKey& key, SortedRangeEntry entry) {
  misses_.fetch_add(1, std::memory_order_relaxed);
  prepass_misses_.fetch_add(1, std::memory_order_relaxed);
  if (map_.size() >= kCapacity) {
    // The first keys a walk over the shards meets, whatever their age.
    std::size_t removed = 0;
    map_.erase_if([&](const SortedRangeKey&) { return removed < kEvictBatch && ++removed > 0; });
  }
  map_.insert(key, std::move(entry));
}

}  // namespace eval
