#include "pivot/relational.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/saturating_cast.h"
#include "pivot/internal/axis_items.h"
#include "pivot/internal/raw_value_cache.h"
#include "pivot/internal/tree_walk.h"
#include "pivot/item_keys.h"
#include "values/compensated_sum.h"

namespace pivot {
namespace {

using Rows = std::vector<std::size_t>;
using KeySet = boost::unordered_flat_set<std::string>;

const CellValue& value_at(const PivotDataset& data, std::size_t row, std::size_t column) {
  return data.at(row + 1, column);
}

template <class Keep>
Rows keep_rows(const Rows& rows, Keep keep) {
  Rows out;
  out.reserve(rows.size());
  for (std::size_t r : rows)
    if (keep(r)) out.push_back(r);
  return out;
}

KeySet key_set(const std::vector<CellValue>& values) {
  KeySet keys;
  for (const CellValue& v : values) keys.insert(value_key(v));
  return keys;
}

Rows filter_by_average(const Rows& rows, const PivotDataset& data, std::size_t column, bool above) {
  values::KahanSum sum;
  std::size_t count = 0;
  for (std::size_t r : rows)
    if (const CellValue& v = value_at(data, r, column); v.is_number()) {
      sum.add(v.as_number());
      ++count;
    }
  if (count == 0) return rows;
  const double average = sum.s / static_cast<double>(count);
  return keep_rows(rows, [&](std::size_t r) {
    const CellValue& v = value_at(data, r, column);
    return v.is_number() && (above ? v.as_number() > average : v.as_number() < average);
  });
}

// Items kept by a top/bottom rule: ranked by measure, cut at m, ties kept.
Rows filter_top_bottom(const Rows& rows, const PivotDataset& data, std::size_t column, const PreparedTopBottom& rule,
                       std::span<const AggregateSpec> aggregates) {
  const bool needs_aggregate = rule.by != model::TopBottomBy::Items;
  const std::size_t a = rule.value_field.value_or(0);
  if (needs_aggregate && a >= aggregates.size()) return rows;

  // Items by key, each distinct value keyed once; the measure is a running
  // aggregate over the item's rows in their order.
  struct Item {
    std::size_t count = 0;
    AggregateState state;
    double measure = 0;
    std::size_t index = 0;  // in order of first appearance
  };
  const AggregateKind kind = needs_aggregate ? aggregates[a].kind : AggregateKind::Count;
  std::vector<Item> items;
  boost::unordered_flat_map<std::string, std::uint32_t> index;
  internal::RawValueCache<std::uint32_t> item_of;
  auto item_index = [&](const CellValue& v) {
    const auto [it, fresh] = index.try_emplace(value_key(v), static_cast<std::uint32_t>(items.size()));
    if (fresh) items.push_back(Item{0, AggregateState::start(kind), 0, items.size()});
    return it->second;
  };
  for (std::size_t r : rows) {
    Item& item = items[item_of.get(value_at(data, r, column), item_index)];
    ++item.count;
    if (needs_aggregate) {
      const CellValue& v = value_at(data, r, aggregates[a].source_column);
      const InputClass c = input_class(v);
      item.state.add(kind, c, c == InputClass::Usable ? v.as_number() : 0);
    }
  }
  for (Item& item : items) {
    if (!needs_aggregate) {
      item.measure = static_cast<double>(item.count);
      continue;
    }
    const CellValue m = item.state.result(kind);
    item.measure = m.is_number() ? m.as_number() : 0;
  }
  const bool top = rule.type == model::PivotTopBottomType::Top;
  std::stable_sort(items.begin(), items.end(),
                   [top](const Item& x, const Item& y) { return top ? x.measure > y.measure : x.measure < y.measure; });

  const std::size_t c = items.size();
  double m = 0;
  switch (rule.by) {
    case model::TopBottomBy::Items: m = std::round(rule.n); break;
    case model::TopBottomBy::Percent: m = std::ceil(rule.n * static_cast<double>(c) / 100); break;
    case model::TopBottomBy::Sum: {
      m = static_cast<double>(c);
      double running = 0;
      if (rule.n <= 0) {
        m = 0;
        break;
      }
      for (std::size_t i = 0; i < c; ++i) {
        running += items[i].measure;
        if (running >= rule.n) {
          m = static_cast<double>(i + 1);
          break;
        }
      }
      break;
    }
  }
  std::size_t kept = std::min(base::saturating_cast<std::size_t>(std::max(m, 0.0)), c);
  if (kept > 0 && kept < c) {
    const double last = items[kept - 1].measure;
    while (kept < c && std::abs(items[kept].measure - last) < std::numeric_limits<double>::epsilon()) ++kept;
  }
  std::vector<bool> keep(c, false);
  for (std::size_t i = 0; i < kept; ++i) keep[items[i].index] = true;
  return keep_rows(rows, [&](std::size_t r) { return keep[item_of.get(value_at(data, r, column), item_index)]; });
}

Rows apply_filter(Rows rows, const PreparedFilter& f, const PivotDataset& data,
                  std::span<const AggregateSpec> aggregates) {
  const std::size_t column = f.source_column;
  // Membership of each row's key, found once per distinct value.
  auto keep_members = [&](const std::vector<CellValue>& listed, bool included) {
    const KeySet keys = key_set(listed);
    internal::RawValueCache<bool> member;
    auto test = [&](const CellValue& v) { return keys.contains(value_key(v)); };
    rows = keep_rows(rows, [&](std::size_t r) { return member.get(value_at(data, r, column), test) == included; });
  };
  if (f.include_values && !f.include_values->empty()) keep_members(*f.include_values, true);
  if (f.exclude_values && !f.exclude_values->empty()) keep_members(*f.exclude_values, false);
  if (const auto& c = f.condition) {
    if (c->op == model::PivotFilterOperator::AboveAverage || c->op == model::PivotFilterOperator::BelowAverage)
      rows = filter_by_average(rows, data, column, c->op == model::PivotFilterOperator::AboveAverage);
    else
      rows = keep_rows(rows, [&](std::size_t r) { return condition_matches(value_at(data, r, column), *c); });
  }
  if (!f.show_items_with_no_data) {
    const bool blank_included = f.include_values && std::any_of(f.include_values->begin(), f.include_values->end(),
                                                                [](const CellValue& v) { return is_blank_item(v); });
    if (!blank_included)
      rows = keep_rows(rows, [&](std::size_t r) { return !is_blank_item(value_at(data, r, column)); });
  }
  if (f.top_bottom) rows = filter_top_bottom(rows, data, column, *f.top_bottom, aggregates);
  return rows;
}

// One entry of the nodes' value lists, composed across the nodes.
CellValue compose_at(std::span<const PivotGroupNode* const> nodes, const AggregateSpec& aggregate, std::size_t at) {
  std::vector<CellValue> partials;
  for (const PivotGroupNode* n : nodes)
    if (at < n->values().size()) partials.push_back(n->values()[at]);
  return compose_algebraic(aggregate.kind, partials);
}

// Totals composed from the cells when every aggregate is algebraic, else
// read from the rows by the cell pass.
CellPassOptions totals_from_rows(const PivotQuery& query, bool row_tree_empty) {
  CellPassOptions o;
  if (query.aggregates.empty()) return o;
  const bool algebraic = all_algebraic(query.aggregates);
  o.node_totals = query.row_totals && !algebraic;
  o.grand_row = query.grand_total_row && (!algebraic || row_tree_empty);
  o.overall = query.grand_total_row || query.row_totals;
  return o;
}

void compute_totals(PivotQueryResult& result, const PivotQuery& query, RowDerivedTotals from_rows,
                    std::size_t column_key_count, std::size_t stride) {
  const std::span<const AggregateSpec> aggregates = query.aggregates;
  if (aggregates.empty()) return;
  const CellPassOptions read = totals_from_rows(query, result.row_tree.empty());
  const std::size_t blocks = std::max<std::size_t>(column_key_count, 1);
  if (query.row_totals) {
    auto& totals = result.row_totals.emplace();
    if (read.node_totals) {
      totals = std::move(from_rows.by_node);
    } else {
      internal::walk_pre(result.row_tree, [&](const PivotGroupNode& node) {
        std::vector<CellValue> values;
        for (std::size_t a = 0; a < aggregates.size(); ++a) {
          std::vector<CellValue> partials;
          for (std::size_t b = 0; b < blocks; ++b)
            if (b * stride + a < node.values().size()) partials.push_back(node.values()[b * stride + a]);
          values.push_back(compose_algebraic(aggregates[a].kind, partials));
        }
        totals[node.key] = std::move(values);
      });
    }
  }
  if (query.grand_total_row) {
    auto& row = result.grand_total_row.emplace();
    if (read.grand_row) {
      row = std::move(from_rows.grand_row);
    } else {
      std::vector<const PivotGroupNode*> top;
      for (const PivotGroupNode& n : result.row_tree) top.push_back(&n);
      for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t a = 0; a < aggregates.size(); ++a) row.push_back(compose_at(top, aggregates[a], b * stride + a));
    }
  }
  if (read.overall) result.overall_totals = std::move(from_rows.overall);
}

}  // namespace

