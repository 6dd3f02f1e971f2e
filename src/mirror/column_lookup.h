// The lookup index of one mirrored column and its per-recalculation cache.
// The index answers only what the lookups' scans would answer over the same
// rows (exact matches under the scans' equality, first row of an equal run;
// nearest matches only over kinds whose values are sorted in row order;
// wildcard matches over the cells' text forms) and says Unavailable
// otherwise, so a caller can always fall back to the scan.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/id.h"
#include "mirror/cell_mirror.h"
#include "mirror/cell_resolver.h"
#include "values/cell_value.h"

namespace functions {
struct WildcardPattern;
}

namespace mirror {

class CellMirror;

struct LookupProbe {
  enum class Kind : std::uint8_t { Unavailable, NotFound, Found };
  Kind kind = Kind::Unavailable;
  std::uint32_t row = 0;

  static LookupProbe unavailable() { return {}; }
  static LookupProbe not_found() { return {Kind::NotFound, 0}; }
  static LookupProbe found(std::uint32_t row) { return {Kind::Found, row}; }
  friend bool operator==(const LookupProbe&, const LookupProbe&) = default;
};

// What an exact search compares: numbers rounded as the scans round them
// (-0 as +0), texts folded to lower case; none for other kinds and NaN.
struct LookupKey {
  enum class Kind : std::uint8_t { Number, Text };
  Kind kind = Kind::Number;
  std::uint64_t bits = 0;
  std::string text;
  friend bool operator==(const LookupKey&, const LookupKey&) = default;
};
struct LookupKeyHash {
  std::size_t operator()(const LookupKey& k) const noexcept;
};
std::optional<LookupKey> lookup_key(const CellValue& v);

// Rows are 0-based; every query is limited to the rows lo..hi inclusive.
class LookupIndex {
 public:
  // Positions are the row numbers of `values` (entry i is row i).
  static std::shared_ptr<LookupIndex> build(std::span<const CellValue> values);

  // First row of the range whose value equals `key` under the scans' equality
  // (numbers after 15-digit rounding, texts lower-cased in full).
  // Numbers and non-empty texts only.
  LookupProbe exact(const CellValue& key, std::uint32_t lo, std::uint32_t hi) const;
  // The last row of the range whose value is at most `key` among the values
  // of the key's kind, which the scans' binary search finds; answered only
  // when the column's values of that kind are sorted ascending in row order.
  LookupProbe at_most(const CellValue& key, std::uint32_t lo, std::uint32_t hi) const;
  // First row of the range whose text form (numbers as displayed, TRUE or
  // FALSE, texts) the pattern matches; Unavailable when the pattern matches
  // the empty text, since empty cells would match.
  LookupProbe wildcard(const functions::WildcardPattern& pattern, std::uint32_t lo, std::uint32_t hi) const;

  bool numbers_sorted() const noexcept { return numbers_sorted_; }
  bool texts_sorted() const noexcept { return texts_sorted_; }

  // Follows a write of one row: the old key leaves, the new one enters.
  // False when following costs more than a new build would (the owner then
  // drops the index). Writers only, while no query runs.
  bool patch(std::uint32_t row, const CellValue& now);
  // Patched indexes answer exact queries only; the sorted and wildcard
  // searches need a new build.
  bool patched() const noexcept { return !stale_.empty(); }
  // The value the index holds for the row (Null past the column's end).
  const CellValue& value_at(std::uint32_t row) const noexcept;

