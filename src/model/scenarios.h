// Scenarios: named sets of values for changing cells, their request records
// and the rules of the workbook's scenario list.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/spec_fwd.h"
#include "values/cell_value.h"

namespace model {

inline constexpr std::size_t kScenarioTextLimit = 255;  // bytes of a name or comment
inline constexpr std::size_t kScenarioCellLimit = 32;
inline constexpr std::size_t kScenarioCountLimit = 251;

struct Scenario {
  std::string id;
  std::string name;
  std::string comment;
  std::vector<std::string> changing_cells;
  std::vector<values::CellValue> values;
  std::optional<std::string> created_by;
  double created_at = 0;
  std::optional<double> modified_at;
};

struct ScenarioCreateInput {
  std::string name;
  std::vector<std::string> changing_cells;
  std::vector<values::CellValue> values;
  std::string comment;
  std::optional<std::string> created_by;
};

struct ScenarioUpdateInput {
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> changing_cells;
  std::optional<std::vector<values::CellValue>> values;
  std::optional<std::string> comment;
};

struct ScenarioFieldError {
  std::string field;
  std::string message;
};

// Every broken rule, in rule order; empty when `candidate` may be stored.
// `exclude_id` is the scenario being updated, which never clashes with itself.
std::vector<ScenarioFieldError> validate_scenario(const Scenario& candidate, const std::vector<Scenario>& stored,
                                                  std::optional<std::string_view> exclude_id);

const json::RecordSpec<Scenario>& json_spec(json::Tag<Scenario>);
const json::RecordSpec<ScenarioCreateInput>& json_spec(json::Tag<ScenarioCreateInput>);
const json::RecordSpec<ScenarioUpdateInput>& json_spec(json::Tag<ScenarioUpdateInput>);
const json::RecordSpec<ScenarioFieldError>& json_spec(json::Tag<ScenarioFieldError>);

}  // namespace model
