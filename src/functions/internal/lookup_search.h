// The searches of the lookups over the one lookup order.
#pragma once
#include <cstddef>
#include <optional>
#include <span>

#include "values/cell_value.h"

namespace functions::internal {

// Position in `list` of the element found, passing over error elements. On
// data sorted as declared: ascending and next larger, the first element not
// smaller than v; ascending and next smaller, the last not larger; descending
// mirrors them. The probe count depends on the candidate count alone.
std::optional<std::size_t> binary_search_approximate(std::span<const values::CellValue> list,
                                                     const values::CellValue& v, bool ascending, bool next_larger);

// Bisection for an element equal to v; on data sorted as declared the first
// of several equal elements. Errors take part by their kind order.
std::optional<std::size_t> binary_search_exact(std::span<const values::CellValue> list, const values::CellValue& v,
                                               bool ascending);

// The value XLOOKUP gives for a match at 0-based position p: a one-row array
// is read by column, any other array by row (a whole row when it has several
// columns), a scalar only at position 0; #REF! past the end.
values::CellValue xlookup_return_value(const values::CellValue& v, std::size_t p);

}  // namespace functions::internal
