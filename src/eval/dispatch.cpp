#include "eval/dispatch.h"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "eval/criteria_in_place.h"
#include "eval/higher_order.h"
#include "eval/internal/handlers.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/internal/order_handlers.h"
#include "eval/special_forms.h"
#include "eval/subtotal.h"
#include "functions/registry.h"

namespace eval {

namespace internal {

ValueResult call_by_name(std::string_view name, const NodeList& args, Evaluator& ev) {
  std::vector<CellValue> values;
  values.reserve(args.size());
  for (const auto& a : args) {
    ValueResult v = ev.eval_value(*a);
    if (!v) return std::unexpected(std::move(v.error()));
    values.push_back(std::move(*v));
  }
  return functions::call_function_by_name(name, values);
}

ValueResult registry_fallback(std::string_view name, const NodeList& args, Evaluator& ev) {
  const functions::FunctionEntry* entry = functions::FunctionRegistry::instance().get(name);
  if (!entry) return CellValue::error(CellErrorKind::Name, fmt::format("Unknown function '{}'", name));
  std::vector<CellValue> values;
  values.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i]->is<formula::node::Omitted>()) {
      values.push_back(entry->default_arg(i).value_or(CellValue()));
      continue;
    }
    ValueResult v = ev.eval_value(*args[i]);
    if (!v) return std::unexpected(std::move(v.error()));
    values.push_back(std::move(*v));
  }
  if (auto refused = functions::check_arg_count(*entry, name, values.size())) return std::move(*refused);
  return functions::invoke_with_broadcast(*entry, values);
}

}  // namespace internal

