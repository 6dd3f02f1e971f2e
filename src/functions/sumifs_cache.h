// Conditional sums over the same stored ranges with different criteria: the
// first call groups every row by its tuple of criteria keys and sums each
// group; later calls are one lookup. Per thread, keyed by where the ranges
// are stored; tables are immutable and can be handed to other threads.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "functions/criteria_key.h"
#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

// Values as stored in place (for example a column slice of the mirror) with
// the version of the column they come from: a table built over older
// versions never answers. `store` tells apart the grids a thread reads (a
// freed grid's storage may be reused by another's).
struct StoredRange {
  std::span<const CellValue> values;
  std::uint64_t version = 0;
  std::uint64_t store = 0;
};

struct StoredRangeId {
  std::uintptr_t address = 0;
  std::uint64_t count = 0;
  std::uint64_t version = 0;
  std::uint64_t store = 0;
  friend bool operator==(const StoredRangeId&, const StoredRangeId&) = default;
};

struct SumifsKey {
  StoredRangeId values;
  std::vector<StoredRangeId> criteria;
  friend bool operator==(const SumifsKey&, const SumifsKey&) = default;
};

struct SumifsTable;  // immutable once built
using SharedSumifsTable = std::shared_ptr<const SumifsTable>;

struct SumifsResult {
  bool is_error = false;
  CellErrorKind error = CellErrorKind::Div0;
  double value = 0;
};

// Sum of the Number values of rows 0..n-1 whose criteria cells have the
// query keys (the empty text also takes empty cells; rows past a range's end
// read as empty), or the first error among them.
SumifsResult sumifs_cached(std::span<const StoredRange> criteria, StoredRange values, std::uint32_t n,
                           std::span<const CriteriaKey> query);

using SumifsEntries = std::vector<std::pair<SumifsKey, SharedSumifsTable>>;

// Moves every entry out of the calling thread's cache.
SumifsEntries take_sumifs_entries();

// Adds entries to the calling thread's cache; a key it already holds keeps
// its own table.
void seed_sumifs_entries(const SumifsEntries& entries);

}  // namespace functions
