#include <algorithm>
#include <optional>

#include "pivot/internal/tree_walk.h"
#include "pivot/relational.h"

namespace pivot {
namespace {

std::optional<double> sort_value(const PivotGroupNode& node, std::size_t position) {
  const std::vector<CellValue>& values = node.values();
  if (position >= values.size() || !values[position].is_number()) return std::nullopt;
  return values[position].as_number();
}

// Nodes with a value first, by value; the others keep their order after them.
void sort_siblings(std::vector<PivotGroupNode>& siblings, std::size_t position, bool descending) {
  std::vector<std::pair<std::optional<double>, std::size_t>> order;
  order.reserve(siblings.size());
  for (std::size_t i = 0; i < siblings.size(); ++i) order.emplace_back(sort_value(siblings[i], position), i);
  std::stable_sort(order.begin(), order.end(), [descending](const auto& a, const auto& b) {
    if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
    return descending ? *a.first > *b.first : *a.first < *b.first;
  });
  std::vector<PivotGroupNode> sorted;
  sorted.reserve(siblings.size());
  for (const auto& entry : order) sorted.push_back(std::move(siblings[entry.second]));
  siblings = std::move(sorted);
}

}  // namespace

void sort_groups(std::vector<PivotGroupNode>& tree, std::span<const GroupingKey> keys,
                 std::span<const std::string> column_keys, std::size_t aggregate_count) {
  for (std::size_t level = keys.size(); level-- > 0;) {
    const GroupingKey& key = keys[level];
    if (!key.sort_by_value) continue;
    std::size_t position = key.sort_by_value->aggregate;
    if (!column_keys.empty()) {
      std::size_t c = 0;
      if (const auto& wanted = key.sort_by_value->column_key) {
        const auto it = std::find(column_keys.begin(), column_keys.end(), *wanted);
        if (it != column_keys.end()) c = static_cast<std::size_t>(it - column_keys.begin());
      }
      position += c * aggregate_count;
    }
    if (level == 0) {
      sort_siblings(tree, position, key.descending);
      continue;
    }
    internal::walk_pre(tree, [&](PivotGroupNode& node) {
      if (node.depth + 1 == level) sort_siblings(node.children, position, key.descending);
    });
  }
}

}  // namespace pivot