std::vector<std::size_t> apply_filters(const PivotQuery& query, const PivotDataset& data, Rows rows) {
  for (const PreparedFilter& f : query.filters) rows = apply_filter(std::move(rows), f, data, query.aggregates);
  return rows;
}

std::expected<PivotQueryResult, GroupLimitExceeded> run_relational_query(const PivotQuery& query,
                                                                         const PivotDataset& data) {
  PivotQueryResult result;
  const std::size_t row_count = data.row_count();
  result.data_rows = row_count == 0 ? 0 : row_count - 1;
  if (row_count <= 1 || (query.row_keys.empty() && query.column_keys.empty() && query.aggregates.empty()))
    return result;

  Rows rows(result.data_rows);
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  rows = apply_filters(query, data, std::move(rows));

  // The keys of both axes read in one pass over the rows.
  std::vector<const GroupingKey*> keys;
  for (const GroupingKey& k : query.row_keys) keys.push_back(&k);
  for (const GroupingKey& k : query.column_keys) keys.push_back(&k);
  const std::vector<internal::LevelItems> levels = internal::intern_levels(data, rows, keys);
  const std::span<const internal::LevelItems> all_levels = levels;
  std::size_t counter = 0;
  auto row_tree = internal::build_axis(data, rows, query.row_keys, all_levels.first(query.row_keys.size()), counter);
  if (!row_tree) return std::unexpected(row_tree.error());
  counter = 0;
  auto column_tree =
      internal::build_axis(data, rows, query.column_keys, all_levels.subspan(query.row_keys.size()), counter);
  if (!column_tree) return std::unexpected(column_tree.error());
  result.row_tree = std::move(*row_tree);
  result.column_tree = std::move(*column_tree);

  const std::span<const AggregateSpec> aggregates = query.aggregates;
  ColumnKeys columns = collect_column_keys(result.column_tree, result.data_rows);
  const bool columns_by_value = std::any_of(query.column_keys.begin(), query.column_keys.end(),
                                            [](const GroupingKey& k) { return k.sort_by_value.has_value(); });
  if (columns_by_value) {
    fill_group_cells(result.column_tree, rows, ColumnKeys{}, aggregates, data);
    sort_groups(result.column_tree, query.column_keys, {}, aggregates.size());
    columns = collect_column_keys(result.column_tree, result.data_rows);
  }
  RowDerivedTotals from_rows = fill_group_cells(result.row_tree, rows, columns, aggregates, data,
                                                totals_from_rows(query, result.row_tree.empty()));
  sort_groups(result.row_tree, query.row_keys, columns.keys, aggregates.size());

  const bool calculated = !result.row_tree.empty() && !query.calculated_fields.empty();
  if (calculated) apply_calculated_fields(result.row_tree, aggregates, query.calculated_fields, columns.size());
  const std::size_t stride = aggregates.size() + (calculated ? query.calculated_fields.size() : 0);
  compute_totals(result, query, std::move(from_rows), columns.size(), stride);

  result.column_keys = std::move(columns.keys);
  result.filtered_rows = rows.size();
  result.width = aggregates.size() + query.calculated_fields.size();
  return result;
}

}  // namespace pivot
