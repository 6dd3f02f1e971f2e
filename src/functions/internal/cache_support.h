// Pieces every per-thread cache of the area shares.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "base/hash.h"
#include "values/cell_value.h"
#include "values/compensated_sum.h"

namespace functions::internal {

// Holds one thread's map for the length of one operation; a second hold on
// the same thread is a broken invariant.
class CacheBorrow {
 public:
  CacheBorrow(bool& taken, const char* name);
  ~CacheBorrow() { taken_ = false; }
  CacheBorrow(const CacheBorrow&) = delete;
  CacheBorrow& operator=(const CacheBorrow&) = delete;

 private:
  bool& taken_;
};

// Mixes a text's bytes and length into a running hash.
void hash_bytes(base::FxHasher& h, std::string_view bytes);

// Exact equality under which fingerprints hash alike: kind, number bits,
// text bytes, truth, error kind, arrays element by element.
bool same_values(std::span<const CellValue> a, std::span<const CellValue> b);

// Compensated running sum with the first error of its group.
struct SumAccumulator {
  bool has_error = false;
  values::CellErrorKind error = values::CellErrorKind::Div0;
  std::uint64_t count = 0;
  values::KahanSum total;

  void add(const CellValue& v);
  double sum() const { return total.s; }
};

// The resets of the separate caches, in the order clear_function_caches runs.
void clear_frequency_caches();
void clear_bitmask_cache();
void clear_column_index_caches();
void clear_sumifs_result_cache();

}  // namespace functions::internal
