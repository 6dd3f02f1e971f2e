// The formula parser: recursive descent with precedence climbing, reading the
// text in place.
#pragma once
#include <cstdint>
#include <expected>
#include <string_view>

#include "formula/ast.h"
#include "formula/parse_error.h"
#include "formula/references.h"

namespace formula {

inline constexpr std::uint32_t kMaxNestingDepth = 128;
inline constexpr std::size_t kMaxArguments = 4096;
// Left-associative operator chains do not count as nesting; this bounds the
// height of the tree so that recursive walkers stay within their stacks.
inline constexpr std::uint32_t kMaxTreeHeight = 4096;

struct ParsedFormula {
  NodePtr root;
  // Bytes of the formula body (after "=" and blanks) that the expression used,
  // trailing blanks excluded.
  std::uint32_t span_start = 0;
  std::uint32_t span_end = 0;
};

// `resolver` may be null: references then stay positional and sheet names unresolved.
std::expected<ParsedFormula, ParseError> parse_formula(std::string_view text, ReferenceResolver* resolver = nullptr);

}  // namespace formula
