// What-if tools and the data tools of the workbook.
#include <expected>
#include <string>
#include <type_traits>

#include "json/spec.h"
#include "model/scenarios.h"
#include "runtime/arguments.h"
#include "runtime/jobs/job_entry.h"
#include "runtime/jobs/replies.h"
#include "storage/scenarios.h"

namespace model {

// The readers of the method arguments, found by argument-dependent lookup.
std::expected<ScenarioCreateInput, json::Error> read_argument_record(std::type_identity<ScenarioCreateInput>,
                                                                     json::Cursor& c) {
  return json::read<ScenarioCreateInput>(c);
}
std::expected<ScenarioUpdateInput, json::Error> read_argument_record(std::type_identity<ScenarioUpdateInput>,
                                                                     json::Cursor& c) {
  return json::read<ScenarioUpdateInput>(c);
}

}  // namespace model

namespace runtime {
namespace {

using values::ComputeError;
using TextReply = std::expected<std::string, ComputeError>;

TextReply job_compute_create_scenario(EngineState& state, model::ScenarioCreateInput input) {
  return mutation_text_reply(storage::create_scenario(state, std::move(input)));
}

TextReply job_compute_update_scenario(EngineState& state, std::string scenario_id, model::ScenarioUpdateInput input) {
  return mutation_text_reply(storage::update_scenario(state, scenario_id, std::move(input)));
}

TextReply job_compute_remove_scenario(EngineState& state, std::string scenario_id) {
  return storage::remove_scenario(state, scenario_id).serialize();
}

std::string job_compute_get_all_scenarios(EngineState& state) {
  return json::to_json(storage::read_scenarios(state.storage.workbook));
}

TextReply job_compute_set_active_scenario(EngineState& state, OptionalTextArgument scenario_id) {
  return storage::set_active_scenario(state, scenario_id.text).serialize();
}

constexpr JobEntry entries[] = {
#include "runtime/jobs/data_tools.def"
};

}  // namespace

const std::span<const JobEntry> data_tools_jobs{entries};

}  // namespace runtime
