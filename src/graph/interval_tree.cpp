#include "graph/interval_tree.h"

#include <algorithm>

namespace graph {

IntervalTree IntervalTree::build(std::vector<RangeKey> keys) {
  IntervalTree t;
  if (keys.empty()) return t;
  std::sort(keys.begin(), keys.end(), [](const RangeKey& a, const RangeKey& b) {
    return a.first_row != b.first_row ? a.first_row < b.first_row : a.first_col < b.first_col;
  });
  t.nodes_.reserve(keys.size());
  struct Work {
    std::size_t low, high;
    std::uint32_t parent;
    bool left;
  };
  std::vector<Work> work;
  work.push_back({0, keys.size(), kNone, false});
  while (!work.empty()) {
    Work& w = work.back();
    if (w.low >= w.high) {
      work.pop_back();
      continue;
    }
    const std::size_t mid = w.low + (w.high - w.low) / 2;
    const auto index = static_cast<std::uint32_t>(t.nodes_.size());
    t.nodes_.push_back(Node{kNone, kNone, keys[mid], keys[mid].last_row, keys[mid].first_col, keys[mid].last_col});
    if (w.parent != kNone) (w.left ? t.nodes_[w.parent].left : t.nodes_[w.parent].right) = index;
    const std::size_t low = w.low, high = w.high;
    // The left half goes on top, so it is numbered next (pre-order).
    if (mid + 1 < high) w = Work{mid + 1, high, index, false};
    else work.pop_back();
    if (low < mid) work.push_back(Work{low, mid, index, true});
  }
  for (std::size_t i = t.nodes_.size(); i-- > 0;) {
    Node& n = t.nodes_[i];
    for (const std::uint32_t child : {n.left, n.right}) {
      if (child == kNone) continue;
      const Node& c = t.nodes_[child];
      n.max_end_row = std::max(n.max_end_row, c.max_end_row);
      n.min_first_col = std::min(n.min_first_col, c.min_first_col);
      n.max_last_col = std::max(n.max_last_col, c.max_last_col);
    }
  }
  return t;
}

std::vector<const RangeKey*> IntervalTree::query_rect(std::uint32_t start_row, std::uint32_t start_col,
                                                      std::uint32_t end_row, std::uint32_t end_col) const {
  std::vector<const RangeKey*> out;
  for_each_in_rect(start_row, start_col, end_row, end_col, [&](const RangeKey& k) { out.push_back(&k); });
  return out;
}

}  // namespace graph
