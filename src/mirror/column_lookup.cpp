#include "mirror/column_lookup.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/ascii.h"
#include "base/hash.h"
#include "functions/wildcard.h"
#include "mirror/cell_mirror.h"
#include "values/compare.h"

namespace mirror {

namespace {

using values::ValueTag;

// The number the scans compare: 15 significant digits, -0 as +0.
double number_key(double x) {
  double r = values::round_to_15_significant(x);
  return r == 0 ? 0.0 : r;
}

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

// The first row at or after lo of `key` in a list sorted by (key, row).
template <class K, class Q>
LookupProbe first_row_of(const std::vector<std::pair<K, std::uint32_t>>& keys, const Q& key, std::uint32_t lo,
                         std::uint32_t hi) {
  auto it = std::lower_bound(keys.begin(), keys.end(), std::pair<const Q&, std::uint32_t>(key, lo),
                             [](const auto& e, const auto& q) { return e.first < q.first || (e.first == q.first && e.second < q.second); });
  if (it == keys.end() || it->first != key || it->second > hi) return LookupProbe::not_found();
  return LookupProbe::found(it->second);
}

// Entries of a row-ordered list whose rows lie in lo..hi.
template <class V>
std::pair<typename std::vector<std::pair<std::uint32_t, V>>::const_iterator,
          typename std::vector<std::pair<std::uint32_t, V>>::const_iterator>
rows_between(const std::vector<std::pair<std::uint32_t, V>>& list, std::uint32_t lo, std::uint32_t hi) {
  auto first = std::lower_bound(list.begin(), list.end(), lo, [](const auto& e, std::uint32_t r) { return e.first < r; });
  auto last = std::upper_bound(first, list.end(), hi, [](std::uint32_t r, const auto& e) { return r < e.first; });
  return {first, last};
}

// The last entry of a value-sorted run not above `key`.
template <class It, class V>
LookupProbe last_at_most(It first, It last, const V& key) {
  auto it = std::upper_bound(first, last, key, [](const V& k, const auto& e) { return k < e.second; });
  if (it == first) return LookupProbe::not_found();
  return LookupProbe::found(std::prev(it)->first);
}

// Stable by the 64-bit key: sixteen bits a pass, from the lowest; a pass
// whose digit every key shares moves nothing and is skipped.
void sort_by_number_key(std::vector<std::pair<std::uint64_t, std::uint32_t>>& v) {
  auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (v.size() < 1024) return std::stable_sort(v.begin(), v.end(), by_key);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> moved(v.size());
  std::vector<std::uint32_t> start(std::size_t{1} << 16);
  for (unsigned shift = 0; shift < 64; shift += 16) {
    auto digit = [shift](const auto& e) { return static_cast<std::uint32_t>(e.first >> shift) & 0xFFFFu; };
    std::fill(start.begin(), start.end(), 0u);
    for (const auto& e : v) ++start[digit(e)];
    if (start[digit(v.front())] == v.size()) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : start) sum += std::exchange(c, sum);
    for (const auto& e : v) moved[start[digit(e)]++] = e;
    v.swap(moved);
  }
}

}  // namespace

std::shared_ptr<LookupIndex> LookupIndex::build(std::span<const CellValue> values) {
  auto built = std::make_shared<LookupIndex>();
  LookupIndex& ix = *built;
  std::size_t numbers = 0, texts = 0, booleans = 0;
  for (const CellValue& v : values) {
    numbers += v.is_number();
    texts += v.is_text();
    booleans += v.is_boolean();
  }
  ix.number_keys_.reserve(numbers);
  ix.numbers_in_order_.reserve(numbers);
  ix.text_keys_.reserve(texts);
  ix.texts_in_order_.reserve(texts);
  ix.formable_.reserve(numbers + texts + booleans);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const CellValue& v = values[i];
    const auto row = static_cast<std::uint32_t>(i);
    switch (v.tag()) {
      case ValueTag::Number: {
        const double x = v.as_number();
        if (std::isnan(x)) {
          ix.has_nan_ = true;
          break;
        }
        const double k = number_key(x);
        ix.number_keys_.emplace_back(bits_of(k), row);
        if (!ix.numbers_in_order_.empty() && k < ix.numbers_in_order_.back().second) ix.numbers_sorted_ = false;
        ix.numbers_in_order_.emplace_back(row, k);
        ix.formable_.emplace_back(row, v);
        break;
      }
      case ValueTag::Text: {
        std::string folded = values::lowercase_key(v.text_view());
        ix.formable_.emplace_back(row, v);
        if (!folded.empty()) {
          if (!ix.texts_in_order_.empty() && folded < ix.texts_in_order_.back().second) ix.texts_sorted_ = false;
          ix.texts_in_order_.emplace_back(row, folded);
        }
        ix.text_keys_.emplace_back(std::move(folded), row);
        break;
      }
      case ValueTag::Boolean: ix.formable_.emplace_back(row, v); break;
      default: break;
    }
  }
  // Rows ascend already, so a stable sort by key leaves each key's rows in order.
  auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  sort_by_number_key(ix.number_keys_);
  std::stable_sort(ix.text_keys_.begin(), ix.text_keys_.end(), by_key);
  return built;
}

