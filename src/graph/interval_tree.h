// The distinct precedent rectangles of one sheet, indexed so that a changed
// cell or area finds the rectangles that hold or meet it. Built whole; never
// updated in place.
#pragma once
#include <cstdint>
#include <vector>

#include "mirror/cell_resolver.h"

namespace graph {

using mirror::RangeKey;

class IntervalTree {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Node {
    std::uint32_t left = kNone;
    std::uint32_t right = kNone;
    RangeKey key;
    std::uint32_t max_end_row = 0;
    // The subtree's column span, so a query in columns no key of the
    // subtree covers skips it whole.
    std::uint32_t min_first_col = 0;
    std::uint32_t max_last_col = 0;
  };

  // Balanced over the keys sorted by (first row, first column); pre-order
  // node numbering, left subtree first.
  static IntervalTree build(std::vector<RangeKey> keys);

  // Keys whose rectangle meets the query rectangle (bounds inclusive), in
  // pre-order, left subtree first.
  std::vector<const RangeKey*> query_rect(std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
                                          std::uint32_t end_col) const;
  std::vector<const RangeKey*> query_point(std::uint32_t row, std::uint32_t col) const {
    return query_rect(row, col, row, col);
  }
  // The same walk without a result list; `f` gets each matching key.
  template <class F>
  void for_each_in_rect(std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
                        std::uint32_t end_col, F&& f) const;

  const std::vector<Node>& nodes() const { return nodes_; }
  bool empty() const { return nodes_.empty(); }

 private:
  std::vector<Node> nodes_;  // the root, when there is one, is node 0
};

template <class F>
void IntervalTree::for_each_in_rect(std::uint32_t start_row, std::uint32_t start_col, std::uint32_t end_row,
                                    std::uint32_t end_col, F&& f) const {
  if (nodes_.empty()) return;
  // A balanced tree of at most 2^32 keys is at most 33 deep, and the walk
  // holds at most two entries per level.
  std::uint32_t stack[80];
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const std::uint32_t i = stack[--top];
    const Node& n = nodes_[i];
    if (n.max_end_row < start_row || n.min_first_col > end_col || n.max_last_col < start_col) continue;
    if (n.key.first_row > end_row) {
      if (n.left != kNone) stack[top++] = n.left;
      continue;
    }
    if (n.key.last_row >= start_row && n.key.first_col <= end_col && n.key.last_col >= start_col) f(n.key);
    if (n.right != kNone) stack[top++] = n.right;
    if (n.left != kNone) stack[top++] = n.left;
  }
}

}  // namespace graph
