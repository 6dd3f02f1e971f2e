// MAP, REDUCE, SCAN, MAKEARRAY, BYROW and BYCOL: one lambda applied to the
// elements, rows or columns of an array, with the parameter-independent
// parts of its body computed once per call.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "eval/evaluator.h"

namespace eval {

// Installed while one higher-order call applies its lambda: `nodes` are the
// body's invariant nodes, `values` their results once computed.
class InvariantMemo {
 public:
  std::unordered_set<const ASTNode*> nodes;
  std::unordered_map<const ASTNode*, EvalValue> values;
};

// Whether a sub-tree of a lambda body gives the same value for every
// element: no identifier, no volatile function, and no cell reference whose
// text names a parameter or a name bound anywhere in the body.
bool is_lambda_invariant(const ASTNode& node, std::span<const std::string> bound_names);
// The largest invariant sub-trees of a body.
std::unordered_set<const ASTNode*> collect_invariant_nodes(const ASTNode& body, std::span<const std::string> params);

// Largest MAKEARRAY result; past it the call is #CALC!.
inline constexpr std::uint64_t kMaxMakeArrayCells = 2'000'000;

ValueResult fn_map(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_reduce(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_scan(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_makearray(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_byrow(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_bycol(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval
