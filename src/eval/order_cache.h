// The range-keyed sorted cache: ascending numbers of one-column ranges,
// shared by the threads that evaluate against one engine's mirror. Entries
// carry the versions of the columns they were read from, so a write or a
// structural change makes them stale without anyone visiting the cache.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "eval/range_store.h"
#include "functions/sorted_cache.h"
#include "mirror/cell_mirror.h"

namespace eval {

struct SortedRangeKey {
  base::SheetId sheet;
  std::uint32_t col = 0;
  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;
  friend bool operator==(const SortedRangeKey&, const SortedRangeKey&) = default;
};

struct SortedRangeKeyHash {
  std::size_t operator()(const SortedRangeKey& k) const noexcept;
};

struct SortedRangeEntry {
  functions::SortedNumbers numbers;
  std::vector<mirror::ColumnStamp> dependencies;
};

class SortedRangeCache {
 public:
  // Past this many entries a store first removes kEvictBatch of them.
  static constexpr std::size_t kCapacity = 10'000;
  static constexpr std::size_t kEvictBatch = 1'000;

  // The entry's numbers while every recorded column version is current
  // (counts a hit); none otherwise.
  std::optional<functions::SortedNumbers> find(const SortedRangeKey& key, const mirror::CellMirror& mirror);
  // Counts a miss on both counters, evicts when full, then stores.
  void store(const SortedRangeKey& key, SortedRangeEntry entry);

  std::size_t size() const { return map_.size(); }
  std::uint64_t hits() const { return hits_.load(std::memory_order_relaxed); }
  std::uint64_t misses() const { return misses_.load(std::memory_order_relaxed); }
  // The aggregate pre-pass's own miss count.
  std::uint64_t prepass_misses() const { return prepass_misses_.load(std::memory_order_relaxed); }

 private:
  ShardedMap<SortedRangeKey, SortedRangeEntry, SortedRangeKeyHash> map_;
  std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> misses_{0};
  std::atomic<std::uint64_t> prepass_misses_{0};
};

}  // namespace eval
