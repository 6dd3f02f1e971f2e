#include "model/scenarios.h"

#include <unordered_set>

#include "base/unicode.h"
#include "json/spec.h"
#include "values/cell_value_json.h"

namespace model {

namespace {

std::string name_key(std::string_view name) { return std::string(base::trim_white_space(base::to_lower(name))); }

}  // namespace

std::vector<ScenarioFieldError> validate_scenario(const Scenario& candidate, const std::vector<Scenario>& stored,
                                                  std::optional<std::string_view> exclude_id) {
  std::vector<ScenarioFieldError> errors;
  const auto limit = [](std::string text, std::size_t n) {
    return text.replace(text.find("{}"), 2, std::to_string(n));
  };
  if (base::trim_white_space(candidate.name).empty())
    errors.push_back({"name", "Scenario name is required"});
  else if (candidate.name.size() > kScenarioTextLimit)
    errors.push_back({"name", limit("Scenario name cannot exceed {} characters", kScenarioTextLimit)});
  if (candidate.comment.size() > kScenarioTextLimit)
    errors.push_back({"comment", limit("Scenario comment cannot exceed {} characters", kScenarioTextLimit)});
  const std::vector<std::string>& cells = candidate.changing_cells;
  if (cells.empty()) errors.push_back({"changingCells", "At least one changing cell is required"});
  if (cells.size() > kScenarioCellLimit)
    errors.push_back({"changingCells", limit("Cannot exceed {} changing cells per scenario", kScenarioCellLimit)});
  std::unordered_set<std::string_view> seen;
  for (const std::string& c : cells)
    if (!seen.insert(c).second) {
      errors.push_back({"changingCells", "Duplicate changing cells are not allowed"});
      break;
    }
  if (candidate.values.size() != cells.size())
    errors.push_back({"values", "Number of values must match number of changing cells"});
  const std::string key = name_key(candidate.name);
  for (const Scenario& s : stored) {
    if (exclude_id && s.id == *exclude_id) continue;
    if (name_key(s.name) == key) {
      errors.push_back({"name", "A scenario with this name already exists"});
      break;
    }
  }
  return errors;
}

const json::RecordSpec<Scenario>& json_spec(json::Tag<Scenario>) {
  using S = Scenario;
  static const json::RecordSpec<S> spec("Scenario", {
      json::field("id", &S::id),
      json::field("name", &S::name),
      json::field("comment", &S::comment),
      json::field("changingCells", &S::changing_cells),
      json::field("values", &S::values),
      json::field("createdBy", &S::created_by).write(json::WriteRule::NullIfAbsent),
      json::field("createdAt", &S::created_at),
      json::field("modifiedAt", &S::modified_at).write(json::WriteRule::NullIfAbsent),
  });
  return spec;
}

const json::RecordSpec<ScenarioCreateInput>& json_spec(json::Tag<ScenarioCreateInput>) {
  using I = ScenarioCreateInput;
  static const json::RecordSpec<I> spec("ScenarioCreateInput", {
      json::field("name", &I::name),
      json::field("changingCells", &I::changing_cells),
      json::field("values", &I::values),
      json::field("comment", &I::comment).defaults(),
      json::field("createdBy", &I::created_by),
  });
  return spec;
}

const json::RecordSpec<ScenarioUpdateInput>& json_spec(json::Tag<ScenarioUpdateInput>) {
  using U = ScenarioUpdateInput;
  static const json::RecordSpec<U> spec("ScenarioUpdateInput", {
      json::field("name", &U::name),
      json::field("changingCells", &U::changing_cells),
      json::field("values", &U::values),
      json::field("comment", &U::comment),
  });
  return spec;
}

const json::RecordSpec<ScenarioFieldError>& json_spec(json::Tag<ScenarioFieldError>) {
  using E = ScenarioFieldError;
  static const json::RecordSpec<E> spec("ScenarioValidationError", {
      json::field("field", &E::field),
      json::field("message", &E::message),
  });
  return spec;
}

}  // namespace model
