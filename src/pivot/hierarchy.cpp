#include "pivot/hierarchy.h"

#include <algorithm>

#include "pivot/layout.h"

namespace pivot {

void build_pivot_hierarchy(std::span<const PivotGroupNode> nodes, const RowPath& parent_path,
                           const RowsByKey& row_by_key, const RowsByKey& subtotal_row_by_key,
                           std::vector<RowPath>& row_paths, std::size_t row_count,
                           SubtotalRowsByLevel& subtotal_row_by_level, RowsByParent& rows_by_parent,
                           std::size_t depth_limit, const std::unordered_set<std::string>* expanded_rows) {
  // The layout's test: a group the layout opened by its depth and item is
  // walked into here too.
  const ExpansionTest test(expanded_rows);
  std::string subtotal_key;
  for (const PivotGroupNode& node : nodes) {
    RowPath path = parent_path;
    path.push_back({node.field_id, node.key});
    const bool expanded = test.expanded(node);

    subtotal_key.assign(node.key).append(kSubtotalSuffix);
    if (auto s = subtotal_row_by_key.find(subtotal_key); s != subtotal_row_by_key.end()) {
      subtotal_row_by_level[LevelKey{node.depth, node.key}] = s->second;
      if (s->second < row_count) row_paths[s->second] = path;
    }

    if (expanded && !node.children.empty()) {
      build_pivot_hierarchy(node.children, path, row_by_key, subtotal_row_by_key, row_paths, row_count,
                            subtotal_row_by_level, rows_by_parent, depth_limit, expanded_rows);
      continue;
    }
    auto r = row_by_key.find(node.key);
    if (r == row_by_key.end()) continue;
    const std::size_t p = r->second;
    const std::size_t levels = std::min(path.size(), depth_limit);
    for (std::size_t l = 0; l < levels; ++l)
      rows_by_parent[LevelKey{l, l == 0 ? std::string_view() : path[l - 1].key}].push_back(p);
    if (p < row_count) row_paths[p] = std::move(path);
  }
}

}  // namespace pivot
