// The aggregates the evaluator computes itself (SUM, AVERAGE, COUNT, COUNTA,
// COUNTBLANK, MIN, MAX): typed arguments and values read from cells count
// differently, so they receive their argument nodes unevaluated.
#pragma once
#include <cstdint>
#include <expected>
#include <vector>

#include "eval/evaluator.h"

namespace eval {

enum class AggregateKind : std::uint8_t { Sum = 0, Average = 1, Count = 2, CountA = 3, CountBlank = 4, Min = 5, Max = 6 };

struct AggregateItem {
  CellValue value;
  bool direct = false;  // typed into the formula, not read from a reference
};

ValueResult aggregate_arguments(Evaluator& ev, const NodeList& args, AggregateKind kind);

// Every argument evaluated in order, arrays flattened one level.
std::expected<std::vector<CellValue>, ComputeError> collect_argument_values(Evaluator& ev, const NodeList& args);

// Whether an argument stands for cells (a reference, range, table reference
// or name, also inside parentheses or behind a sheet prefix).
bool is_reference_argument(const ASTNode& node);

CellValue fold_aggregate(AggregateKind kind, std::span<const AggregateItem> items);

}  // namespace eval
