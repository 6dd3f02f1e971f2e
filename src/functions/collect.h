// How function arguments become the values and numbers a body computes with.
// Shared by the registered functions and the evaluator's own aggregates.
#pragma once
#include <expected>
#include <span>
#include <vector>

#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

// All arguments as one list: an array argument gives its elements row by row
// (a nested array stays one element), every other argument itself.
std::vector<CellValue> flatten_values(std::span<const CellValue> args);

// The values one argument holds, without copying: an array's elements row by
// row, or the value itself.
std::span<const CellValue> flatten_value_refs(const CellValue& arg);
inline std::span<const CellValue> argument_values(const CellValue& arg) { return flatten_value_refs(arg); }

// The Number values in order; the first error ends the walk with its kind.
std::expected<std::vector<double>, CellErrorKind> collect_numbers(std::span<const CellValue> values);

// As collect_numbers, with booleans counted as 1 and 0.
std::expected<std::vector<double>, CellErrorKind> collect_numbers_and_booleans(std::span<const CellValue> values);

}  // namespace functions

namespace functions {

// The A-variant counting rule: numbers; texts trimmed and read as plain
// decimals (inf / nan words included), other non-empty texts as 0 and the
// empty text skipped; booleans as 1 and 0; empty values and nested arrays
// skipped; the first error ends the walk with its kind.
std::expected<std::vector<double>, CellErrorKind> collect_numbers_a(std::span<const CellValue> values);

// Left-to-right sum of the sample, and of its squared deviations from the
// mean (a second pass). The sample must not be empty.
double plain_sum(std::span<const double> xs);
double sum_squared_deviations(std::span<const double> xs);

// A finite float as a Number (negative zero as 0); infinity or NaN is #NUM!
// without message.
CellValue number_result(double x);

}  // namespace functions
