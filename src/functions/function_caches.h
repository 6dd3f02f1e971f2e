// The per-thread caches of the conditional aggregates and order statistics:
// what they share (the run token that empties them, value hashing and range
// fingerprints) and the one reset over all of them.
#pragma once
#include <cstdint>
#include <span>

#include "base/hash.h"
#include "values/cell_value.h"

namespace functions {

using values::CellValue;

// Identifies one recalculation of one engine. A thread's caches hold entries
// of one token only: meeting another token empties them first, so no entry
// outlives its run or crosses to another engine with the same sheet ids.
struct CacheRunToken {
  std::uint64_t engine = 0;
  std::uint64_t run = 0;
  friend bool operator==(const CacheRunToken&, const CacheRunToken&) = default;
};

// A process-unique engine number for run tokens (never 0).
std::uint64_t new_cache_engine_id();

// Called by every thread before it evaluates formulas for a run; empties the
// thread's caches when they were filled under another token.
void enter_cache_run(CacheRunToken token);

// Off: every cache answers by computing afresh and keeps nothing, on every
// thread (a baseline for measuring what the caches save). On by default.
void set_function_caches_enabled(bool on);
bool function_caches_enabled();

// The token the calling thread last entered; the evaluator's own per-thread
// caches compare against it.
CacheRunToken current_cache_run();

// Empties the calling thread's caches, in order: sorted, frequency (count
// then sum), bitmask, column index (by array then by range), sumifs results.
void clear_function_caches();

// Mixes one value into a running hash: its kind, then its content (number
// bits, text bytes as they are, truth, error kind without message, nothing
// for empty, element count of an array).
void hash_cell_value(base::FxHasher& h, const CellValue& v);

// hash_cell_value of one value from state 0, rotated as every fingerprint.
std::uint64_t value_hash(const CellValue& v);

struct RangeFingerprint {
  std::uint64_t primary = 0;  // count, then the values
  std::uint64_t check = 0;    // a fixed constant, then the values
  std::uint64_t count = 0;
  friend bool operator==(const RangeFingerprint&, const RangeFingerprint&) = default;
};
RangeFingerprint fingerprint_range(std::span<const CellValue> values);

}  // namespace functions
