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

std::size_t LookupKeyHash::operator()(const LookupKey& k) const noexcept {
  base::FxHasher h;
  h.add(static_cast<std::uint64_t>(k.kind));
  h.add(k.bits);
  h.add(std::hash<std::string>{}(k.text));
  return h.finish();
}

std::optional<LookupKey> lookup_key(const CellValue& v) {
  if (v.is_number() && !std::isnan(v.as_number())) return LookupKey{LookupKey::Kind::Number, bits_of(number_key(v.as_number())), {}};
  if (v.is_text()) return LookupKey{LookupKey::Kind::Text, 0, values::lowercase_key(v.text_view())};
  return std::nullopt;
}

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
  ix.values_.assign(values.begin(), values.end());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const CellValue& v = values[i];
    const auto row = static_cast<std::uint32_t>(i);
    switch (v.tag()) {
      case ValueTag::Number: {
        const double x = v.as_number();
        if (std::isnan(x)) {
          ++ix.nan_rows_;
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

template <class K>
LookupProbe LookupIndex::exact_key(const std::vector<std::pair<K, std::uint32_t>>& built, const RowsByKey<K>& written,
                                   const K& key, std::uint32_t lo, std::uint32_t hi) const {
  LookupProbe found = LookupProbe::not_found();
  // The first built entry of the key at or after lo whose row was not written since.
  auto it = std::lower_bound(built.begin(), built.end(), std::pair<const K&, std::uint32_t>(key, lo),
                             [](const auto& e, const auto& q) { return e.first < q.first || (e.first == q.first && e.second < q.second); });
  for (; it != built.end() && it->first == key && it->second <= hi; ++it)
    if (built_entry_holds(it->second)) {
      found = LookupProbe::found(it->second);
      break;
    }
  if (written.empty()) return found;
  auto w = written.find(key);
  if (w == written.end()) return found;
  auto row = std::lower_bound(w->second.begin(), w->second.end(), lo);
  if (row != w->second.end() && *row <= hi && (found.kind != LookupProbe::Kind::Found || *row < found.row))
    return LookupProbe::found(*row);
  return found;
}

LookupProbe LookupIndex::exact(const CellValue& key, std::uint32_t lo, std::uint32_t hi) const {
  if (key.is_number()) {
    // A NaN compares equal to every number in the scans: no key can stand for that.
    if (nan_rows_ > 0 || std::isnan(key.as_number())) return LookupProbe::unavailable();
    return exact_key(number_keys_, written_numbers_, bits_of(number_key(key.as_number())), lo, hi);
  }
  if (key.is_text()) {
    return exact_key(text_keys_, written_texts_, values::lowercase_key(key.text_view()), lo, hi);
  }
  return LookupProbe::unavailable();
}

const CellValue& LookupIndex::value_at(std::uint32_t row) const noexcept {
  static const CellValue kNone;
  return row < values_.size() ? values_[row] : kNone;
}

bool LookupIndex::patch(std::uint32_t row, const CellValue& now) {
  // Past a share of the column, a new build is cheaper than the written maps.
  if (stale_.size() >= 4096 && stale_.size() * 8 >= values_.size()) return false;
  if (row >= values_.size()) values_.resize(std::size_t{row} + 1);
  CellValue& held = values_[row];
  auto written_key = [](const CellValue& v, auto&& on_number, auto&& on_text) {
    if (v.is_number() && !std::isnan(v.as_number())) on_number(bits_of(number_key(v.as_number())));
    else if (v.is_text()) on_text(values::lowercase_key(v.text_view()));
  };
  auto remove = [row](auto& map, const auto& key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    std::erase(it->second, row);
    if (it->second.empty()) map.erase(it);
  };
  auto add = [row](auto& map, auto key) {
    auto& rows = map[std::move(key)];
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
  };
  if (stale_.insert(row).second) {
    // The built entry of the row stops counting; it never was in the written maps.
  } else {
    written_key(held, [&](std::uint64_t k) { remove(written_numbers_, k); },
                [&](const std::string& k) { remove(written_texts_, k); });
  }
  if (held.is_number() && std::isnan(held.as_number())) --nan_rows_;
  held = now;
  if (held.is_number() && std::isnan(held.as_number())) ++nan_rows_;
  written_key(held, [&](std::uint64_t k) { add(written_numbers_, k); },
              [&](std::string k) { add(written_texts_, std::move(k)); });
  return true;
}

LookupProbe LookupIndex::at_most(const CellValue& key, std::uint32_t lo, std::uint32_t hi) const {
  if (patched()) return LookupProbe::unavailable();
  if (key.is_number()) {
    if (!numbers_sorted_ || nan_rows_ > 0 || std::isnan(key.as_number())) return LookupProbe::unavailable();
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
  if (patched() || functions::wildcard_matches(pattern, "")) return LookupProbe::unavailable();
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
                                                                  std::uint32_t col, bool ordered) {
  const Key key{sheet, col};
  const std::uint64_t version = mirror.column_version(sheet, col);
  auto usable = [ordered](const std::shared_ptr<const LookupIndex>& ix) { return ix && !(ordered && ix->patched()); };
  Shard& shard = shard_of(key);
  {
    std::shared_lock lock(shard.mutex);
    auto it = shard.entries.find(key);
    if (it != shard.entries.end() && it->second.version == version && usable(it->second.index))
      return it->second.index;
  }
  auto slice = mirror.column_slice(sheet, col);
  if (!slice) return nullptr;
  std::unique_lock lock(shard.mutex);
  // Another thread may have built it meanwhile: one build per column and version.
  auto it = shard.entries.find(key);
  if (it != shard.entries.end() && it->second.version == version && usable(it->second.index)) return it->second.index;
  const SheetCol column{sheet, col};
  std::shared_ptr<const LookupIndex> index = mirror.lookup_store().find(column, version);
  if (!usable(index)) {
    auto built = LookupIndex::build(slice->stored());
    mirror.lookup_store().insert(column, version, built);
    index = std::move(built);
    builds_.fetch_add(1, std::memory_order_relaxed);
  }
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

std::shared_ptr<const LookupIndex> LookupIndexStore::find(const SheetCol& key, std::uint64_t version) const {
  if (empty()) return nullptr;
  std::shared_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.version != version) return nullptr;
  return it->second.index;
}

void LookupIndexStore::insert(const SheetCol& key, std::uint64_t version, std::shared_ptr<LookupIndex> index) const {
  std::unique_lock lock(mutex_);
  auto [it, fresh] = entries_.try_emplace(key);
  // A new build of the same version takes over the followed history; any
  // other starts without one.
  const bool unbroken = !fresh && it->second.unbroken && it->second.version == version;
  it->second = Entry{version, std::move(index), unbroken};
  if (fresh) count_.fetch_add(1, std::memory_order_relaxed);
}

void LookupIndexStore::patch(const SheetCol& key, std::uint64_t was, std::uint32_t row, const CellValue& now) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  Entry& e = it->second;
  if (e.version == was) {
    const CellValue before = e.index->value_at(row);
    if (e.index->patch(row, now)) {
      if (e.unbroken) before_.try_emplace(RowKey{key, row}, before);
      ++e.version;
      return;
    }
  }
  entries_.erase(it);
  count_.fetch_sub(1, std::memory_order_relaxed);
}

void LookupIndexStore::drop(const SheetCol& key) {
  std::unique_lock lock(mutex_);
  count_.fetch_sub(entries_.erase(key), std::memory_order_relaxed);
}

void LookupIndexStore::drop_sheet(SheetId sheet) {
  std::unique_lock lock(mutex_);
  count_.fetch_sub(boost::unordered::erase_if(entries_, [&](const auto& kv) { return kv.first.sheet == sheet; }),
                   std::memory_order_relaxed);
}

std::optional<CellValue> LookupIndexStore::value_at_settle(const SheetCol& key, std::uint64_t version,
                                                           std::uint32_t row) const {
  if (empty()) return std::nullopt;
  std::shared_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.unbroken || it->second.version != version) return std::nullopt;
  if (auto b = before_.find(RowKey{key, row}); b != before_.end()) return b->second;
  return it->second.index->value_at(row);
}

void LookupIndexStore::settle() {
  std::unique_lock lock(mutex_);
  before_.clear();
  for (auto& [key, e] : entries_) e.unbroken = true;
}

LookupProbe lookup_index_find(const CellMirror& mirror, LookupIndexCache* cache, SheetId sheet, std::uint32_t col,
                              const CellValue& key, int direction, std::uint32_t lo, std::uint32_t hi) {
  if (!cache || (direction != 0 && direction != 1)) return LookupProbe::unavailable();
  auto index = cache->get_or_build(mirror, sheet, col, direction != 0);
  if (!index) return LookupProbe::unavailable();
  return direction == 0 ? index->exact(key, lo, hi) : index->at_most(key, lo, hi);
}

LookupProbe lookup_index_find_wildcard(const CellMirror& mirror, LookupIndexCache* cache, SheetId sheet,
                                       std::uint32_t col, std::string_view pattern, std::uint32_t lo,
                                       std::uint32_t hi) {
  if (!cache) return LookupProbe::unavailable();
  auto index = cache->get_or_build(mirror, sheet, col, true);
  if (!index) return LookupProbe::unavailable();
  return index->wildcard(functions::compile_wildcard(pattern), lo, hi);
}

}  // namespace mirror
