#include "pivot/compute.h"

#include <algorithm>

#include <fmt/format.h>

#include "pivot/layout.h"
#include "pivot/show_values_as.h"

namespace pivot {
namespace {

GroupingKey grouping_key(const PreparedAxisField& f) {
  GroupingKey k;
  k.field_id = f.field_id;
  k.source_column = f.source_column;
  k.descending = f.sort_by_value ? f.sort_by_value->descending : f.descending;
  k.custom_order = f.custom_sort_list;
  if (f.sort_by_value)
    k.sort_by_value = GroupingKey::SortByValue{f.sort_by_value->column_key, f.sort_by_value->value_field};
  if (f.date_grouping) {
    k.kind = GroupingKind::Date;
    k.date_unit = *f.date_grouping;
  } else if (f.number_grouping) {
    k.kind = GroupingKind::Number;
    k.range = *f.number_grouping;
  }
  return k;
}

PivotResult limit_result(const GroupLimitExceeded& e, std::size_t row_count) {
  PivotResult out;
  out.source_row_count = row_count == 0 ? 0 : row_count - 1;
  out.errors = std::vector<std::string>{fmt::format("Group hierarchy exceeds maximum of {} nodes", e.limit)};
  return out;
}

}  // namespace

PivotQuery build_pivot_query(const PreparedPivot& pivot) {
  PivotQuery q;
  for (const PreparedAxisField& f : pivot.row_fields) q.row_keys.push_back(grouping_key(f));
  for (const PreparedAxisField& f : pivot.column_fields) q.column_keys.push_back(grouping_key(f));
  for (const PreparedValueField& v : pivot.value_fields)
    q.aggregates.push_back(AggregateSpec{v.field_id, v.display_name.value_or(std::string()), v.source_column,
                                         aggregate_kind_of(v.aggregate_function), v.show_values_as});
  q.filters = pivot.filters;
  q.calculated_fields = pivot.calculated_fields;
  for (const PreparedAxisField& f : pivot.row_fields) q.show_subtotals.push_back(f.show_subtotals);
  q.grand_total_row = pivot.show_row_grand_totals;
  q.row_totals = pivot.show_column_grand_totals && !pivot.column_fields.empty();
  return q;
}

PivotResult compute_pivot(const PreparedPivot& pivot, const PivotDataset& data,
                          const model::PivotExpansionState* expansion) {
  const PivotQuery query = build_pivot_query(pivot);
  auto result = run_relational_query(query, data);
  if (!result) return limit_result(result.error(), data.row_count());
  PivotResult out = layout_pivot_output(*result, pivot, expansion);

  std::vector<std::pair<std::size_t, const model::ShowValuesAsConfig*>> modes;
  for (std::size_t v = 0; v < pivot.value_fields.size(); ++v)
    if (const auto& s = pivot.value_fields[v].show_values_as; s && s->type != model::ShowValuesAsType::NoCalculation)
      modes.emplace_back(v, &*s);
  if (modes.empty()) return out;
  const ShowValuesAsContext context =
      build_show_values_as_context(*result, pivot, out, expansion ? &expansion->expanded_rows : nullptr);
  for (const auto& [v, setting] : modes) apply_show_values_as(out.rows, v, *setting, context);
  return out;
}

}  // namespace pivot
