// Dense column records and the aggregates answered from them: per sheet and
// column, the numbers as a float array (NaN where a row holds no number),
// the error cells, and a mask of the Boolean rows. Readers build the records
// on first use and keep them in the mirror's column caches (dropped by every
// write to the column) stamped with the column's version (so a structural
// change that bumps it retires them too).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "eval/aggregates.h"
#include "mirror/cell_mirror.h"

namespace eval {

struct DenseNumericColumn {
  std::vector<double> values;
  // Sheet rows, ascending.
  std::vector<std::pair<std::uint32_t, CellErrorKind>> errors;
  std::uint32_t base_row = 0;
  std::uint64_t version = 0;  // the column's version when it was read
};

struct BooleanRowMask {
  std::vector<std::uint64_t> words;
  std::uint32_t bit_length = 0;
  std::uint64_t version = 0;
};

struct DenseColumnPair {
  std::shared_ptr<const DenseNumericColumn> column;
  std::shared_ptr<const BooleanRowMask> mask;
};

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

// Builds the records of one column's stored values (row 0 first).
DenseColumnPair build_dense_records(std::span<const CellValue> stored, std::uint64_t version);

// A single range argument answered from the records, mirror context only;
// none when the call declines.
std::optional<CellValue> dense_range_aggregate(Evaluator& ev, const ASTNode& arg, AggregateKind kind);

}  // namespace eval
