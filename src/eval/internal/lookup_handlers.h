// The lookup and reference functions of the built-in dispatch.
#pragma once
#include <string_view>

#include "eval/evaluator.h"

namespace eval::internal {

ValueResult fn_vlookup(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_hlookup(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_match(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_xlookup(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_xmatch(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_index(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_offset(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_indirect(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval::internal
