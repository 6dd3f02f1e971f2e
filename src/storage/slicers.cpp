#include "storage/slicers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "document/keys.h"
#include "document/slicer_doc.h"
#include "json/error.h"
#include "storage/storage_engine.h"
#include "values/compare.h"

namespace storage {
namespace {

using values::ComputeError;

std::optional<crdt::MapRef> slicers_map(const StorageEngine& engine) {
  return crdt::as_map(engine.storage.workbook.get(document::key::kSlicers));
}

// One "user" transaction that reads the slicer under `id` and, when there is
// one and `change` keeps it, writes it back as a nested map.
template <class F>
void change_slicer(StorageEngine& engine, std::string_view id, F&& change) {
  auto slicers = slicers_map(engine);
  if (!slicers) return;
  auto entry = document::read_any_slicer_entry(slicers->get(id));
  if (!entry) return;
  auto txn = user_transaction(engine);
  change(entry->slicer);
  // Written under the key it was found by, whatever id the record holds.
  slicers->set(*txn, id, document::slicer_to_doc_entries(entry->slicer));
}

std::expected<std::string, ComputeError> map_reason(std::string_view reason, std::string_view what,
                                                    const std::array<std::string_view, 3>& reasons,
                                                    const std::array<std::string_view, 3>& answers) {
  for (std::size_t i = 0; i < reasons.size(); ++i)
    if (reason == reasons[i]) return std::string(answers[i]);
  return std::unexpected(ComputeError::eval("Invalid " + std::string(what) + " reason '" + std::string(reason) +
                                            "': " + json::unknown_variant_message(reason, reasons.data(), reasons.size())));
}

}  // namespace

std::expected<model::StoredSlicer, ComputeError> create_slicer(StorageEngine& engine, base::SheetId sheet,
                                                               model::StoredSlicer config) {
  const std::string hex = base::id_hex(sheet);
  if (!document::get_sheet_map(engine.storage.sheets, hex)) return std::unexpected(ComputeError::sheet_not_found(hex));
  if (config.id.empty()) {
    auto fresh = engine.client_allocator->allocate();
    if (!fresh) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
    config.id = base::uuid_hyphenated(*fresh);
  }
  config.sheet_id = hex;
  auto txn = user_transaction(engine);
  auto slicers = slicers_map(engine);
  // Every workbook the engine makes holds the map; a peer's may lack it.
  if (!slicers) slicers = engine.storage.workbook.set_map(*txn, document::key::kSlicers);
  document::put_slicer_entry(*txn, *slicers, config);
  return config;
}

void delete_slicer(StorageEngine& engine, std::string_view id) {
  auto slicers = slicers_map(engine);
  if (!slicers || !slicers->contains(id)) return;
  auto txn = user_transaction(engine);
  slicers->remove(*txn, id);
}

void update_slicer_config(StorageEngine& engine, std::string_view id, const model::StoredSlicerUpdate& update) {
  change_slicer(engine, id, [&](model::StoredSlicer& s) { model::apply_slicer_update(s, update); });
}

void toggle_slicer_item(StorageEngine& engine, std::string_view id, const values::CellValue& value) {
  change_slicer(engine, id, [&](model::StoredSlicer& s) {
    auto& selected = s.selected_values;
    auto it = std::find_if(selected.begin(), selected.end(),
                           [&](const values::CellValue& v) { return values::values_equal(v, value); });
    if (it != selected.end()) selected.erase(it);
    else selected.push_back(value);
  });
}

void clear_slicer_selection(StorageEngine& engine, std::string_view id) {
  change_slicer(engine, id, [](model::StoredSlicer& s) { s.selected_values.clear(); });
}

std::optional<model::StoredSlicer> slicer_state(const StorageEngine& engine, std::string_view id) {
  auto slicers = slicers_map(engine);
  if (!slicers) return std::nullopt;
  auto entry = document::read_any_slicer_entry(slicers->get(id));
  if (!entry) return std::nullopt;
  return std::move(entry->slicer);
}

std::vector<model::StoredSlicer> list_slicers(const StorageEngine& engine, std::optional<base::SheetId> sheet) {
  std::vector<model::StoredSlicer> out;
  auto slicers = slicers_map(engine);
  if (!slicers) return out;
  std::vector<std::string> keys = slicers->keys();
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys) {
    auto entry = document::read_any_slicer_entry(slicers->get(k));
    if (!entry) continue;
    // By identity: a peer or a file may store the sheet in another UUID form.
    if (sheet) {
      auto id = base::parse_uuid(entry->slicer.sheet_id);
      if (!id || *id != sheet->v) continue;
    }
    out.push_back(std::move(entry->slicer));
  }
  return out;
}

std::vector<std::uint64_t> find_slicers_for_table(const std::vector<model::Slicer>& slicers, std::string_view table_id) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < slicers.size(); ++i)
    if (slicers[i].source_type == model::SlicerSourceType::Table && slicers[i].source_id == table_id) out.push_back(i);
  return out;
}

std::vector<std::uint64_t> find_disconnected_slicers(const std::vector<model::Slicer>& slicers,
                                                     const std::vector<std::string>& existing_table_ids) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < slicers.size(); ++i) {
    if (slicers[i].source_type != model::SlicerSourceType::Table) continue;
    if (std::find(existing_table_ids.begin(), existing_table_ids.end(), slicers[i].source_id) ==
        existing_table_ids.end())
      out.push_back(i);
  }
  return out;
}

bool is_slicer_column_connected(std::string_view source_column_id, const std::vector<model::TableColumn>& columns) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const model::TableColumn& c) { return c.id == source_column_id; });
}

std::expected<std::string, ComputeError> map_slicer_invalidation_reason(std::string_view reason) {
  return map_reason(reason, "invalidation", {"data-changed", "filter-changed", "structure-changed"},
                    {"cellsChanged", "filterApplied", "tableStructureChanged"});
}

std::expected<std::string, ComputeError> map_slicer_disconnection_reason(std::string_view reason) {
  return map_reason(reason, "disconnection", {"column-deleted", "table-deleted", "pivot-deleted"},
                    {"columnDeleted", "tableDeleted", "pivotDeleted"});
}

}  // namespace storage
