#include "pivot/show_values_as.h"

#include <algorithm>

#include "values/compensated_sum.h"

namespace pivot {

ShowValuesAsContext build_show_values_as_context(const PivotQueryResult& query, const PreparedPivot& pivot,
                                                 const model::PivotResult& out,
                                                 const std::unordered_set<std::string>* expanded) {
  ShowValuesAsContext cx;
  const auto& rows = out.rows;
  cx.value_fields = pivot.value_fields.size();
  cx.block_width = query.width;
  for (const PreparedAxisField& f : pivot.row_fields) cx.row_field_ids.push_back(f.field_id);

  RowsByKey row_by_key, subtotal_row_by_key;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].is_subtotal) {
      subtotal_row_by_key.emplace(rows[i].key, i);
      cx.subtotal_rows.emplace_back(rows[i].depth, i);
    } else if (!rows[i].is_grand_total) {
      row_by_key.emplace(rows[i].key, i);
      cx.data_rows.push_back(i);
    }
  }
  std::stable_sort(cx.subtotal_rows.begin(), cx.subtotal_rows.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  cx.row_paths.assign(rows.size(), {});
  build_pivot_hierarchy(query.row_tree, {}, row_by_key, subtotal_row_by_key, cx.row_paths, rows.size(),
                        cx.subtotal_row_by_level, cx.rows_by_parent, pivot.row_fields.size(), expanded);

  for (std::size_t v = 0; v < cx.value_fields; ++v) {
    const auto& grand = out.grand_totals.grand;
    cx.grand_totals.push_back(grand && v < grand->size() && (*grand)[v].is_number() ? (*grand)[v].as_number() : 0);
  }
  const std::size_t w = cx.block_width;
  if (!cx.data_rows.empty() && w > 0) cx.column_groups = rows[cx.data_rows.front()].values.size() / w;
  cx.row_totals.assign(rows.size() * cx.value_fields, 0);
  std::vector<values::KahanSum> columns;
  for (std::size_t r : cx.data_rows) {
    const auto& values = rows[r].values;
    if (columns.size() < values.size()) columns.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i].is_number()) columns[i].add(values[i].as_number());
    for (std::size_t v = 0; v < cx.value_fields && w > 0; ++v) {
      values::KahanSum sum;
      for (std::size_t at = v; at < values.size(); at += w)
        if (values[at].is_number()) sum.add(values[at].as_number());
      cx.row_totals[r * cx.value_fields + v] = sum.s;
    }
  }
  for (const values::KahanSum& c : columns) cx.column_totals.push_back(c.s);
  return cx;
}

void apply_show_values_as(std::vector<model::PivotResultRow>&, std::size_t, const model::ShowValuesAsConfig&,
                          const ShowValuesAsContext&) {}

}  // namespace pivot
