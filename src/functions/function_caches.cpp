#include "functions/function_caches.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "base/fault.h"
#include "functions/internal/cache_support.h"
#include "functions/sorted_cache.h"

namespace functions {
namespace {

using values::ValueTag;

constexpr std::uint64_t kCheckSeed = 0xDEADBEEFCAFEBABEULL;

std::uint64_t finish(const base::FxHasher& h) { return std::rotl(static_cast<std::uint64_t>(h.finish()), 26); }

thread_local CacheRunToken t_token;
std::atomic<bool> g_caches_on{true};

}  // namespace

std::uint64_t new_cache_engine_id() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void enter_cache_run(CacheRunToken token) {
  if (t_token == token) return;
  clear_function_caches();
  t_token = token;
}

CacheRunToken current_cache_run() { return t_token; }

void set_function_caches_enabled(bool on) { g_caches_on.store(on, std::memory_order_relaxed); }
bool function_caches_enabled() { return g_caches_on.load(std::memory_order_relaxed); }

void clear_function_caches() {
  clear_sorted_cache();
  internal::clear_frequency_caches();
  internal::clear_bitmask_cache();
  internal::clear_column_index_caches();
  internal::clear_sumifs_result_cache();
}

void hash_cell_value(base::FxHasher& h, const CellValue& v) {
  h.add(static_cast<std::uint64_t>(v.tag()));
  switch (v.tag()) {
    case ValueTag::Number: h.add(std::bit_cast<std::uint64_t>(v.as_number())); break;
    case ValueTag::Text: internal::hash_bytes(h, v.text_view()); break;
    case ValueTag::Boolean: h.add(v.as_boolean() ? 1 : 0); break;
    case ValueTag::Error: h.add(static_cast<std::uint64_t>(v.error_kind())); break;
    case ValueTag::Null: break;
    case ValueTag::Array: h.add(v.as_array().size()); break;
  }
}

std::uint64_t value_hash(const CellValue& v) {
  base::FxHasher h;
  hash_cell_value(h, v);
  return finish(h);
}

RangeFingerprint fingerprint_range(std::span<const CellValue> values) {
  base::FxHasher primary, check;
  primary.add(values.size());
  check.add(kCheckSeed);
  for (const CellValue& v : values) {
    hash_cell_value(primary, v);
    hash_cell_value(check, v);
  }
  return {finish(primary), finish(check), values.size()};
}

namespace internal {

void hash_bytes(base::FxHasher& h, std::string_view t) {
  std::size_t i = 0;
  for (; i + 8 <= t.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, t.data() + i, 8);
    h.add(w);
  }
  std::uint64_t tail = 0;
  if (i < t.size()) std::memcpy(&tail, t.data() + i, t.size() - i);
  h.add(tail ^ (static_cast<std::uint64_t>(t.size()) << 56));
}

CacheBorrow::CacheBorrow(bool& taken, const char* name) : taken_(taken) {
  ZUV_ASSERT(!taken, std::string(name) + " taken twice on one thread");
  taken_ = true;
}

bool same_values(std::span<const CellValue> a, std::span<const CellValue> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const CellValue& x = a[i];
    const CellValue& y = b[i];
    if (x.tag() != y.tag()) return false;
    switch (x.tag()) {
      case ValueTag::Number:
        if (std::bit_cast<std::uint64_t>(x.as_number()) != std::bit_cast<std::uint64_t>(y.as_number())) return false;
        break;
      case ValueTag::Text:
        if (x.text_view() != y.text_view()) return false;
        break;
      case ValueTag::Boolean:
        if (x.as_boolean() != y.as_boolean()) return false;
        break;
      case ValueTag::Error:
        if (x.error_kind() != y.error_kind()) return false;
        break;
      case ValueTag::Null: break;
      case ValueTag::Array:
        if (!same_values(x.as_array().data(), y.as_array().data())) return false;
        break;
    }
  }
  return true;
}

void SumAccumulator::add(const CellValue& v) {
  if (has_error) return;
  if (v.is_error()) {
    has_error = true;
    error = v.error_kind();
  } else if (v.is_number()) {
    total.add(v.as_number());
    ++count;
  }
}

}  // namespace internal
}  // namespace functions
