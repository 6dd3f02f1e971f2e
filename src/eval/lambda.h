// LET, LAMBDA and the application of lambda values: by a call expression in
// a formula, and by the higher-order functions on ready-made values.
#pragma once
#include <vector>

#include "eval/evaluator.h"

namespace eval {

EvalResult evaluate_let(Evaluator& ev, const NodeList& args);
EvalResult evaluate_lambda(Evaluator& ev, const NodeList& args);
EvalResult evaluate_call_expression(Evaluator& ev, const formula::node::CallExpression& call);

// Applies `callee` to values already computed; a lambda result is #CALC!.
ValueResult apply_lambda(Evaluator& ev, const EvalValue& callee, std::vector<CellValue> args);

// The name a LET or LAMBDA argument binds (an identifier's text, a cell
// reference's text form); none for any other node.
std::optional<std::string> binding_name(const ASTNode& node);
// Every name that a LET or LAMBDA anywhere in the tree binds.
void collect_bound_names(const ASTNode& node, std::vector<std::string>& out);

}  // namespace eval