namespace {

using internal::Handler;

constexpr std::uint16_t kAny = 0xFFFF;

// Stand-in until pivot tables exist: no pivot output is ever laid into the
// mirror yet, so GETPIVOTDATA has nothing to read and says so ("not
// implemented", #CALC!) rather than blaming its anchor with #REF!.
ValueResult getpivotdata_stand_in(std::string_view name, const NodeList&, Evaluator&) {
  return not_implemented(name);
}

ValueResult table_form(std::string_view, const NodeList&, Evaluator&) { return CellValue::error(CellErrorKind::Calc); }

// The conditional aggregates answer from the mirror's columns in place
// where that is exact; otherwise the registered function answers.
template <functions::CriteriaAggregateKind Kind>
ValueResult multi_criteria_in_place(std::string_view name, const NodeList& args, Evaluator& ev) {
  if (multi_criteria_shapes_differ(ev, args, Kind)) return CellValue::error(CellErrorKind::Value);
  if (auto answer = eval_in_place_multi_criteria(ev, args, Kind)) return std::move(*answer);
  return internal::registry_fallback(name, args, ev);
}

template <functions::CriteriaAggregateKind Kind>
ValueResult single_criterion_in_place(std::string_view name, const NodeList& args, Evaluator& ev) {
  if (auto answer = eval_in_place_single_criterion(ev, args, Kind)) return std::move(*answer);
  return internal::registry_fallback(name, args, ev);
}

// SHEETS() counts the mirror's sheets; with an argument it is the registered function.
ValueResult sheets(std::string_view name, const NodeList& args, Evaluator& ev) {
  if (args.empty()) return CellValue::number(static_cast<double>(ev.mirror().sheets().size()));
  return internal::registry_fallback(name, args, ev);
}

struct Route {
  std::string_view name;
  Handler handler;
  std::uint16_t min = 0;
  std::uint16_t max = kAny;
  bool even = false;  // IFS: pairs only
};

// Sorted by name; looked up by bisection (no hashing, no allocation).
constexpr auto kRoutes = [] {
  std::array routes{
      Route{"AGGREGATE", internal::fn_aggregate},
      Route{"ANCHORARRAY", fn_anchorarray},
      Route{"AND", internal::fn_and, 1},
      Route{"AVERAGE", internal::fn_average},
      Route{"AVERAGEIF", single_criterion_in_place<functions::CriteriaAggregateKind::Average>},
      Route{"AVERAGEIFS", multi_criteria_in_place<functions::CriteriaAggregateKind::Average>},
      Route{"BYCOL", fn_bycol},
      Route{"BYROW", fn_byrow},
      Route{"CELL", internal::fn_cell, 1},
      Route{"COLUMN", internal::fn_column},
      Route{"COLUMNS", internal::fn_columns, 1, 1},
      Route{"COUNT", internal::fn_count},
      Route{"COUNTA", internal::fn_counta},
      Route{"COUNTBLANK", internal::fn_countblank},
      Route{"COUNTIF", single_criterion_in_place<functions::CriteriaAggregateKind::Count>},
      Route{"COUNTIFS", multi_criteria_in_place<functions::CriteriaAggregateKind::Count>},
      Route{"DAVERAGE", internal::call_by_name},
      Route{"DCOUNT", internal::call_by_name},
      Route{"DCOUNTA", internal::call_by_name},
      Route{"DGET", internal::call_by_name},
      Route{"DMAX", internal::call_by_name},
      Route{"DMIN", internal::call_by_name},
      Route{"DPRODUCT", internal::call_by_name},
      Route{"DSTDEV", internal::call_by_name},
      Route{"DSTDEVP", internal::call_by_name},
      Route{"DSUM", internal::call_by_name},
      Route{"DVAR", internal::call_by_name},
      Route{"DVARP", internal::call_by_name},
      Route{"GETPIVOTDATA", getpivotdata_stand_in},
      Route{"HLOOKUP", internal::fn_hlookup},
      Route{"IF", internal::fn_if, 1, 3},
      Route{"IFERROR", internal::fn_iferror, 2, 2},
      Route{"IFNA", internal::fn_ifna, 2, 2},
      Route{"IFS", internal::fn_ifs, 2, kAny, true},
      Route{"INDEX", internal::fn_index},
      Route{"INDIRECT", internal::fn_indirect},
      Route{"ISFORMULA", internal::fn_isformula, 1, 1},
      Route{"ISOMITTED", fn_isomitted},
      Route{"LARGE", internal::fn_large, 2, 2},
      Route{"MAKEARRAY", fn_makearray},
      Route{"MAP", fn_map},
      Route{"MATCH", internal::fn_match},
      Route{"MAX", internal::fn_max},
      Route{"MAXIFS", multi_criteria_in_place<functions::CriteriaAggregateKind::Max>},
      Route{"MEDIAN", internal::fn_median, 1},
      Route{"MIN", internal::fn_min},
      Route{"MINIFS", multi_criteria_in_place<functions::CriteriaAggregateKind::Min>},
      Route{"MODE", internal::fn_mode},
      Route{"MODE.SNGL", internal::fn_mode},
      Route{"NOT", internal::fn_not, 1, 1},
      Route{"NOW", internal::fn_now},
      Route{"OFFSET", internal::fn_offset},
      Route{"OR", internal::fn_or, 1},
      Route{"PERCENTILE", internal::fn_percentile_inc, 2, 2},
      Route{"PERCENTILE.EXC", internal::fn_percentile_exc, 2, 2},
      Route{"PERCENTILE.INC", internal::fn_percentile_inc, 2, 2},
      Route{"PERCENTRANK", internal::fn_percentrank_inc, 2, 3},
      Route{"PERCENTRANK.EXC", internal::fn_percentrank_exc, 2, 3},
      Route{"PERCENTRANK.INC", internal::fn_percentrank_inc, 2, 3},
      Route{"QUARTILE", internal::fn_quartile_inc, 2, 2},
      Route{"QUARTILE.EXC", internal::fn_quartile_exc, 2, 2},
      Route{"QUARTILE.INC", internal::fn_quartile_inc, 2, 2},
      Route{"RANK", internal::fn_rank_eq, 2, 3},
      Route{"RANK.AVG", internal::fn_rank_avg, 2, 3},
      Route{"RANK.EQ", internal::fn_rank_eq, 2, 3},
      Route{"REDUCE", fn_reduce},
      Route{"ROW", internal::fn_row},
      Route{"ROWS", internal::fn_rows, 1, 1},
      Route{"SCAN", fn_scan},
      Route{"SHEET", internal::fn_sheet},
      Route{"SHEETS", sheets},
      Route{"SINGLE", fn_single},
      Route{"SMALL", internal::fn_small, 2, 2},
      Route{"SUBTOTAL", internal::fn_subtotal},
      Route{"SUM", internal::fn_sum},
      Route{"SUMIF", single_criterion_in_place<functions::CriteriaAggregateKind::Sum>},
      Route{"SUMIFS", multi_criteria_in_place<functions::CriteriaAggregateKind::Sum>},
      Route{"SUMPRODUCT", internal::fn_sumproduct},
      Route{"TABLE", table_form},
      Route{"TODAY", internal::fn_today},
      Route{"VLOOKUP", internal::fn_vlookup},
      Route{"XLOOKUP", internal::fn_xlookup},
      Route{"XMATCH", internal::fn_xmatch},
  };
  return routes;
}();

static_assert(std::is_sorted(kRoutes.begin(), kRoutes.end(),
                             [](const Route& a, const Route& b) { return a.name < b.name; }));

const Route* find_route(std::string_view name) {
  auto it = std::lower_bound(kRoutes.begin(), kRoutes.end(), name,
                             [](const Route& r, std::string_view n) { return r.name < n; });
  return it != kRoutes.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

ValueResult call_builtin(std::string_view name, const NodeList& args, Evaluator& ev) {
  const Route* route = find_route(name);
  if (!route) return internal::registry_fallback(name, args, ev);
  const std::size_t n = args.size();
  if (n < route->min || (route->max != kAny && n > route->max) || (route->even && n % 2 != 0))
    return CellValue::error(CellErrorKind::Value);
  return route->handler(name, args, ev);
}

}  // namespace eval
