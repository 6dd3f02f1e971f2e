// Dense column records: per sheet and column, the numbers as a float array
// (NaN where a row holds no number), the error cells, and a mask of the
// Boolean rows. Readers build them on first use and keep them in the
// mirror's column caches; a write of one slot brings them in step in place,
// so an edit costs one row, not a rebuild of the column.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "values/cell_value.h"

namespace mirror {

struct DenseNumericColumn {
  std::vector<double> values;
  // Sheet rows, ascending.
  std::vector<std::pair<std::uint32_t, values::CellErrorKind>> errors;
  std::uint32_t base_row = 0;
  std::uint64_t version = 0;  // the column's version when it was read
};

struct BooleanRowMask {
  std::vector<std::uint64_t> words;
  std::uint32_t bit_length = 0;
  std::uint64_t version = 0;
};

struct DenseColumnPair {
  std::shared_ptr<const DenseNumericColumn> column;
  std::shared_ptr<const BooleanRowMask> mask;
};

// Builds the records of one column's stored values (row 0 first); none for
// a column that holds text, nested arrays or a NaN.
DenseColumnPair build_dense_records(std::span<const values::CellValue> stored, std::uint64_t version);

// An empty mask for `slots` rows.
std::shared_ptr<BooleanRowMask> new_row_mask(std::size_t slots, std::uint64_t version);

// Brings records built from row 0 in step with the column after its slot
// `row` took `v`, the column now `slots` long. `mask` may be null while `v`
// is no Boolean. False when the records can no longer stand (the caller
// drops them): the same as a rebuild would give, or nothing.
bool patch_dense_records(DenseNumericColumn& column, BooleanRowMask* mask, std::size_t slots, std::size_t row,
                         const values::CellValue& v);

}  // namespace mirror
