// What VLOOKUP, HLOOKUP and MATCH share: the searches over values held in
// memory (the general path, which every context can take), the reading of a
// table argument written as a plain range, and the one place where the
// column lookup index is asked before the general path runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "eval/evaluator.h"
#include "mirror/column_lookup.h"

namespace eval::lookup {

// Candidates taken every `stride` elements (a table's first column, a row).
struct Strided {
  const CellValue* data = nullptr;
  std::size_t count = 0;
  std::size_t stride = 1;
  const CellValue& operator[](std::size_t i) const { return data[i * stride]; }
  static Strided of(std::span<const CellValue> list) { return {list.data(), list.size(), 1}; }
};

// Exact search of the scans: an empty value finds the first empty
// candidate; otherwise empty candidates are passed over and the first equal
// one under `compare_for_equality` wins. A text holding an unescaped "*" or
// "?" is a wildcard pattern over the candidates' text forms.
std::optional<std::size_t> exact_search(const CellValue& x, const Strided& list);

// `sorted_search`: over the candidates of x's kind (`compare_same_kind`), the
// last one at most x (ascending) or at least x (descending), by bisection.
std::optional<std::size_t> sorted_search(const CellValue& x, const Strided& list, bool ascending);

// MATCH's search over one list: Number(1-based position), #N/A or #VALUE!.
CellValue match_in_values(const CellValue& x, std::span<const CellValue> values, int match_type);

// The table searches: the value at the found row (column) and the given
// column (row) offset, #REF! past the table, #N/A without a match. With
// `in_range` the offset is known to lie inside a range whose read was cut
// to the sheet's values: past the array it reads an empty cell.
CellValue vlookup_in_array(const CellValue& x, const values::CellArray& table, std::uint32_t col_offset, bool exact,
                           bool in_range = false);
CellValue hlookup_in_array(const CellValue& x, const values::CellArray& table, std::uint32_t row_offset, bool exact,
                           bool in_range = false);

// `find_match_index`: the position of x among the candidates under an
// XLOOKUP `match_mode` (0 exact, -1 or 1 exact or next smaller or larger, 2
// wildcard) and `search_mode` (1 first to last, -1 last to first, 2 and -2
// bisection over ascending or descending data).
std::optional<std::size_t> find_match_index(const CellValue& x, std::span<const CellValue> candidates, int match_mode,
                                            int search_mode);

// The range node behind at most one parenthesis or sheet prefix, or null.
const formula::node::Range* range_node(const ASTNode& node);

// A table argument written as a range (behind one parenthesis or one sheet
// prefix), as a rectangle of one sheet; none for anything else.
std::optional<Rect> resolve_range_rect(const ASTNode& node, const EvalContext& context);

// The column index's answer for rows lo..hi of one column: exact (with the
// wildcard rule of `exact_search`) or, when `exact` is false, the sorted
// search ascending. Unavailable outside the mirror context.
mirror::LookupProbe index_probe(EvalContext& context, SheetId sheet, std::uint32_t col, const CellValue& x,
                                bool exact, std::uint32_t lo, std::uint32_t hi);

// A cell's value by place through the context.
CellValue cell_at(EvalContext& context, SheetId sheet, std::uint32_t row, std::uint32_t col);

}  // namespace eval::lookup
