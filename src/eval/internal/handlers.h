// The handlers of the built-in dispatch. Each receives the upper-cased name,
// the argument nodes unevaluated and the evaluator; the argument count of
// the routing table is already checked.
#pragma once
#include <string_view>

#include "eval/evaluator.h"

namespace eval::internal {

using Handler = ValueResult (*)(std::string_view name, const NodeList& args, Evaluator& ev);

// An error value's kind, without its message.
inline CellValue kind_error(const CellValue& v) { return CellValue::error(v.error_kind()); }

// Every argument evaluated (an omitted one as Null), then the registered
// function of that name with its count checks and broadcasting.
ValueResult call_by_name(std::string_view name, const NodeList& args, Evaluator& ev);
// The registry road: omitted arguments take the function's default.
ValueResult registry_fallback(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval::internal

namespace eval::internal {

// Conditional and logical functions.
ValueResult fn_if(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_ifs(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_iferror(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_ifna(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_and(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_or(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_not(std::string_view name, const NodeList& args, Evaluator& ev);

// The seven range aggregates.
ValueResult fn_sum(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_average(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_count(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_counta(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_countblank(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_min(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_max(std::string_view name, const NodeList& args, Evaluator& ev);

// Reference, information and clock functions.
ValueResult fn_row(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_column(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_rows(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_columns(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_cell(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_isformula(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_sheet(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_now(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_today(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval::internal
