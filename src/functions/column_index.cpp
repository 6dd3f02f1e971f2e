#include "functions/column_index.h"

#include "base/fault.h"
#include "base/hash.h"
#include "base/saturating_cast.h"
#include "functions/function_caches.h"
#include "functions/internal/cache_support.h"

namespace functions {
namespace {

struct ArrayKey {
  const void* storage;
  std::size_t count;
  friend bool operator==(const ArrayKey&, const ArrayKey&) = default;
};

struct ArrayEntry {
  CellValue array;  // keeps the storage alive, so its address is not reused
  SharedColumnIndex index;
};

struct RangeEntry {
  std::uint64_t version;
  SharedColumnIndex index;
};

struct KeyHash {
  std::size_t operator()(const ArrayKey& k) const noexcept {
    base::FxHasher h;
    h.add(reinterpret_cast<std::uintptr_t>(k.storage));
    h.add(k.count);
    return h.finish();
  }
  std::size_t operator()(const ColumnRangeId& k) const noexcept {
    base::FxHasher h;
    h.add(k.sheet.v.lo);
    h.add(k.sheet.v.hi);
    h.add((static_cast<std::uint64_t>(k.column) << 32) | k.first_row);
    h.add(k.last_row);
    h.add(k.store);
    return h.finish();
  }
};

struct Caches {
  std::unordered_map<ArrayKey, ArrayEntry, KeyHash> by_array;
  std::unordered_map<ColumnRangeId, RangeEntry, KeyHash> by_range;
  bool array_taken = false;
  bool range_taken = false;
};

Caches& caches() {
  thread_local Caches c;
  return c;
}

}  // namespace

const std::vector<std::uint32_t>* ColumnIndex::find(const CriteriaKey& key) const {
  auto it = positions.find(key);
  return it == positions.end() ? nullptr : &it->second;
}

ColumnIndex build_column_index(std::span<const CellValue> values) {
  ZUV_ASSERT(values.size() <= UINT32_MAX, "column index over more than 2^32 values");
  ColumnIndex index;
  index.count = static_cast<std::uint32_t>(values.size());
  for (std::uint32_t i = 0; i < index.count; ++i) index.positions[criteria_key(values[i])].push_back(i);
  return index;
}

SharedColumnIndex column_index_for_array(const CellValue& value) {
  if (!value.is_array()) return nullptr;
  const auto& elements = value.as_array().data();
  if (!function_caches_enabled()) return std::make_shared<const ColumnIndex>(build_column_index(elements));
  Caches& c = caches();
  internal::CacheBorrow hold(c.array_taken, "column index cache");
  ArrayKey key{elements.data(), elements.size()};
  if (auto it = c.by_array.find(key); it != c.by_array.end()) return it->second.index;
  auto index = std::make_shared<const ColumnIndex>(build_column_index(elements));
  c.by_array.insert_or_assign(key, ArrayEntry{value, index});
  return index;
}

SharedColumnIndex column_index_for_range(const ColumnRangeId& range, std::uint64_t column_version,
                                         std::span<const CellValue> values) {
  if (!function_caches_enabled()) return std::make_shared<const ColumnIndex>(build_column_index(values));
  Caches& c = caches();
  internal::CacheBorrow hold(c.range_taken, "column index cache");
  if (auto it = c.by_range.find(range); it != c.by_range.end() && it->second.version == column_version)
    return it->second.index;
  auto index = std::make_shared<const ColumnIndex>(build_column_index(values));
  c.by_range.insert_or_assign(range, RangeEntry{column_version, index});
  return index;
}

RowBitset build_column_bitset(const ColumnIndex& index, const CellValue& criterion) {
  RowBitset bits = RowBitset::zeros(index.count);
  CriteriaKey key = criteria_key(criterion);
  auto mark = [&](const CriteriaKey& k) {
    if (const auto* list = index.find(k))
      for (std::uint32_t i : *list) bits.set(i);
  };
  mark(key);
  if (key.kind() == CriteriaKey::Kind::Text && key.text().empty()) mark(CriteriaKey::empty());
  return bits;
}

RowBitset scan_column_bitset(std::span<const CellValue> values, const CellValue& criterion) {
  RowBitset bits = RowBitset::zeros(base::saturating_int<std::uint32_t>(values.size()));
  const CriteriaKey key = criteria_key(criterion);
  const bool empty_too = key.kind() == CriteriaKey::Kind::Text && key.text().empty();
  for (std::uint32_t i = 0; i < bits.bit_length; ++i) {
    if (empty_too && values[i].is_null()) {
      bits.set(i);
      continue;
    }
    if (criteria_key(values[i]) == key) bits.set(i);
  }
  return bits;
}

namespace internal {

void clear_column_index_caches() {
  Caches& c = caches();
  {
    CacheBorrow hold(c.array_taken, "column index cache");
    if (!c.by_array.empty()) c.by_array.clear();
  }
  CacheBorrow hold(c.range_taken, "column index cache");
  if (!c.by_range.empty()) c.by_range.clear();
}

}  // namespace internal
}  // namespace functions
