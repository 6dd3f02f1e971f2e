// The pivot computation: a prepared pivot and its source rows to the laid-out
// result, in fixed stages: build the relational query, run it, lay the
// groups out, and rewrite values by their show-values-as modes when a value
// field asks for one.
#pragma once
#include "model/pivot_result.h"
#include "pivot/dataset.h"
#include "pivot/prepare.h"
#include "pivot/relational.h"

namespace pivot {

// Borrows the pivot's filters and calculated fields.
PivotQuery build_pivot_query(const PreparedPivot& pivot);

// Never fails: the group limit gives a result with one error text.
model::PivotResult compute_pivot(const PreparedPivot& pivot, const PivotDataset& data,
                                 const model::PivotExpansionState* expansion = nullptr);

}  // namespace pivot
