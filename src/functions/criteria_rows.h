// The rows that criteria select, as bitsets, and the aggregation of a value
// range over them: shared by the registered multi-criteria aggregates and
// the evaluator's in-place path, so both answer alike.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "functions/row_bitset.h"
#include "values/cell_value.h"

namespace functions {

enum class CriteriaAggregateKind : std::uint8_t { Count = 0, Sum = 1, Average = 2, Max = 3, Min = 4 };

inline constexpr std::string_view kCriteriaAverageNoNumbers =
    "AVERAGEIF/AVERAGEIFS: no numeric values in matching rows";
// AVERAGEIF over a plain criterion (answered through its key groups).
inline constexpr std::string_view kAverageIfNoMatch = "AVERAGEIF: no matching values found";

// The positions of `cells` that the criterion's matcher accepts.
RowBitset criterion_match_bitset(std::span<const values::CellValue> cells, const values::CellValue& criterion);

// Count: the set positions. The other kinds read `values` at the set
// positions in ascending order (positions past its end add nothing): Numbers
// only, compensated; the first Error ends with its kind; Average of no
// Number is #DIV/0!; Max and Min of no Number are 0.
values::CellValue aggregate_bitset_rows(CriteriaAggregateKind kind, std::span<const values::CellValue> values,
                                        const RowBitset& rows);

// SUMIF, COUNTIF and AVERAGEIF over one criterion that is not a
// multi-element array: `range` holds the criteria cells, `values` the cells
// summed (Count reads none); positions pair up from the start.
values::CellValue single_criterion_aggregate(CriteriaAggregateKind kind, std::span<const values::CellValue> range,
                                             std::span<const values::CellValue> values,
                                             const values::CellValue& criterion);

}  // namespace functions
