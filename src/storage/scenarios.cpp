#include "storage/scenarios.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/id.h"
#include "base/unicode.h"
#include "json/spec.h"
#include "values/cell_value_json.h"

namespace storage {

namespace {

constexpr std::string_view kScenarios = "scenarios";
constexpr std::string_view kItems = "items";
constexpr std::string_view kActive = "activeScenarioId";

std::optional<std::string> text_of(const crdt::MapRef& map, std::string_view key) {
  const crdt::Out out = map.get(key);
  const crdt::Any* any = crdt::as_any(out);
  const std::string* text = any ? std::get_if<std::string>(&any->value) : nullptr;
  return text ? std::optional(*text) : std::nullopt;
}

std::optional<double> number_of(const crdt::MapRef& map, std::string_view key) {
  const crdt::Out out = map.get(key);
  const crdt::Any* any = crdt::as_any(out);
  if (!any) return std::nullopt;
  if (const double* d = std::get_if<double>(&any->value)) return *d;
  return std::nullopt;
}

// A JSON list stored as text; anything unreadable is the empty list.
template <class T>
std::vector<T> list_of(const crdt::MapRef& map, std::string_view key) {
  const std::optional<std::string> text = text_of(map, key);
  if (!text) return {};
  auto read = json::read_text<std::vector<T>>(*text);
  return read ? std::move(*read) : std::vector<T>{};
}

double now_ms() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<double>(std::max<decltype(ms)>(ms, 0));
}

MutationResult outcome(std::vector<model::ScenarioFieldError> errors, std::optional<std::string> new_id = {}) {
  std::vector<json::Member> data;
  data.emplace_back(std::string_view("success"), json::Value::boolean(errors.empty()));
  if (new_id) data.emplace_back(std::string_view("scenarioId"), json::Value::string(*new_id));
  if (!errors.empty()) data.emplace_back(std::string_view("errors"), json::to_tree(errors));
  MutationResult out;
  out.data = json::Value::object(std::move(data));
  return out;
}

std::optional<std::size_t> index_of(const std::vector<model::Scenario>& all, const std::string& id) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].id == id) return i;
  return std::nullopt;
}

