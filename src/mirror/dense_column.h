// Dense column records: per sheet and column, the numbers as a float array
// (NaN where a row holds no number), the error cells, and a mask of the
// Boolean rows. Readers build them on first use and keep them in the
// mirror's column caches; a write of one slot brings them in step in place,
// so an edit costs one row, not a rebuild of the column.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "values/cell_value.h"

namespace mirror {

// Compensated-sum states along a column from one first index on, one per
// kRows numbers read: a sum over the column resumes from the last state
// before the rows that changed instead of from the start. Readers fill it
// under its lock; a write of a row cuts it back to the states before it.
struct SumCheckpoints {
  static constexpr std::size_t kRows = 4096;
  struct State {
    double s = 0, c = 0;
    std::size_t taken = 0;
  };
  std::mutex mutex;
  std::size_t first = 0;
  std::vector<State> states;  // states[i]: after indexes first .. first + (i + 1) * kRows - 1
  void cut_before(std::size_t index);
};

struct DenseNumericColumn {
  std::vector<double> values;
  // Sheet rows, ascending.
  std::vector<std::pair<std::uint32_t, values::CellErrorKind>> errors;
  std::uint32_t base_row = 0;
  std::uint64_t version = 0;  // the column's version when it was read
  std::shared_ptr<SumCheckpoints> checkpoints = std::make_shared<SumCheckpoints>();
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

// Tags of the records in the mirror's column caches (see ColumnCache::insert).
extern const char kDenseColumnKind;
extern const char kRowMaskKind;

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
