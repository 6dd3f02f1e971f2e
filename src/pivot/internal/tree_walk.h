// Walks over group trees with an explicit stack: an axis may have as many
// levels as it has fields, more than the thread's stack would hold.
#pragma once
#include <type_traits>
#include <utility>
#include <vector>

namespace pivot::internal {

// Parents before children, siblings in order (depth first). Roots may be
// const; f may reorder the node's children, which are visited after it.
template <class Roots, class F>
void walk_pre(Roots& roots, F&& f) {
  using Node = std::remove_reference_t<decltype(*roots.begin())>;
  std::vector<Node*> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    f(*n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

// Children before parents.
template <class Roots, class F>
void walk_post(Roots& roots, F&& f) {
  using Node = std::remove_reference_t<decltype(*roots.begin())>;
  std::vector<std::pair<Node*, bool>> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(&*it, false);
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    if (expanded) {
      stack.pop_back();
      f(*n);
      continue;
    }
    stack.back().second = true;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.emplace_back(&*it, false);
  }
}

}  // namespace pivot::internal
