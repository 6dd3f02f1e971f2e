// Expressions as references (rectangles of one sheet) rather than values:
// the operands of the range operator, and the rewriting of a sub-tree onto a
// sheet named in the formula text.
#pragma once
#include <cstdint>
#include <expected>

#include "eval/evaluator.h"

namespace eval {

struct SheetRect {
  SheetId sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

// The rectangle a node stands for; an Eval failure ("RangeOp: ...") when it
// cannot stand for one. Counts one step of the budget.
std::expected<SheetRect, ComputeError> evaluate_reference(Evaluator& ev, const ASTNode& node);

// Every positional reference of the tree set to `sheet`.
void apply_sheet(ASTNode& node, SheetId sheet);

}  // namespace eval
