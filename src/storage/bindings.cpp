#include "storage/bindings.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/id_allocator.h"
#include "document/reads.h"
#include "document/schema_doc.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

using values::ComputeError;

std::vector<std::string> sorted_keys(const crdt::MapRef& map) {
  std::vector<std::string> keys = map.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::expected<std::string, ComputeError> existing_sheet_hex(const StorageEngine& engine, base::SheetId sheet) {
  std::string hex = base::id_hex(sheet);
  if (!document::get_sheet_map(engine.storage.sheets, hex)) return std::unexpected(ComputeError::sheet_not_found(hex));
  return hex;
}

// Calls `visit(map, key)` for each binding of the connection, sheet by sheet.
template <class F>
void each_connection_binding(const StorageEngine& engine, std::string_view connection_id, F&& visit) {
  for (const std::string& sheet_key : sorted_keys(engine.storage.sheets)) {
    auto map = document::get_binding_map(engine.storage.sheets, sheet_key);
    if (!map) continue;
    const std::vector<std::string> keys = sorted_keys(*map);
    std::size_t next = 0;
    while (auto key = document::next_binding_key_for_connection(*map, keys, next, connection_id)) visit(*map, *key);
  }
}

// Reads the binding under `binding_id`, changes it and writes it whole again
// under the same key; nothing when the sheet's map or the entry is missing.
template <class F>
std::expected<void, ComputeError> change_binding(StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view binding_id, F&& change) {
  auto hex = existing_sheet_hex(engine, sheet);
  if (!hex) return std::unexpected(std::move(hex.error()));
  auto map = document::get_binding_map(engine.storage.sheets, *hex);
  if (!map) return {};
  auto binding = document::read_binding_entry(map->get(binding_id));
  if (!binding) return {};
  change(*binding);
  auto txn = user_transaction(engine);
  map->set(*txn, binding_id, document::binding_to_doc_entries(*binding));
  return {};
}

}  // namespace

std::expected<model::DataBinding, ComputeError> create_binding(StorageEngine& engine, base::SheetId sheet,
                                                               model::CreateBindingInput input) {
  const std::string hex = base::id_hex(sheet);
  // Every sheet the engine makes holds the map; without it the sheet is not one of ours to bind.
  auto map = document::get_binding_map(engine.storage.sheets, hex);
  if (!map) return std::unexpected(ComputeError::sheet_not_found(hex));
  auto fresh = engine.client_allocator->allocate();
  if (!fresh) return std::unexpected(ComputeError::invalid_input(base::kIdAllocatorExhausted));
  model::DataBinding binding = model::make_binding("sdb-" + base::id_hex(*fresh), hex, std::move(input));
  auto txn = user_transaction(engine);
  map->set(*txn, binding.id, document::binding_to_doc_entries(binding));
  return binding;
}

std::expected<void, ComputeError> update_binding(StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view binding_id, model::UpdateBindingFields fields) {
  return change_binding(engine, sheet, binding_id,
                        [&](model::DataBinding& b) { model::apply_binding_update(b, std::move(fields)); });
}

std::expected<void, ComputeError> update_refresh_metadata(StorageEngine& engine, base::SheetId sheet,
                                                          std::string_view binding_id, std::int64_t last_refresh,
                                                          std::uint32_t last_row_count) {
  return change_binding(engine, sheet, binding_id, [&](model::DataBinding& b) {
    b.last_refresh = last_refresh;
    b.last_row_count = last_row_count;
  });
}

std::expected<void, ComputeError> remove_binding(StorageEngine& engine, base::SheetId sheet,
                                                 std::string_view binding_id) {
  auto hex = existing_sheet_hex(engine, sheet);
  if (!hex) return std::unexpected(std::move(hex.error()));
  auto map = document::get_binding_map(engine.storage.sheets, *hex);
  if (!map || !map->contains(binding_id)) return {};
  auto txn = user_transaction(engine);
  map->remove(*txn, binding_id);
  return {};
}

std::uint64_t remove_bindings_for_connection(StorageEngine& engine, std::string_view connection_id) {
  std::vector<std::pair<crdt::MapRef, std::string>> doomed;
  each_connection_binding(engine, connection_id,
                          [&](const crdt::MapRef& map, const std::string& key) { doomed.emplace_back(map, key); });
  if (doomed.empty()) return 0;
  auto txn = user_transaction(engine);
  for (auto& [map, key] : doomed) map.remove(*txn, key);
  return doomed.size();
}

std::optional<model::DataBinding> get_binding(const StorageEngine& engine, base::SheetId sheet,
                                              std::string_view binding_id) {
  auto map = document::get_binding_map(engine.storage.sheets, base::id_hex(sheet));
  if (!map) return std::nullopt;
  return document::read_binding_entry(map->get(binding_id));
}

std::vector<model::DataBinding> list_bindings(const StorageEngine& engine, base::SheetId sheet) {
  std::vector<model::DataBinding> out;
  auto map = document::get_binding_map(engine.storage.sheets, base::id_hex(sheet));
  if (!map) return out;
  for (const std::string& k : sorted_keys(*map))
    if (auto b = document::read_binding_entry(map->get(k))) out.push_back(std::move(*b));
  return out;
}

std::vector<model::DataBinding> list_bindings_for_connection(const StorageEngine& engine,
                                                             std::string_view connection_id) {
  std::vector<model::DataBinding> out;
  each_connection_binding(engine, connection_id, [&](const crdt::MapRef& map, const std::string& key) {
    if (auto b = document::read_binding_entry(map.get(key))) out.push_back(std::move(*b));
  });
  return out;
}

}  // namespace storage
