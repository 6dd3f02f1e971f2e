#include <algorithm>
#include <string>
#include <string_view>

#include "pivot/internal/tree_walk.h"
#include "pivot/relational.h"

namespace pivot {
namespace {

using internal::walk_post;
using internal::walk_pre;

// Composes, position by position, the children's value lists.
std::vector<CellValue> compose_children(const PivotGroupNode& node, std::span<const AggregateSpec> aggregates,
                                        std::size_t width) {
  std::vector<CellValue> out(width);
  std::vector<CellValue> partials;
  for (std::size_t i = 0; i < width; ++i) {
    partials.clear();
    for (const PivotGroupNode& child : node.children)
      if (i < child.values().size()) partials.push_back(child.values()[i]);
    out[i] = compose_algebraic(aggregates[i % aggregates.size()].kind, partials);
  }
  return out;
}

// Bindings of one block: display name, then field id, of each aggregate
// whose value is a Number; a name bound again takes the later value.
void bind_block(std::vector<CalcBinding>& bindings, std::span<const AggregateSpec> aggregates,
                std::span<const CellValue> block) {
  bindings.clear();
  auto bind = [&](std::string_view name, double value) {
    for (CalcBinding& b : bindings)
      if (b.name == name) {
        b.value = value;
        return;
      }
    bindings.push_back({name, value});
  };
  for (std::size_t a = 0; a < aggregates.size(); ++a) {
    if (a >= block.size() || !block[a].is_number()) continue;
    bind(aggregates[a].display_name, block[a].as_number());
    bind(aggregates[a].field_id, block[a].as_number());
  }
}

std::vector<CellValue> with_calculated_values(const std::vector<CellValue>& old, std::size_t blocks,
                                              std::span<const AggregateSpec> aggregates,
                                              std::span<const CompiledCalcField> calculated_fields,
                                              std::vector<CalcBinding>& bindings) {
  const std::size_t a_count = aggregates.size();
  std::vector<CellValue> out;
  out.reserve(blocks * (a_count + calculated_fields.size()));
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t begin = std::min(old.size(), b * a_count);
    const std::span<const CellValue> block(old.data() + begin, std::min(old.size() - begin, a_count));
    bind_block(bindings, aggregates, block);
    for (std::size_t a = 0; a < a_count; ++a) out.push_back(a < block.size() ? block[a] : CellValue());
    for (const CompiledCalcField& c : calculated_fields) {
      const auto v = evaluate_calc_expr(c.expr, bindings);
      out.push_back(v ? normalized_number(*v) : CellValue());
    }
  }
  return out;
}

}  // namespace

bool all_algebraic(std::span<const AggregateSpec> aggregates) {
  return std::all_of(aggregates.begin(), aggregates.end(), [](const AggregateSpec& a) { return is_algebraic(a.kind); });
}

ColumnKeys collect_column_keys(const std::vector<PivotGroupNode>& column_tree, std::size_t data_rows) {
  ColumnKeys out;
  if (column_tree.empty()) return out;
  out.block_of_row.assign(data_rows, ColumnKeys::kNone);
  walk_pre(column_tree, [&](const PivotGroupNode& node) {
    if (!node.children.empty()) return;
    const auto block = static_cast<std::uint32_t>(out.keys.size());
    out.keys.push_back(node.key);
    for (std::size_t row : node.rows)
      if (row < data_rows) out.block_of_row[row] = block;
  });
  return out;
}

std::vector<CellValue> compute_cells(std::span<const std::size_t> rows, const ColumnKeys& columns,
                                     std::span<const AggregateSpec> aggregates, const PivotDataset& data) {
  const std::size_t a_count = aggregates.size();
  if (a_count == 0) return {};
  const std::size_t blocks = std::max<std::size_t>(columns.size(), 1);
  std::vector<std::vector<CellValue>> lists(blocks * a_count);
  for (std::size_t row : rows) {
    const std::uint32_t block = columns.empty() ? 0 : columns.block_of(row);
    if (block == ColumnKeys::kNone) continue;
    for (std::size_t a = 0; a < a_count; ++a)
      lists[block * a_count + a].push_back(data.at(row + 1, aggregates[a].source_column));
  }
  std::vector<CellValue> out;
  out.reserve(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) out.push_back(compute_aggregate(aggregates[i % a_count].kind, lists[i]));
  return out;
}

std::vector<std::size_t> collect_subtree_rows(const PivotGroupNode& node) {
  if (node.children.empty()) return node.rows;
  std::vector<std::size_t> rows;
  walk_pre(node.children, [&](const PivotGroupNode& n) {
    if (n.children.empty()) rows.insert(rows.end(), n.rows.begin(), n.rows.end());
  });
  return rows;
}

void fill_group_cells(std::vector<PivotGroupNode>& tree, const ColumnKeys& columns,
                      std::span<const AggregateSpec> aggregates, const PivotDataset& data) {
  const bool algebraic = all_algebraic(aggregates);
  const std::size_t width = std::max<std::size_t>(columns.size(), 1) * aggregates.size();
  walk_post(tree, [&](PivotGroupNode& node) {
    node.cells = compute_cells(node.rows, columns, aggregates, data);
    node.composed_cells.reset();
    if (node.children.empty() || aggregates.empty()) return;
    node.composed_cells = algebraic ? compose_children(node, aggregates, width)
                                    : compute_cells(collect_subtree_rows(node), columns, aggregates, data);
  });
}

void apply_calculated_fields(std::vector<PivotGroupNode>& row_tree, std::span<const AggregateSpec> aggregates,
                             std::span<const CompiledCalcField> calculated_fields, std::size_t column_key_count) {
  if (row_tree.empty() || calculated_fields.empty()) return;
  const std::size_t blocks = std::max<std::size_t>(column_key_count, 1);
  std::vector<CalcBinding> bindings;
  walk_post(row_tree, [&](PivotGroupNode& node) {
    node.cells = with_calculated_values(node.cells, blocks, aggregates, calculated_fields, bindings);
    if (node.composed_cells)
      node.composed_cells = with_calculated_values(*node.composed_cells, blocks, aggregates, calculated_fields, bindings);
  });
}

}  // namespace pivot