 private:
  template <class K>
  using RowsByKey = boost::unordered_flat_map<K, std::vector<std::uint32_t>>;
  // Whether the built entry (key, row) still holds: its row was not written since.
  bool built_entry_holds(std::uint32_t row) const { return stale_.empty() || !stale_.contains(row); }
  template <class K>
  LookupProbe exact_key(const std::vector<std::pair<K, std::uint32_t>>& built, const RowsByKey<K>& written,
                        const K& key, std::uint32_t lo, std::uint32_t hi) const;
  // Sorted by key, then row: an exact query is one bisection to (key, lo).
  std::vector<std::pair<std::uint64_t, std::uint32_t>> number_keys_;  // bits of the rounded number
  std::vector<std::pair<std::string, std::uint32_t>> text_keys_;      // lower-cased text
  // Row order; the sorted searches bisect these when the kind is sorted.
  std::vector<std::pair<std::uint32_t, double>> numbers_in_order_;  // rounded
  std::vector<std::pair<std::uint32_t, std::string>> texts_in_order_;  // lower-cased, non-empty
  // Every Number, Text and Boolean cell in row order; their text forms are
  // made on the first wildcard query, which most columns never see.
  std::vector<std::pair<std::uint32_t, CellValue>> formable_;
  mutable std::once_flag forms_once_;
  mutable std::vector<std::pair<std::uint32_t, std::string>> forms_in_order_;
  bool numbers_sorted_ = true;
  bool texts_sorted_ = true;
  // Rows holding NaN: while any does, exact number queries decline.
  std::size_t nan_rows_ = 0;
  // The column as the index knows it, row by row; the old key of a write.
  std::vector<CellValue> values_;
  // Rows written since the build: their built entries no longer hold, and
  // their present keys are in the written maps.
  boost::unordered_flat_set<std::uint32_t> stale_;
  RowsByKey<std::uint64_t> written_numbers_;
  RowsByKey<std::string> written_texts_;
};

// The indexes that live across recalculations, one per column, kept in step
// with point writes (a write bumps the column's version and patches the
// index to the new version; anything else drops it). It also remembers, for
// every row written since the last settle, the value before the first write:
// what the readers of the column last saw.
class LookupIndexStore {
 public:
  std::shared_ptr<const LookupIndex> find(const SheetCol& key, std::uint64_t version) const;
  // A built index for the column at `version`; replaces any other.
  void insert(const SheetCol& key, std::uint64_t version, std::shared_ptr<LookupIndex> index) const;
  // Writers: the row's slot now holds `now`, which moved the column's
  // version from `was` to `was + 1`.
  void patch(const SheetCol& key, std::uint64_t was, std::uint32_t row, const CellValue& now);
  void drop(const SheetCol& key);
  void drop_sheet(SheetId sheet);
  // The row's value at the last settle, when an index followed the column
  // without a break since (at `version`, the column's version now).
  std::optional<CellValue> value_at_settle(const SheetCol& key, std::uint64_t version, std::uint32_t row) const;
  // Every reader of the columns is up to date: the remembered values go.
  void settle();
  bool empty() const noexcept { return count_.load(std::memory_order_relaxed) == 0; }

 private:
  struct Entry {
    std::uint64_t version = 0;
    std::shared_ptr<LookupIndex> index;
    // Followed without a break since the last settle.
    bool unbroken = false;
  };
  struct RowKey {
    SheetCol col;
    std::uint32_t row = 0;
    friend bool operator==(const RowKey&, const RowKey&) = default;
  };
  struct RowKeyHash {
    std::size_t operator()(const RowKey& k) const noexcept { return SheetColHash{}(k.col) * 31 + k.row; }
  };
  mutable std::shared_mutex mutex_;
  mutable boost::unordered_flat_map<SheetCol, Entry, SheetColHash> entries_;
  boost::unordered_flat_map<RowKey, CellValue, RowKeyHash> before_;
  mutable std::atomic<std::size_t> count_{0};
};

// One index per (sheet, column) for one recalculation: taken from the
// mirror's store, or built on first use (and left in the store) when the
// column's version moved; its owner drops the changed columns' entries
// between levels. `ordered`: the caller runs a sorted or wildcard search,
// which a patched index cannot answer.
class LookupIndexCache {
 public:
  // The column's index, or null when the mirror keeps no vector for it.
  std::shared_ptr<const LookupIndex> get_or_build(const CellMirror& mirror, SheetId sheet, std::uint32_t col,
                                                  bool ordered = false);
  void invalidate(SheetId sheet, std::uint32_t col);
  void clear();
  std::uint64_t builds() const noexcept { return builds_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    std::uint64_t version = 0;
    std::shared_ptr<const LookupIndex> index;
  };
  struct Key {
    SheetId sheet;
    std::uint32_t col = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  static constexpr std::size_t kShards = 16;
  struct Shard {
    std::shared_mutex mutex;
    boost::unordered_flat_map<Key, Entry, KeyHash> entries;
  };
  Shard& shard_of(const Key& key);
  Shard shards_[kShards];
  std::atomic<std::uint64_t> builds_{0};
  std::atomic<std::size_t> size_{0};
};

// `lookup_index_find`: exact (direction 0) or, over sorted data, the largest
// value not above the key (direction +1), within rows lo..hi of the column.
// Unavailable without a cache, a column vector, or a key the index keeps.
LookupProbe lookup_index_find(const CellMirror& mirror, LookupIndexCache* cache, SheetId sheet, std::uint32_t col,
                              const CellValue& key, int direction, std::uint32_t lo, std::uint32_t hi);

// `lookup_index_find_wildcard`: the first row within lo..hi whose text form
// the pattern (with "*", "?" and "~") matches.
LookupProbe lookup_index_find_wildcard(const CellMirror& mirror, LookupIndexCache* cache, SheetId sheet,
                                       std::uint32_t col, std::string_view pattern, std::uint32_t lo,
                                       std::uint32_t hi);

}  // namespace mirror
