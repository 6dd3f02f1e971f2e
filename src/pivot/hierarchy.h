// For every laid-out row, the groups it sits under, and for every parent the
// rows below it: what the modes that compare a value with its parent, its
// ancestors or its siblings need. Texts are views into the query result's
// tree and the laid-out rows, which outlive these maps.
#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pivot/relational.h"

namespace pivot {

struct PathEntry {
  std::string_view field_id;
  std::string_view key;
  bool operator==(const PathEntry&) const = default;
};
// From the top-level group down to the row's own group.
using RowPath = std::vector<PathEntry>;

struct LevelKey {
  std::size_t level = 0;
  std::string_view key;
  bool operator==(const LevelKey&) const = default;
};
struct LevelKeyHash {
  std::size_t operator()(const LevelKey& k) const noexcept {
    return std::hash<std::string_view>{}(k.key) ^ (k.level * 0x9e3779b97f4a7c15ULL);
  }
};

using RowsByKey = std::unordered_map<std::string_view, std::size_t>;
using SubtotalRowsByLevel = std::unordered_map<LevelKey, std::size_t, LevelKeyHash>;
// Level 0 has the empty text as parent key and lists every row reached.
using RowsByParent = std::unordered_map<LevelKey, std::vector<std::size_t>, LevelKeyHash>;

// Walks the row tree in display order; a group is expanded as the layout
// decided (a null or empty set expands every group). Row positions at or
// past row_count get no path.
void build_pivot_hierarchy(std::span<const PivotGroupNode> nodes, const RowPath& parent_path,
                           const RowsByKey& row_by_key, const RowsByKey& subtotal_row_by_key,
                           std::vector<RowPath>& row_paths, std::size_t row_count,
                           SubtotalRowsByLevel& subtotal_row_by_level, RowsByParent& rows_by_parent,
                           std::size_t depth_limit, const std::unordered_set<std::string>* expanded_rows);

}  // namespace pivot
