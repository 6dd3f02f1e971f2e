// Bodies of the registered functions, one block per family file.
#pragma once
#include <span>

#include "values/cell_value.h"

namespace functions::internal {

using values::CellValue;
using Args = std::span<const CellValue>;

}  // namespace functions::internal

namespace functions::internal {

// Math: arithmetic.
CellValue fn_abs(Args args);
CellValue fn_sign(Args args);
CellValue fn_mod(Args args);
CellValue fn_quotient(Args args);
CellValue fn_product(Args args);
CellValue fn_sumsq(Args args);
CellValue fn_sumx2my2(Args args);
CellValue fn_sumx2py2(Args args);
CellValue fn_sumxmy2(Args args);
CellValue fn_countblank(Args args);

}  // namespace functions::internal
