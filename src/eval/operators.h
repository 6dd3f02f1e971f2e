// The formula operators over evaluated operands, and their helpers. They read
// no context and never fail: every problem is an error value without message.
#pragma once
#include <span>
#include <vector>

#include "formula/ast.h"
#include "values/cell_value.h"

namespace eval {

using formula::BinaryOperator;
using formula::UnaryOperator;
using values::CellArray;
using values::CellValue;

CellValue apply_binary_operator(BinaryOperator op, const CellValue& left, const CellValue& right);
CellValue apply_unary_operator(UnaryOperator op, const CellValue& operand);

// Two non-zero finite numbers equal to spreadsheet precision: equal after
// rounding to 15 significant digits, or within a relative 1e-13.
bool nearly_equal(double a, double b);

// The operator between every element and one scalar, operand order kept; for
// & #CALC! once the texts pass the text budget.
CellValue broadcast_with_scalar(BinaryOperator op, const CellArray& array, const CellValue& scalar,
                                bool array_is_left);

// A finished array as a shared Array value.
CellValue wrap_array(CellArray array);

// A numeric result as a value: non-finite is #NUM!, -0 is 0.
CellValue finish_number(double x);

}  // namespace eval
