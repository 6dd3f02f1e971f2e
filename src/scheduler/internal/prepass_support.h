// What the pre-pass strategies share: reading the mirror's columns, the
// readiness of the cells a group reads, criterion keys that answer exactly
// as the ordinary evaluation does, and finishing a member's value.
#pragma once
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "functions/criteria.h"
#include "functions/criteria_rows.h"
#include "mirror/cell_mirror.h"
#include "scheduler/prepass.h"
#include "values/compensated_sum.h"

namespace scheduler::internal {

// One column of a sheet as the strategies read it; rows past the stored
// cells read as empty.
struct ColumnReader {
  const mirror::CellMirror* mirror = nullptr;
  SheetId sheet;
  std::uint32_t col = 0;
  const mirror::ColumnVec* vec = nullptr;

  const CellValue& at(std::uint32_t row) const;
  std::uint32_t length() const { return vec ? static_cast<std::uint32_t>(vec->values.size()) : 0; }
};

// None when the slice's sheet is missing or spills lie on it (spilled
// values are read through the projections, which the strategies leave to
// the ordinary path).
std::optional<ColumnReader> open_column(const mirror::CellMirror& m, SheetId sheet, std::uint32_t col);

bool cell_pending(const Scheduler& s, Readiness ready, std::optional<CellId> id);

// The cell is final: not a pending formula, nor under a pending spill.
bool cell_ready(const Scheduler& s, const mirror::CellMirror& m, Readiness ready, SheetId sheet, std::uint32_t row,
                std::uint32_t col);

// No pending formula among the rows [first, end) of the column.
bool rows_ready(const Scheduler& s, const mirror::CellMirror& m, Readiness ready, const ColumnReader& col,
                std::uint32_t first, std::uint32_t end);

// A criterion value that plain key equality answers exactly as the ordinary
// evaluation does. Criteria that also take empty cells, numeric texts,
// escapes and errors are left to the ordinary path.
bool criterion_value_keyable(const CellValue& v);

// A constant criterion for a filter: key equality where the ordinary path
// uses it, the matcher otherwise.
struct RowFilter {
  bool plain = false;
  functions::CriteriaKey key = functions::CriteriaKey::empty();
  functions::CriteriaMatcher matcher;

  static RowFilter of(const CellValue& criterion);
  bool accepts(const CellValue& v) const;
  bool accepts_empty() const { return accepts(CellValue()); }
};

functions::CriteriaAggregateKind family(AggKind k);

// The aggregate of the rows a member matches, visited in row order.
struct Accumulator {
  std::uint64_t rows = 0;     // matched rows (count family)
  std::uint64_t numbers = 0;  // matched Numbers
  values::KahanSum sum;
  double best = 0;
  std::optional<values::CellErrorKind> error;  // the first in row order ends the aggregate

  // Inline: called once per matched row.
  void add(functions::CriteriaAggregateKind fam, const CellValue& v) {
    using F = functions::CriteriaAggregateKind;
    ++rows;
    if (fam == F::Count || error) return;
    if (v.is_error()) {
      error = v.error_kind();
    } else if (v.is_number()) {
      const double x = v.as_number();
      if (fam == F::Max) best = numbers ? std::max(best, x) : x;
      else if (fam == F::Min) best = numbers ? std::min(best, x) : x;
      else sum.add(x);
      ++numbers;
    }
  }
};

// `no_numbers`: the message of an average without numbers.
CellValue finish_aggregate(functions::CriteriaAggregateKind fam, const Accumulator* acc, std::string_view no_numbers);

// The wrapper as the ordinary arithmetic applies it; none declines.
std::optional<CellValue> apply_wrapper(const ResultWrapper& w, CellValue aggregate, const mirror::CellMirror& m);

// The wrapper's operand cell is final.
bool wrapper_ready(const ResultWrapper& w, const Scheduler& s, const mirror::CellMirror& m, Readiness ready);

std::optional<std::vector<CellValue>> sorted_range_strategy(const PatternGroup& g, const Scheduler& s,
                                                            const mirror::CellMirror& m, Readiness ready);

}  // namespace scheduler::internal
