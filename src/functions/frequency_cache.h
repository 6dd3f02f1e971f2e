// Single-criterion conditional aggregates over plain criteria (see
// criterion_is_plain_value): the first call over a range content groups it by
// criteria key; later calls with any criterion are lookups. Per thread.
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <utility>

#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

// Values whose criteria key equals the criterion's; the empty text also
// counts empty cells.
std::uint64_t count_frequency_lookup(std::span<const CellValue> range, const CellValue& criterion);

// Sum of the numbers paired (up to the shorter list) with matching criteria
// values, or the first error among them.
std::expected<double, CellErrorKind> sum_frequency_lookup(std::span<const CellValue> criteria_range,
                                                          std::span<const CellValue> value_range,
                                                          const CellValue& criterion);

// The same as (sum, count of numbers); the caller divides.
std::expected<std::pair<double, std::uint64_t>, CellErrorKind> average_frequency_lookup(
    std::span<const CellValue> criteria_range, std::span<const CellValue> value_range, const CellValue& criterion);

}  // namespace functions
