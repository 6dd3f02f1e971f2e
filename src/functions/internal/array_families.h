// Bodies of the dynamic-array, reshaping and classic lookup functions.
#pragma once
#include "functions/internal/families.h"

namespace functions::internal {

// Sorting, unique values, filtering and sequences.
CellValue fn_sort(Args args);
CellValue fn_sortby(Args args);
CellValue fn_unique(Args args);
CellValue fn_filter(Args args);
CellValue fn_sequence(Args args);

// Reshaping and stacking.
CellValue fn_take(Args args);
CellValue fn_drop(Args args);
CellValue fn_expand(Args args);
CellValue fn_choosecols(Args args);
CellValue fn_chooserows(Args args);
CellValue fn_transpose(Args args);
CellValue fn_hstack(Args args);
CellValue fn_vstack(Args args);
CellValue fn_tocol(Args args);
CellValue fn_torow(Args args);
CellValue fn_wrapcols(Args args);
CellValue fn_wraprows(Args args);

// Classic lookup and reference.
CellValue fn_lookup(Args args);
CellValue fn_choose(Args args);
CellValue fn_address(Args args);
CellValue fn_areas(Args args);
CellValue fn_hyperlink(Args args);
CellValue fn_formulatext(Args args);
CellValue fn_xlookup(Args args);
CellValue fn_xmatch(Args args);

}  // namespace functions::internal
