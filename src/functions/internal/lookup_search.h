// The approximate search of the lookups over the one lookup order.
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

}  // namespace functions::internal
