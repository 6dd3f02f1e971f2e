// Small routines the built-in functions share: the SUBTOTAL kernel, the
// variance behind it, the parser of one A1 cell reference, index number
// lists for ROW and COLUMN, and syntax-tree equality.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/ast.h"
#include "values/cell_value.h"

namespace eval {

using values::CellValue;

// SUBTOTAL's functions by index (its numbers less one); AGGREGATE adds the
// last two.
enum class SubtotalKind : std::uint8_t {
  Average, Count, CountA, Max, Min, Product, StDev, StDevP, Sum, Var, VarP, Median, Mode
};

// One aggregation over gathered values; a kind above 12 is #VALUE!. Errors
// made here carry no message.
CellValue subtotal_kernel(std::uint8_t kind, std::span<const CellValue> values);

// The registered function `name` over the Number values as one column (and
// `k` as its second argument); an error keeps only its kind.
CellValue registered_over_numbers(std::string_view name, std::span<const CellValue> values, std::optional<double> k);

// Numbers in order (other values skipped); the first error ends it with its
// kind; no numbers, or one with `sample`, is #DIV/0!.
CellValue variance_of(std::span<const CellValue> values, bool sample);

// "$B$12" with optional blanks around it as (11, 1); none for anything else
// (row 0, a sign other than "+", a sheet prefix, trailing characters).
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_a1_cell(std::string_view text);

// The 1-based numbers first+1 .. last+1; empty when exhausted or inverted.
std::vector<CellValue> index_numbers(std::uint32_t first, std::uint32_t last, bool exhausted);

// Structural, exact equality of two trees (names and texts byte for byte).
inline bool ast_equal(const formula::ASTNode& a, const formula::ASTNode& b) { return a == b; }

}  // namespace eval
