// What the show-values-as rewrites read, computed once per pivot before any
// value field is rewritten, and the rewrite of one value field's cells.
#pragma once
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "model/pivot_records.h"
#include "model/pivot_result.h"
#include "pivot/hierarchy.h"
#include "pivot/prepare.h"
#include "pivot/relational.h"

namespace pivot {

struct ShowValuesAsContext {
  std::vector<std::size_t> data_rows;  // neither subtotal nor grand-total rows, in row order
  // (depth, row), deepest first, equal depths in row order.
  std::vector<std::pair<std::size_t, std::size_t>> subtotal_rows;
  std::vector<double> grand_totals;  // per value field; 0 where the total is no number
  // Per row position and value field (row * value fields + v): the
  // compensated sum of the row's numbers over all column groups; data rows only.
  std::vector<double> row_totals;
  // Per cell position: the compensated sum over the data rows' numbers.
  std::vector<double> column_totals;
  std::vector<RowPath> row_paths;
  SubtotalRowsByLevel subtotal_row_by_level;
  RowsByParent rows_by_parent;
  std::vector<std::string_view> row_field_ids;
  std::size_t value_fields = 0;
  std::size_t block_width = 0;  // value fields plus calculated fields
  std::size_t column_groups = 0;
};

// Taken from the laid-out rows before any of them is rewritten.
ShowValuesAsContext build_show_values_as_context(const PivotQueryResult& query, const PreparedPivot& pivot,
                                                 const model::PivotResult& out,
                                                 const std::unordered_set<std::string>* expanded_rows);

// Stand-in until the show-values-as modes are built: every mode leaves the
// laid-out cells as they are.
void apply_show_values_as(std::vector<model::PivotResultRow>& rows, std::size_t value_field,
                          const model::ShowValuesAsConfig& setting, const ShowValuesAsContext& context);

}  // namespace pivot
