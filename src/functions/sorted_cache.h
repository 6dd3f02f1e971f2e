// Per-thread cache of the ascending numbers of a list of values, keyed by
// content, so that rank and order-statistic formulas over one range sort it
// once per thread between clears.
#pragma once
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

using SortedNumbers = std::shared_ptr<const std::vector<double>>;

// The Number values in ascending order (texts, booleans, empty values and
// arrays skipped), or the kind of the first error met.
std::expected<SortedNumbers, CellErrorKind> sorted_values_cached(std::span<const CellValue> values);

// Drops every entry of the calling thread's cache, keeping its capacity.
void clear_sorted_cache();

// Content hash of numbers by their bit patterns (0 for none).
std::uint64_t sorted_content_hash(std::span<const double> numbers);

// Entries held by the calling thread's cache.
std::size_t sorted_cache_size();

}  // namespace functions
