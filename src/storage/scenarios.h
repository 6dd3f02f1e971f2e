// The workbook's scenarios in "scenarios" of the workbook map: the tolerant
// reader, the stored form, and the edits of the scenario methods. Writes go
// without an origin, so undo never adds or removes a scenario.
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "crdt/doc.h"
#include "model/scenarios.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// Every readable scenario in stored order; damaged entries read as defaults.
std::vector<model::Scenario> read_scenarios(const crdt::MapRef& workbook);
// The "scenarios" map and its "items" array, made empty when missing or of another kind.
crdt::MapRef scenarios_map(crdt::Txn& txn, crdt::MapRef workbook);
crdt::ArrayRef scenario_items(crdt::Txn& txn, crdt::MapRef scenarios);
crdt::PrelimMap scenario_to_doc_entries(const model::Scenario& scenario);

using ScenarioReply = std::expected<MutationResult, values::ComputeError>;
ScenarioReply create_scenario(StorageEngine& e, model::ScenarioCreateInput input);
ScenarioReply update_scenario(StorageEngine& e, const std::string& id, model::ScenarioUpdateInput input);
MutationResult remove_scenario(StorageEngine& e, const std::string& id);
MutationResult set_active_scenario(StorageEngine& e, const std::optional<std::string>& id);

}  // namespace storage
