// Materialising ranges of the mirror into arrays, and the recalculation's
// store that hands one shared array to every reader of the same range.
#pragma once
#include <array>
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <span>
#include <vector>

#include "mirror/cell_mirror.h"
#include "mirror/cell_resolver.h"
#include "mirror/resolvers.h"
#include "values/cell_value.h"

namespace eval {

using mirror::RangeKey;
using mirror::RangeKeyHash;
using values::CellValue;

// The rectangle as an Array value, read from the column vectors (spilled
// elements and pivot output included); the empty array for an unknown sheet
// or an inverted key. Callers cut the key to the sheet's extent first.
CellValue materialize_range(const RangeKey& key, const mirror::CellMirror& mirror);

// A concurrent map split into independently locked shards.
template <class Key, class Value, class Hash>
class ShardedMap {
 public:
  static constexpr std::size_t kShards = 16;

  std::optional<Value> find(const Key& key) const {
    const Shard& s = shard(key);
    std::shared_lock lock(s.mutex);
    auto it = s.map.find(key);
    if (it == s.map.end()) return std::nullopt;
    return it->second;
  }
  void insert(const Key& key, Value value) {
    Shard& s = shard(key);
    std::unique_lock lock(s.mutex);
    if (s.map.insert_or_assign(key, std::move(value)).second) size_.fetch_add(1, std::memory_order_relaxed);
  }
  void erase(const Key& key) {
    if (size() == 0) return;
    Shard& s = shard(key);
    std::unique_lock lock(s.mutex);
    size_.fetch_sub(s.map.erase(key), std::memory_order_relaxed);
  }
  // Removes the entries whose key satisfies `pred`, one shard at a time.
  template <class Pred>
  void erase_if(Pred pred) {
    if (size() == 0) return;
    for (Shard& s : shards_) {
      std::unique_lock lock(s.mutex);
      size_.fetch_sub(boost::unordered::erase_if(s.map, [&](const auto& kv) { return pred(kv.first); }),
                      std::memory_order_relaxed);
    }
  }
  // Kept in a counter: asked between every two levels, it takes no lock.
  std::size_t size() const { return size_.load(std::memory_order_relaxed); }

 private:
  struct Shard {
    mutable std::shared_mutex mutex;
    boost::unordered_flat_map<Key, Value, Hash> map;
  };
  Shard& shard(const Key& key) { return shards_[Hash{}(key) % kShards]; }
  const Shard& shard(const Key& key) const { return shards_[Hash{}(key) % kShards]; }
  std::array<Shard, kShards> shards_;
  std::atomic<std::size_t> size_{0};
};

// One per recalculation run. During a level many threads read and fill it;
// pre-fill and invalidation run between levels while nothing evaluates.
class RangeStore {
 public:
  // The shared array of the range, materialised on the first read.
  CellValue get_or_materialize(const RangeKey& key, const mirror::CellMirror& mirror);

  // Before a level: the ranges the aggregate pre-pass collected.
  void prefill(std::span<const RangeKey> keys, const mirror::CellMirror& mirror);
  // After a level: the cells whose values changed drop every array that
  // covers them and the lookup index of their column.
  void invalidate(std::span<const mirror::SheetPos> changed);

  // The recalculation's lookup indexes by (sheet, column); their type
  // belongs to the lookups, the store only keeps and drops them.
  ShardedMap<mirror::SheetCol, std::shared_ptr<const void>, mirror::SheetColHash>& lookup_indexes() {
    return lookup_indexes_;
  }
  std::size_t cached_ranges() const { return prefilled_.size() + shared_.size(); }

 private:
  boost::unordered_flat_map<RangeKey, CellValue, RangeKeyHash> prefilled_;
  ShardedMap<RangeKey, CellValue, RangeKeyHash> shared_;
  ShardedMap<mirror::SheetCol, std::shared_ptr<const void>, mirror::SheetColHash> lookup_indexes_;
  // A cached rectangle in the index, ordered by height class then first row:
  // within a class the entries that can cover a row lie in one short run.
  struct Entry {
    std::uint8_t height_class = 0;
    std::uint32_t first_row = 0;
    std::uint32_t last_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_col = 0;
    friend auto operator<=>(const Entry&, const Entry&) = default;
  };
  // The cached rectangles over one column (or every wide one of a sheet),
  // with a bit per height class that has entries.
  struct Bucket {
    std::uint64_t classes = 0;
    std::set<Entry> entries;
  };
  // Keys added by readers during a level; indexed at the next invalidation.
  struct Pending {
    std::mutex mutex;
    std::vector<RangeKey> keys;
  };

  void index_key(const RangeKey& key);
  void unindex(base::SheetId sheet, const Entry& e);
  void drain_pending();
  void drop_covering(const mirror::SheetPos& p, std::vector<Entry>& scratch);

  // Cached rectangles by (sheet, column), so a changed cell looks only at
  // the rectangles over its column.
  boost::unordered_flat_map<mirror::SheetCol, Bucket, mirror::SheetColHash> by_column_;
  std::array<Pending, 16> pending_;
};

}  // namespace eval
