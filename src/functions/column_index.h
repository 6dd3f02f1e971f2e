// Equality-criteria answers from an index per range: criteria key to the
// ascending positions holding it. Built once per range and run on each
// thread; one index serves every plain criterion over the range.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/id.h"
#include "functions/criteria_key.h"
#include "functions/row_bitset.h"
#include "values/cell_value.h"

namespace functions {

struct ColumnIndex {
  std::unordered_map<CriteriaKey, std::vector<std::uint32_t>, CriteriaKeyHash> positions;
  std::uint32_t count = 0;  // positions indexed

  const std::vector<std::uint32_t>* find(const CriteriaKey& key) const;
};
using SharedColumnIndex = std::shared_ptr<const ColumnIndex>;

ColumnIndex build_column_index(std::span<const CellValue> values);

// The index of an array's elements in row-major order, kept per thread by
// the array's storage (the entry holds the array); nullptr for a non-array.
SharedColumnIndex column_index_for_array(const CellValue& value);

// A one-column range of a sheet; a whole column has rows 0 to 0xFFFFFFFF.
// `store` tells apart the grids a thread reads (two engines may share sheet
// ids, and their column versions both count from 0).
struct ColumnRangeId {
  base::SheetId sheet;
  std::uint32_t column = 0;
  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;
  std::uint64_t store = 0;
  friend bool operator==(const ColumnRangeId&, const ColumnRangeId&) = default;
};

// The index of the values read for a range. Kept per thread by location and
// stamped with the column's version: a hit needs the same version, so an
// index never answers for values changed since it was built.
SharedColumnIndex column_index_for_range(const ColumnRangeId& range, std::uint64_t column_version,
                                         std::span<const CellValue> values);

// The positions holding the criterion's key (the empty text also takes empty
// cells), as a bitset of the index's length.
RowBitset build_column_bitset(const ColumnIndex& index, const CellValue& criterion);

// The same positions found by one scan without an index (the caches off).
RowBitset scan_column_bitset(std::span<const CellValue> values, const CellValue& criterion);

}  // namespace functions
