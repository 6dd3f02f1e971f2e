#include <algorithm>
#include <cmath>
#include <cstdint>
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

RowDerivedTotals fill_group_cells(std::vector<PivotGroupNode>& tree, std::span<const std::size_t> rows,
                                  const ColumnKeys& columns, std::span<const AggregateSpec> aggregates,
                                  const PivotDataset& data, CellPassOptions options) {
  constexpr std::uint32_t kNone = UINT32_MAX;
  RowDerivedTotals out;
  const std::size_t a_count = aggregates.size();
  const std::size_t blocks = std::max<std::size_t>(columns.size(), 1);
  const bool algebraic = all_algebraic(aggregates);

  // Nodes in depth-first order (descendants after their node), and the leaf
  // of every row.
  std::vector<PivotGroupNode*> nodes;
  std::vector<std::uint32_t> parent;
  std::vector<std::uint32_t> leaf_of(data.row_count(), kNone);
  bool has_parents = false;
  {
    std::vector<std::pair<PivotGroupNode*, std::uint32_t>> stack;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) stack.emplace_back(&*it, kNone);
    while (!stack.empty()) {
      const auto [node, above] = stack.back();
      stack.pop_back();
      const auto id = static_cast<std::uint32_t>(nodes.size());
      nodes.push_back(node);
      parent.push_back(above);
      has_parents = has_parents || !node->children.empty();
      if (node->children.empty())
        for (std::size_t r : node->rows)
          if (r < leaf_of.size()) leaf_of[r] = id;
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.emplace_back(&*it, id);
    }
  }
  for (PivotGroupNode* node : nodes) {
    node->cells.clear();
    node->composed_cells.reset();
  }
  if (a_count == 0) return out;

  // The source columns the aggregates read, each classified once per row.
  std::vector<std::size_t> inputs;
  std::vector<std::size_t> input_of(a_count);
  std::vector<AggregateKind> kinds(a_count);
  std::vector<bool> needs_blank;
  for (std::size_t a = 0; a < a_count; ++a) {
    kinds[a] = aggregates[a].kind;
    const auto it = std::find(inputs.begin(), inputs.end(), aggregates[a].source_column);
    input_of[a] = static_cast<std::size_t>(it - inputs.begin());
    if (it == inputs.end()) {
      inputs.push_back(aggregates[a].source_column);
      needs_blank.push_back(false);
    }
    if (kinds[a] == AggregateKind::CountA) needs_blank[input_of[a]] = true;
  }
  const std::size_t i_count = inputs.size();
  auto started = [&](std::size_t groups) {
    std::vector<AggregateState> states(groups * a_count);
    for (std::size_t i = 0; i < states.size(); ++i) states[i] = AggregateState::start(kinds[i % a_count]);
    return states;
  };
  std::vector<InputClass> cls(i_count);
  std::vector<double> x(i_count);
  auto feed = [&](AggregateState* states, const InputClass* c, const double* v) {
    for (std::size_t a = 0; a < a_count; ++a) states[a].add(kinds[a], c[input_of[a]], v[input_of[a]]);
  };
  auto results = [&](const AggregateState* states, std::size_t groups) {
    std::vector<CellValue> values;
    values.reserve(groups * a_count);
    for (std::size_t i = 0; i < groups * a_count; ++i) values.push_back(states[i].result(kinds[i % a_count]));
    return values;
  };

  std::vector<AggregateState> cells = started(nodes.size() * blocks);
  std::vector<AggregateState> totals = started(options.node_totals ? nodes.size() : 0);
  std::vector<AggregateState> grand = started(options.grand_row ? blocks : 0);
  std::vector<AggregateState> overall = started(1);

  // Composed cells of a parent read its rows leaf by leaf: the rows' inputs
  // are kept, by row, for a second pass in that order.
  const bool composing = has_parents && !algebraic;
  std::vector<std::uint32_t> kept_block;
  std::vector<InputClass> kept_cls;
  std::vector<double> kept_x;
  if (composing) {
    kept_block.resize(leaf_of.size());
    kept_cls.resize(leaf_of.size() * i_count);
    kept_x.resize(leaf_of.size() * i_count);
  }

  constexpr std::size_t kAhead = 32;  // rows prefetched ahead
  for (std::size_t p = 0; p < rows.size(); ++p) {
    const std::size_t r = rows[p];
    if (p + kAhead < rows.size()) data.prefetch(rows[p + kAhead] + 1);
    for (std::size_t i = 0; i < i_count; ++i) {
      const CellValue& v = data.at(r + 1, inputs[i]);
      const bool usable = v.is_number() && std::isfinite(v.as_number());
      // Only CountA tells blanks from other values; the test costs a text scan.
      cls[i] = needs_blank[i] ? input_class(v) : (usable ? InputClass::Usable : InputClass::Other);
      x[i] = usable ? v.as_number() : 0;
    }
    const std::uint32_t block = columns.empty() ? 0 : columns.block_of(r);
    const std::uint32_t leaf = r < leaf_of.size() ? leaf_of[r] : kNone;
    for (std::uint32_t n = leaf; n != kNone; n = parent[n]) {
      if (block != kNone) feed(&cells[(n * blocks + block) * a_count], cls.data(), x.data());
      if (options.node_totals) feed(&totals[n * a_count], cls.data(), x.data());
    }
    if (options.grand_row && block != kNone) feed(&grand[block * a_count], cls.data(), x.data());
    if (options.overall) feed(overall.data(), cls.data(), x.data());
    if (composing && leaf != kNone) {
      kept_block[r] = block;
      for (std::size_t i = 0; i < i_count; ++i) {
        kept_cls[r * i_count + i] = cls[i];
        kept_x[r * i_count + i] = x[i];
      }
    }
  }

  std::vector<AggregateState> composed;
  if (composing) {
    composed = started(nodes.size() * blocks);
    for (std::size_t leaf = 0; leaf < nodes.size(); ++leaf) {  // depth-first order
      if (!nodes[leaf]->children.empty()) continue;
      for (std::size_t r : nodes[leaf]->rows) {
        const std::uint32_t block = r < kept_block.size() ? kept_block[r] : kNone;
        if (block == kNone) continue;
        for (std::uint32_t n = parent[leaf]; n != kNone; n = parent[n])
          feed(&composed[(n * blocks + block) * a_count], &kept_cls[r * i_count], &kept_x[r * i_count]);
      }
    }
  }

  const std::size_t width = blocks * a_count;
  for (std::size_t id = nodes.size(); id-- > 0;) {  // children before their parents
    PivotGroupNode& node = *nodes[id];
    node.cells = results(&cells[id * width], blocks);
    if (options.node_totals) out.by_node.emplace(node.key, results(&totals[id * a_count], 1));
    if (node.children.empty()) continue;
    node.composed_cells = composing ? results(&composed[id * width], blocks) : compose_children(node, aggregates, width);
  }
  if (options.grand_row) out.grand_row = results(grand.data(), blocks);
  if (options.overall) out.overall = results(overall.data(), 1);
  return out;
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
