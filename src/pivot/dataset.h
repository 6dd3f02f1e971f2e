// The cells of a pivot's source range, header row first, and the field list
// inferred from them when a configuration brings none.
#pragma once
#include <cstddef>
#include <vector>

#include "model/pivot_records.h"
#include "values/cell_value.h"

namespace pivot {

using values::CellValue;

// Row 0 is the header. Data rows may be shorter than the header: a missing
// cell reads as Null.
struct PivotDataset {
  std::vector<std::vector<CellValue>> rows;

  std::size_t row_count() const { return rows.size(); }
  // Null past the end of a row or below the last row. Inline: the query
  // reads every source row through it.
  const CellValue& at(std::size_t row, std::size_t col) const {
    if (row >= rows.size() || col >= rows[row].size()) return null_cell();
    return rows[row][col];
  }
  // Each row's cells are an allocation of their own: passes over many rows
  // ask for a row some way ahead of the one they read.
  void prefetch(std::size_t row) const {
    if (row < rows.size()) __builtin_prefetch(rows[row].data());
  }

 private:
  static const CellValue& null_cell();
};

// One field per header cell: id "field_<j>", the header's display text as
// the name ("Column <j+1>" for an empty header), and the type most data
// cells have (ties to number, date, text, boolean, error in that order;
// "string" when no cell counts).
std::vector<model::PivotField> build_pivot_dataset(const PivotDataset& dataset);

}  // namespace pivot
