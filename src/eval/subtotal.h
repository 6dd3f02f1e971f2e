// SUBTOTAL and AGGREGATE: reference arguments read cell by cell, so cells
// that hold a SUBTOTAL or AGGREGATE formula of their own (and, on request,
// hidden rows) stay out of the summary.
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "eval/evaluator.h"

namespace eval {

struct SubtotalValues {
  std::vector<CellValue> values;
  // The references span more cells than one evaluation may visit: the
  // function answers #CALC!.
  bool over_cap = false;
};

// Values of the argument nodes in order: ranges and single cells read cell
// by cell (nested subtotal cells passed over, hidden rows too when asked),
// table references read whole, everything else evaluated, arrays flattened
// one level.
std::expected<SubtotalValues, ComputeError> collect_subtotal_values(Evaluator& ev,
                                                                    std::span<const formula::NodePtr> args,
                                                                    bool ignore_hidden_rows);

// Whether a formula text starts with a SUBTOTAL( or AGGREGATE( call, after
// any "=" signs and then white space (ASCII letters without case).
bool is_nested_subtotal_formula(std::string_view text);
// Whether the cell at the place holds such a formula.
bool is_nested_subtotal_cell(const mirror::CellMirror& mirror, SheetId sheet, std::uint32_t row, std::uint32_t col);

// AGGREGATE's functions 14 to 19 (index 13 to 18) over the Number values.
CellValue aggregate_order_statistic(std::uint8_t index, std::span<const CellValue> values, double k);

}  // namespace eval

namespace eval::internal {

// The dispatch's handlers; they check their argument counts themselves.
ValueResult fn_subtotal(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_aggregate(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval::internal
