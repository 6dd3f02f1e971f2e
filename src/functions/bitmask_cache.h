// Criteria that key equality cannot answer (operators, wildcards, TRUE and
// FALSE texts), or criteria over a single value: the bitset of positions
// the criterion accepts, kept per thread by (range, length, criterion).
#pragma once
#include "functions/row_bitset.h"
#include "values/cell_value.h"

namespace functions {

// ANDs into `mask` the positions of `range` (an array's elements row by row,
// or one value) that `criterion` accepts.
void apply_cached_criterion_mask(RowBitset& mask, const values::CellValue& range, const values::CellValue& criterion);

}  // namespace functions
