// Expressions as references (rectangles of one sheet) rather than values:
// the operands of the range operator, and the rewriting of a sub-tree onto a
// sheet named in the formula text.
#pragma once
#include <cstdint>
#include <expected>

#include <span>
#include <vector>

#include "eval/evaluator.h"
#include "table/structured_ref.h"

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

// The reference forms of INDEX and OFFSET (`args` as written); Eval
// failures ("INDEX: ...", "OFFSET: ...") where no rectangle results. A
// rectangle never reaches past the sheet's last row or column.
std::expected<SheetRect, ComputeError> index_reference(Evaluator& ev, const NodeList& args);
std::expected<SheetRect, ComputeError> offset_reference(Evaluator& ev, const NodeList& args);

// A table reference measured against its table for the evaluating cell;
// none for an unknown table or specifiers that do not resolve.
struct TableArea {
  const model::TableDef* table = nullptr;
  std::vector<table::StructuredRefSpan> spans;
};
std::optional<TableArea> resolve_structured_reference(const MirrorAccess& access, const formula::StructuredRef& ref);

// The values of a table reference, row by row over its spans; #CALC! past
// the cell cap of a range read.
std::expected<std::vector<std::vector<CellValue>>, CellErrorKind> structured_ref_rows(
    EvalContext& context, SheetId sheet, std::span<const table::StructuredRefSpan> spans);

}  // namespace eval
