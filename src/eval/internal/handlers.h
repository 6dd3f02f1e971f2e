// The handlers of the built-in dispatch. Each receives the upper-cased name,
// the argument nodes unevaluated and the evaluator; the argument count of
// the routing table is already checked.
#pragma once
#include <string_view>

#include "eval/evaluator.h"

namespace eval::internal {

using Handler = ValueResult (*)(std::string_view name, const NodeList& args, Evaluator& ev);

// Every argument evaluated (an omitted one as Null), then the registered
// function of that name with its count checks and broadcasting.
ValueResult call_by_name(std::string_view name, const NodeList& args, Evaluator& ev);
// The registry road: omitted arguments take the function's default.
ValueResult registry_fallback(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval::internal
