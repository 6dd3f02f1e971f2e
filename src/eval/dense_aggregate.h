// The aggregates answered from dense column records (mirror/dense_column.h).
// Readers build the records on first use and keep them in the mirror's
// column caches stamped with the column's version (so a structural change
// that bumps it retires them); a write of one slot patches them in place.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "eval/aggregates.h"
#include "mirror/cell_mirror.h"
#include "mirror/dense_column.h"

namespace eval {

using mirror::BooleanRowMask;
using mirror::build_dense_records;
using mirror::DenseColumnPair;
using mirror::DenseNumericColumn;

// The answer from one column's records for sheet rows first..last, or none
// when the records cannot answer exactly (no record; an error cell under
// COUNTA or COUNTBLANK).
std::optional<CellValue> dense_aggregate_column(AggregateKind kind, const DenseNumericColumn* column,
                                                const BooleanRowMask* mask, std::uint32_t first, std::uint32_t last);
// The same over several columns of the same rows, in column order. Sums and
// the first error follow the general path's row-major order.
std::optional<CellValue> dense_aggregate_columns(AggregateKind kind, std::span<const DenseColumnPair> columns,
                                                 std::uint32_t first, std::uint32_t last);

// A column's records (built and cached on a miss); none for a column that
// holds text or nested arrays, or that has no storage.
DenseColumnPair dense_column_records(const mirror::CellMirror& mirror, SheetId sheet, std::uint32_t col);
// Appends the pair of that column to `out` (both sides possibly absent).
void collect_dense_columns(const mirror::CellMirror& mirror, SheetId sheet, std::uint32_t col,
                           std::vector<DenseColumnPair>& out);

// A single range argument answered from the records, mirror context only;
// none when the call declines.
std::optional<CellValue> dense_range_aggregate(Evaluator& ev, const ASTNode& arg, AggregateKind kind);

}  // namespace eval
