// Bodies of the registered functions, one block per family file.
#pragma once
#include <span>

#include "values/cell_value.h"

namespace functions::internal {

using values::CellValue;
using Args = std::span<const CellValue>;

}  // namespace functions::internal
