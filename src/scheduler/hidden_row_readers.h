// Formulas whose results depend on which rows are hidden (SUBTOTAL and
// AGGREGATE skip them): recalculated when rows of a sheet are hidden or shown,
// whoever hid them.
#pragma once
#include <span>

#include "scheduler/recalc.h"

namespace scheduler {

// After rows of `sheets` were hidden or shown: every marked formula or name
// node that reads those sheets, and everything that reads them in turn (the
// readers of a marked name included).
RecalcOutcome recalc_hidden_row_readers(Scheduler& s, mirror::CellMirror& mirror, std::span<const SheetId> sheets);

}  // namespace scheduler
