// Grouping in two steps, so that the query reads the rows once for the keys
// of both axes: every row's item id per key, then the tree of one axis from
// its keys' ids.
#pragma once
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "pivot/relational.h"

namespace pivot::internal {

struct LevelItems {
  std::vector<std::uint32_t> item_of;  // per position in the rows
  std::vector<std::string> keys;       // per item id, its value key
};

// One pass over the rows; each distinct source value is grouped and keyed
// once per key.
std::vector<LevelItems> intern_levels(const PivotDataset& data, std::span<const std::size_t> rows,
                                      std::span<const GroupingKey* const> keys);

// One level per key, siblings in custom or label order, from the keys'
// items over the same rows; counter counts the nodes of the axis.
std::expected<std::vector<PivotGroupNode>, GroupLimitExceeded> build_axis(const PivotDataset& data,
                                                                          std::span<const std::size_t> rows,
                                                                          std::span<const GroupingKey> keys,
                                                                          std::span<const LevelItems> levels,
                                                                          std::size_t& counter);

}  // namespace pivot::internal
