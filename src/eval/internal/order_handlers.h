// Handlers of the order statistics and SUMPRODUCT, for the built-in dispatch.
#pragma once
#include "eval/internal/handlers.h"

namespace eval::internal {

ValueResult fn_large(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_small(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_quartile_inc(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_quartile_exc(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_percentile_inc(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_percentile_exc(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_median(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_mode(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_rank_eq(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_rank_avg(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_percentrank_inc(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_percentrank_exc(std::string_view name, const NodeList& args, Evaluator& ev);
ValueResult fn_sumproduct(std::string_view name, const NodeList& args, Evaluator& ev);

}  // namespace eval::internal
