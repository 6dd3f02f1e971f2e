// Walking a syntax tree's direct children, shared by the evaluator's
// tree analyses (cacheability, lambda invariance).
#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "formula/ast.h"

namespace eval::internal {

// Calls `f` on each direct child, in written order.
template <class F>
void for_each_child(const formula::ASTNode& node, F&& f) {
  namespace n = formula::node;
  std::visit(
      [&](const auto& alt) {
        using T = std::decay_t<decltype(alt)>;
        if constexpr (std::is_same_v<T, n::SheetRef> || std::is_same_v<T, n::UnresolvedSheetRef> ||
                      std::is_same_v<T, n::Paren>) {
          f(*alt.inner);
        } else if constexpr (std::is_same_v<T, n::BinaryOp>) {
          f(*alt.left);
          f(*alt.right);
        } else if constexpr (std::is_same_v<T, n::RangeOp>) {
          f(*alt.start);
          f(*alt.end);
        } else if constexpr (std::is_same_v<T, n::UnaryOp>) {
          f(*alt.operand);
        } else if constexpr (std::is_same_v<T, n::Function>) {
          for (const auto& a : alt.args) f(*a);
        } else if constexpr (std::is_same_v<T, n::CallExpression>) {
          f(*alt.callee);
          for (const auto& a : alt.args) f(*a);
        } else if constexpr (std::is_same_v<T, n::Array>) {
          for (const auto& row : alt.rows)
            for (const auto& e : row) f(*e);
        } else if constexpr (std::is_same_v<T, n::Union>) {
          for (const auto& a : alt.ranges) f(*a);
        }
      },
      node.v);
}

// A function name with ASCII letters upper-cased, as the name lists hold them.
inline std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace eval::internal