LookupProbe LookupIndex::exact(const CellValue& key, std::uint32_t lo, std::uint32_t hi) const {
  if (key.is_number()) {
    // A NaN compares equal to every number in the scans: no key can stand for that.
    if (has_nan_ || std::isnan(key.as_number())) return LookupProbe::unavailable();
    return first_row_of(number_keys_, bits_of(number_key(key.as_number())), lo, hi);
  }
  if (key.is_text()) {
    return first_row_of(text_keys_, values::lowercase_key(key.text_view()), lo, hi);
  }
  return LookupProbe::unavailable();
}

LookupProbe LookupIndex::at_most(const CellValue& key, std::uint32_t lo, std::uint32_t hi) const {
  if (key.is_number()) {
    if (!numbers_sorted_ || has_nan_ || std::isnan(key.as_number())) return LookupProbe::unavailable();
    auto [first, last] = rows_between(numbers_in_order_, lo, hi);
    return last_at_most(first, last, number_key(key.as_number()));
  }
  // An empty text stands for an empty cell in the scans' order.
  if (key.is_text() && !key.text_view().empty()) {
    if (!texts_sorted_) return LookupProbe::unavailable();
    auto [first, last] = rows_between(texts_in_order_, lo, hi);
    return last_at_most(first, last, values::lowercase_key(key.text_view()));
  }
  return LookupProbe::unavailable();
}

LookupProbe LookupIndex::wildcard(const functions::WildcardPattern& pattern, std::uint32_t lo,
                                  std::uint32_t hi) const {
  if (functions::wildcard_matches(pattern, "")) return LookupProbe::unavailable();
  std::call_once(forms_once_, [this] {
    forms_in_order_.reserve(formable_.size());
    for (const auto& [row, v] : formable_) forms_in_order_.emplace_back(row, v.to_text()->str());
  });
  auto [first, last] = rows_between(forms_in_order_, lo, hi);
  for (auto it = first; it != last; ++it)
    if (functions::wildcard_matches(pattern, it->second)) return LookupProbe::found(it->first);
  return LookupProbe::not_found();
}

std::size_t LookupIndexCache::KeyHash::operator()(const Key& k) const noexcept {
  base::FxHasher h;
  h.add(k.sheet.v.lo);
  h.add(k.sheet.v.hi);
  h.add(k.col);
  return h.finish();
}

LookupIndexCache::Shard& LookupIndexCache::shard_of(const Key& key) { return shards_[KeyHash{}(key) % kShards]; }

std::shared_ptr<const LookupIndex> LookupIndexCache::get_or_build(const CellMirror& mirror, SheetId sheet,
                                                                  std::uint32_t col) {
  const Key key{sheet, col};
  const std::uint64_t version = mirror.column_version(sheet, col);
  Shard& shard = shard_of(key);
  {
    std::shared_lock lock(shard.mutex);
    auto it = shard.entries.find(key);
    if (it != shard.entries.end() && it->second.version == version) return it->second.index;
  }
  auto slice = mirror.column_slice(sheet, col);
  if (!slice) return nullptr;
  std::unique_lock lock(shard.mutex);
  // Another thread may have built it meanwhile: one build per column and version.
  auto it = shard.entries.find(key);
  if (it != shard.entries.end() && it->second.version == version) return it->second.index;
  std::shared_ptr<const LookupIndex> index = LookupIndex::build(slice->stored());
  builds_.fetch_add(1, std::memory_order_relaxed);
  if (shard.entries.insert_or_assign(key, Entry{version, index}).second) size_.fetch_add(1, std::memory_order_relaxed);
  return index;
}

void LookupIndexCache::invalidate(SheetId sheet, std::uint32_t col) {
  // Every changed cell asks: without an index there is no lock to take.
  if (size_.load(std::memory_order_relaxed) == 0) return;
  const Key key{sheet, col};
  Shard& shard = shard_of(key);
  std::unique_lock lock(shard.mutex);
  size_.fetch_sub(shard.entries.erase(key), std::memory_order_relaxed);
}

void LookupIndexCache::clear() {
  for (Shard& shard : shards_) {
    std::unique_lock lock(shard.mutex);
    size_.fetch_sub(shard.entries.size(), std::memory_order_relaxed);
    shard.entries.clear();
  }
}

LookupProbe lookup_index_find(const CellMirror& mirror, LookupIndexCache* cache, SheetId sheet, std::uint32_t col,
                              const CellValue& key, int direction, std::uint32_t lo, std::uint32_t hi) {
  if (!cache || (direction != 0 && direction != 1)) return LookupProbe::unavailable();
  auto index = cache->get_or_build(mirror, sheet, col);
  if (!index) return LookupProbe::unavailable();
  return direction == 0 ? index->exact(key, lo, hi) : index->at_most(key, lo, hi);
}

LookupProbe lookup_index_find_wildcard(const CellMirror& mirror, LookupIndexCache* cache, SheetId sheet,
                                       std::uint32_t col, std::string_view pattern, std::uint32_t lo,
                                       std::uint32_t hi) {
  if (!cache) return LookupProbe::unavailable();
  auto index = cache->get_or_build(mirror, sheet, col);
  if (!index) return LookupProbe::unavailable();
  return index->wildcard(functions::compile_wildcard(pattern), lo, hi);
}

}  // namespace mirror
