// Engine construction, recalculation and calculation settings.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "json/record_io.h"
#include "model/settings_records.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "model/query_results.h"
#include "storage/cell_identity_queries.h"
#include "scheduler/recalc_options.h"
#include "storage/input_helpers.h"
#include "storage/viewport/cf_cache.h"
#include "values/cell_value_json.h"
#include "storage/workbook_settings.h"

namespace model {

// The reader of the method argument, found by argument-dependent lookup.
std::expected<CalculationSettings, json::Error> read_argument_record(std::type_identity<CalculationSettings>,
                                                                     json::Cursor& c) {
  return json::read<CalculationSettings>(c);
}

}  // namespace model

namespace runtime {
namespace {

using TextReply = std::expected<std::string, values::ComputeError>;
using Calc = model::CalculationSettings;

// Every formula recalculated, with iteration settings for this run only.
std::expected<scheduler::RecalcResult, values::ComputeError> job_compute_full_recalc(EngineState& state,
                                                                                   scheduler::RecalcOptions options) {
  auto result = scheduler::recalc_full_with_options(*state.scheduler, *state.mirror, options);
  // Conditional formats follow the new values; the report does not list them.
  if (result) storage::refresh_all_cf_caches(state);
  return result;
}

// The engine always recalculates automatically; the stored mode is only stored.
std::string job_compute_get_calc_mode(EngineState&) { return "automatic"; }

std::string job_compute_get_calculation_settings(EngineState& state) {
  return json::to_json(storage::stored_calculation_settings(state));
}
bool job_compute_is_iterative_calculation_enabled(EngineState& state) {
  return storage::stored_calculation_settings(state).enable_iterative_calculation;
}
TextReply job_compute_set_calculation_settings(EngineState& state, Calc settings) {
  return mutation_text_reply(storage::set_calculation_settings(state, settings));
}

TextReply change(EngineState& state, const std::function<void(Calc&)>& f) {
  return mutation_text_reply(storage::change_calculation_settings(state, f));
}
TextReply job_compute_set_iterative_calculation_enabled(EngineState& state, bool enabled) {
  return change(state, [&](Calc& c) { c.enable_iterative_calculation = enabled; });
}
TextReply job_compute_set_iterative_calculation(EngineState& state, bool enabled) {
  return change(state, [&](Calc& c) { c.enable_iterative_calculation = enabled; });
}
TextReply job_compute_set_max_iterations(EngineState& state, std::uint32_t n) {
  return change(state, [&](Calc& c) { c.max_iterations = n; });
}
TextReply job_compute_set_convergence_threshold(EngineState& state, double threshold) {
  return change(state, [&](Calc& c) { c.max_change = threshold; });
}
TextReply job_compute_set_use_precision_as_displayed(EngineState& state, bool enabled) {
  return change(state, [&](Calc& c) { c.full_precision = !enabled; });
}
TextReply job_compute_set_calculation_mode(EngineState& state, std::string mode) {
  static constexpr std::pair<std::string_view, model::CalcMode> kModes[] = {
      {"auto", model::CalcMode::Auto}, {"autoNoTable", model::CalcMode::AutoNoTable}, {"manual", model::CalcMode::Manual}};
  for (const auto& [name, value] : kModes)
    if (mode == name) return change(state, [&](Calc& c) { c.calc_mode = value; });
  return std::unexpected(values::ComputeError::eval("Invalid calculation mode: " + mode));
}

std::string job_compute_get_dependents(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return model::query_result_json(storage::dependents_at(state, sheet, row, col));
}
std::string job_compute_get_precedents(EngineState& state, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return model::query_result_json(storage::precedents_at(state, sheet, row, col));
}
std::expected<std::string, values::ComputeError> job_compute_evaluate_expression(EngineState& state,
                                                                               base::SheetId sheet,
                                                                               std::string expression) {
  auto value = storage::evaluate_expression(state, sheet, expression);
  if (!value) return std::unexpected(std::move(value.error()));
  return values::cell_value_to_json(*value);
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/calculation.def"
};

}  // namespace

const std::span<const JobEntry> calculation_jobs{entries};

}  // namespace runtime
