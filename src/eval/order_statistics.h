// The helpers the evaluator's order statistics share: the sorted numbers of
// an argument (through the range-keyed cache where the context has one),
// percentile interpolation, rank positions and the largest count.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "eval/evaluator.h"
#include "functions/sorted_cache.h"

namespace eval {

// The ascending numbers of an argument's values (texts, booleans and empty
// values passed over), or the kind of the first error among them. `node` is
// the argument's syntax node: a one-column range is looked up by place first.
std::expected<functions::SortedNumbers, CellErrorKind> sorted_argument_numbers(Evaluator& ev, const ASTNode& node,
                                                                               std::span<const CellValue> values);

// At least one number; 0 <= k <= 1.
double percentile_inclusive(std::span<const double> v, double k);
// None when k falls outside 1/(n+1) .. n/(n+1).
std::optional<double> percentile_exclusive(std::span<const double> v, double k);

struct RankPosition {
  std::size_t position = 0;  // values strictly before x in the chosen order
  std::size_t ties = 0;
};
// x within 1e-10 of a listed value; none when it is not in the list.
std::optional<RankPosition> rank_position(std::span<const double> ascending, double x, bool ascending_order);

template <class Table>
std::optional<std::uint64_t> largest_count(const Table& counts) {
  std::optional<std::uint64_t> best;
  for (const auto& [key, count] : counts)
    if (!best || static_cast<std::uint64_t>(count) > *best) best = static_cast<std::uint64_t>(count);
  return best;
}

}  // namespace eval
