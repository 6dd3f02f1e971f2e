// The data bindings of the sheets, each in its sheet's "bindings" map under
// its id: made, changed and removed in one "user" step each, and listed.
// The engine only keeps them; the host fetches and writes the data.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "base/id.h"
#include "model/binding_requests.h"
#include "model/schema_records.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

// Writing on a sheet the workbook lacks is SheetNotFound, nothing written; an
// id that names no binding changes nothing.
std::expected<model::DataBinding, values::ComputeError> create_binding(StorageEngine& engine, base::SheetId sheet,
                                                                       model::CreateBindingInput input);
std::expected<void, values::ComputeError> update_binding(StorageEngine& engine, base::SheetId sheet,
                                                         std::string_view binding_id,
                                                         model::UpdateBindingFields fields);
std::expected<void, values::ComputeError> update_refresh_metadata(StorageEngine& engine, base::SheetId sheet,
                                                                  std::string_view binding_id,
                                                                  std::int64_t last_refresh,
                                                                  std::uint32_t last_row_count);
std::expected<void, values::ComputeError> remove_binding(StorageEngine& engine, base::SheetId sheet,
                                                         std::string_view binding_id);
// Over every sheet; the number removed.
std::uint64_t remove_bindings_for_connection(StorageEngine& engine, std::string_view connection_id);

// Entries that do not read are skipped; a missing sheet has none. Listings
// follow the keys' byte order, so every replica lists alike.
std::optional<model::DataBinding> get_binding(const StorageEngine& engine, base::SheetId sheet,
                                              std::string_view binding_id);
std::vector<model::DataBinding> list_bindings(const StorageEngine& engine, base::SheetId sheet);
std::vector<model::DataBinding> list_bindings_for_connection(const StorageEngine& engine,
                                                             std::string_view connection_id);

}  // namespace storage
