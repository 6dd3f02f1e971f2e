#include "functions/sumifs_cache.h"

#include <unordered_map>

#include "base/hash.h"

#include "functions/function_caches.h"
#include "functions/internal/cache_support.h"

namespace functions {

namespace {

using KeyList = std::vector<CriteriaKey>;

struct KeyListHash {
  std::size_t operator()(const KeyList& keys) const noexcept {
    base::FxHasher h;
    h.add(keys.size());
    for (const CriteriaKey& k : keys) h.add(k.hash());
    return h.finish();
  }
};

struct SumifsKeyHash {
  static void add(base::FxHasher& h, const StoredRangeId& id) {
    h.add(id.address);
    h.add(id.count);
    h.add(id.version);
    h.add(id.store);
  }
  std::size_t operator()(const SumifsKey& k) const noexcept {
    base::FxHasher h;
    add(h, k.values);
    h.add(k.criteria.size());
    for (const StoredRangeId& id : k.criteria) add(h, id);
    return h.finish();
  }
};

StoredRangeId identity(const StoredRange& r) {
  return {reinterpret_cast<std::uintptr_t>(r.values.data()), r.values.size(), r.version, r.store};
}

struct Cache {
  std::unordered_map<SumifsKey, SharedSumifsTable, SumifsKeyHash> map;
  bool taken = false;
};

Cache& cache() {
  thread_local Cache c;
  return c;
}

const CellValue& value_at(std::span<const CellValue> values, std::uint32_t i) {
  static const CellValue kEmpty;
  return i < values.size() ? values[i] : kEmpty;
}

bool is_empty_text(const CriteriaKey& k) { return k.kind() == CriteriaKey::Kind::Text && k.text().empty(); }

}  // namespace

struct SumifsTable {
  std::unordered_map<KeyList, internal::SumAccumulator, KeyListHash> groups;

  // Groups whose keys equal the query, the empty text also taking Empty;
  // at each place the empty-text group comes before the Empty one.
  SumifsResult query(std::span<const CriteriaKey> q) const {
    SumifsResult out;
    KeyList probe(q.begin(), q.end());
    double total = 0;
    bool failed = false;
    walk(probe, 0, [&](const internal::SumAccumulator& a) {
      if (failed) return;
      if (a.has_error) {
        out.is_error = true;
        out.error = a.error;
        failed = true;
        return;
      }
      total += a.sum();
    });
    if (!failed) out.value = total;
    return out;
  }

 private:
  template <class F>
  void walk(KeyList& probe, std::size_t place, const F& f) const {
    if (place == probe.size()) {
      if (auto it = groups.find(probe); it != groups.end()) f(it->second);
      return;
    }
    if (!is_empty_text(probe[place])) {
      walk(probe, place + 1, f);
      return;
    }
    walk(probe, place + 1, f);
    CriteriaKey text = std::move(probe[place]);
    probe[place] = CriteriaKey::empty();
    walk(probe, place + 1, f);
    probe[place] = std::move(text);
  }
};

SumifsResult sumifs_cached(std::span<const StoredRange> criteria, StoredRange values, std::uint32_t n,
                           std::span<const CriteriaKey> query) {
  SumifsKey key{identity(values), {}};
  key.criteria.reserve(criteria.size());
  for (const StoredRange& r : criteria) key.criteria.push_back(identity(r));

  Cache& c = cache();
  internal::CacheBorrow hold(c.taken, "sumifs result cache");
  const bool keep = function_caches_enabled();
  if (auto it = c.map.find(key); keep && it != c.map.end()) return it->second->query(query);

  auto table = std::make_shared<SumifsTable>();
  KeyList row;
  for (std::uint32_t i = 0; i < n; ++i) {
    row.clear();
    for (const StoredRange& r : criteria) row.push_back(criteria_key(value_at(r.values, i)));
    table->groups[row].add(value_at(values.values, i));
  }
  SumifsResult result = table->query(query);
  if (keep) c.map.insert_or_assign(std::move(key), std::move(table));
  return result;
}

SumifsEntries take_sumifs_entries() {
  Cache& c = cache();
  internal::CacheBorrow hold(c.taken, "sumifs result cache");
  SumifsEntries out;
  out.reserve(c.map.size());
  for (auto& [key, table] : c.map) out.emplace_back(key, table);
  c.map.clear();
  return out;
}

void seed_sumifs_entries(const SumifsEntries& entries) {
  Cache& c = cache();
  internal::CacheBorrow hold(c.taken, "sumifs result cache");
  for (const auto& [key, table] : entries) c.map.try_emplace(key, table);
}

namespace internal {

void clear_sumifs_result_cache() {
  Cache& c = cache();
  CacheBorrow hold(c.taken, "sumifs result cache");
  if (!c.map.empty()) c.map.clear();
}

}  // namespace internal
}  // namespace functions