// The element of `items` with that id (unreadable elements included in the count).
std::optional<std::size_t> item_index(const crdt::ArrayRef& items, const std::string& id) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = crdt::as_map(items.get(i));
    const std::optional<std::string> item_id = item ? text_of(*item, "id") : std::nullopt;
    if (item_id && *item_id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

std::vector<model::Scenario> read_scenarios(const crdt::MapRef& workbook) {
  std::vector<model::Scenario> out;
  auto map = crdt::as_map(workbook.get(kScenarios));
  if (!map) return out;
  auto items = crdt::as_array(map->get(kItems));
  if (!items) return out;
  for (const crdt::Out& element : items->to_vector()) {
    auto item = crdt::as_map(element);
    if (!item) continue;
    const std::optional<std::string> id = text_of(*item, "id");
    if (!id) continue;
    model::Scenario s;
    s.id = *id;
    if (auto t = text_of(*item, "name")) s.name = *t;
    if (auto t = text_of(*item, "comment")) s.comment = *t;
    s.changing_cells = list_of<std::string>(*item, "changingCells");
    s.values = list_of<values::CellValue>(*item, "values");
    s.created_at = number_of(*item, "createdAt").value_or(0);
    if (auto t = text_of(*item, "createdBy")) s.created_by = *t;
    s.modified_at = number_of(*item, "modifiedAt");
    out.push_back(std::move(s));
  }
  return out;
}

crdt::MapRef scenarios_map(crdt::Txn& txn, crdt::MapRef workbook) {
  if (auto map = crdt::as_map(workbook.get(kScenarios))) return *map;
  return workbook.set_map(txn, kScenarios);
}

crdt::ArrayRef scenario_items(crdt::Txn& txn, crdt::MapRef scenarios) {
  if (auto items = crdt::as_array(scenarios.get(kItems))) return *items;
  scenarios.set(txn, kItems, crdt::PrelimArray{});
  return *crdt::as_array(scenarios.get(kItems));
}

crdt::PrelimMap scenario_to_doc_entries(const model::Scenario& s) {
  crdt::PrelimMap m;
  m.entries.emplace_back("id", s.id);
  m.entries.emplace_back("name", s.name);
  m.entries.emplace_back("comment", s.comment);
  m.entries.emplace_back("changingCells", json::to_json(s.changing_cells));
  m.entries.emplace_back("values", json::to_json(s.values));
  m.entries.emplace_back("createdAt", s.created_at);
  if (s.created_by) m.entries.emplace_back("createdBy", *s.created_by);
  if (s.modified_at) m.entries.emplace_back("modifiedAt", *s.modified_at);
  return m;
}

ScenarioReply create_scenario(StorageEngine& e, model::ScenarioCreateInput input) {
  const std::vector<model::Scenario> stored = read_scenarios(e.storage.workbook);
  if (stored.size() >= model::kScenarioCountLimit)
    return outcome({{"general", "Maximum of " + std::to_string(model::kScenarioCountLimit) + " scenarios allowed"}});
  model::Scenario s;
  s.name = std::move(input.name);
  s.comment = std::move(input.comment);
  s.changing_cells = std::move(input.changing_cells);
  s.values = std::move(input.values);
  s.created_by = std::move(input.created_by);
  if (auto errors = model::validate_scenario(s, stored, std::nullopt); !errors.empty()) return outcome(std::move(errors));
  auto fresh = e.id_allocator->allocate();
  if (!fresh) return std::unexpected(values::ComputeError::invalid_input("identity space exhausted"));
  s.id = base::id_hex(*fresh);
  s.name = std::string(base::trim_white_space(s.name));
  s.created_at = now_ms();
  s.modified_at = s.created_at;
  {
    auto txn = unrecorded_transaction(e);
    scenario_items(*txn, scenarios_map(*txn, e.storage.workbook)).push_back(*txn, {scenario_to_doc_entries(s)});
    txn->commit();
  }
  return outcome({}, s.id);
}

ScenarioReply update_scenario(StorageEngine& e, const std::string& id, model::ScenarioUpdateInput input) {
  const std::vector<model::Scenario> stored = read_scenarios(e.storage.workbook);
  const std::optional<std::size_t> at = index_of(stored, id);
  if (!at) return outcome({{"general", "Scenario not found"}});
  model::Scenario s = stored[*at];
  if (input.name) s.name = std::move(*input.name);
  if (input.changing_cells) s.changing_cells = std::move(*input.changing_cells);
  if (input.values) s.values = std::move(*input.values);
  if (input.comment) s.comment = std::move(*input.comment);
  if (auto errors = model::validate_scenario(s, stored, id); !errors.empty()) return outcome(std::move(errors));
  s.name = std::string(base::trim_white_space(s.name));
  s.modified_at = now_ms();
  {
    auto txn = unrecorded_transaction(e);
    crdt::ArrayRef items = scenario_items(*txn, scenarios_map(*txn, e.storage.workbook));
    if (auto i = item_index(items, id)) {
      (void)items.remove(*txn, *i);
      (void)items.insert(*txn, *i, {scenario_to_doc_entries(s)});
    }
    txn->commit();
  }
  return outcome({});
}

MutationResult remove_scenario(StorageEngine& e, const std::string& id) {
  auto map = crdt::as_map(e.storage.workbook.get(kScenarios));
  auto items = map ? crdt::as_array(map->get(kItems)) : std::nullopt;
  if (!items) return {};
  const std::optional<std::size_t> i = item_index(*items, id);
  if (!i) return {};
  auto txn = unrecorded_transaction(e);
  (void)items->remove(*txn, *i);
  const std::optional<std::string> active = text_of(*map, kActive);
  if (active && *active == id) map->set(*txn, kActive, crdt::Any(nullptr));
  txn->commit();
  return {};
}

MutationResult set_active_scenario(StorageEngine& e, const std::optional<std::string>& id) {
  auto txn = unrecorded_transaction(e);
  scenarios_map(*txn, e.storage.workbook).set(*txn, kActive, id ? crdt::Any(*id) : crdt::Any(nullptr));
  txn->commit();
  return {};
}

}  // namespace storage
