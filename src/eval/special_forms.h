// SINGLE (implicit intersection with the evaluating cell), ANCHORARRAY (the
// whole value of a dynamic-array anchor) and ISOMITTED: forms that need
// their argument unevaluated.
#pragma once
#include <string_view>

#include "eval/evaluator.h"

namespace eval {

ValueResult fn_single(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_anchorarray(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_isomitted(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval
