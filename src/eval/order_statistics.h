// The helpers the evaluator's order statistics share: the sorted numbers of
// an argument (through the range-keyed cache where the context has one) and
// the largest count; interpolation and rank positions are the function
// library's kernels (functions/order_kernels.h).
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "eval/evaluator.h"
#include "functions/order_kernels.h"
#include "functions/sorted_cache.h"

namespace eval {

// The ascending numbers of an argument's values (texts, booleans and empty
// values passed over), or the kind of the first error among them. `node` is
// the argument's syntax node: a one-column range is looked up by place first.
std::expected<functions::SortedNumbers, CellErrorKind> sorted_argument_numbers(Evaluator& ev, const ASTNode& node,
                                                                               std::span<const CellValue> values);

template <class Table>
std::optional<std::uint64_t> largest_count(const Table& counts) {
  std::optional<std::uint64_t> best;
  for (const auto& [key, count] : counts)
    if (!best || static_cast<std::uint64_t>(count) > *best) best = static_cast<std::uint64_t>(count);
  return best;
}

}  // namespace eval
