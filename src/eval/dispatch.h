// The built-in dispatch: every function call of a formula, by upper-case
// name, to the evaluator's own handling or to the function registry.
#pragma once
#include <string_view>

#include "eval/evaluator.h"

namespace eval {

// `name` is already upper-cased; the argument nodes arrive unevaluated.
ValueResult call_builtin(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval
