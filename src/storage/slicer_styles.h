// The workbook's default style names and its catalogue of named slicer
// styles, kept in "workbookSettings". Every change is one "user"
// transaction; reads never fail for missing or unreadable data.
//
//   auto made = storage::add_slicer_style(engine, "Blue", style, true);   // "data": "Blue1" when Blue is taken
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/slicer_records.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// A default style text of "workbookSettings" ("defaultTableStyleId",
// "defaultPivotTableStyle", "defaultSlicerStyle"); none removes it.
std::optional<std::string> get_default_style(const StorageEngine& engine, std::string_view key);
std::expected<MutationResult, values::ComputeError> set_default_style(StorageEngine& engine, std::string_view key,
                                                                      const std::optional<std::string>& value);

// None when absent, not a text or not readable.
std::optional<model::NamedSlicerStyle> get_slicer_style(const StorageEngine& engine, std::string_view name);
// The readable entries, in the map's order.
std::vector<model::NamedSlicerStyle> list_slicer_styles(const StorageEngine& engine);
// Every entry, readable or not.
std::uint32_t slicer_style_count(const StorageEngine& engine);

// "data" holds the name used.
std::expected<MutationResult, values::ComputeError> add_slicer_style(StorageEngine& engine, std::string_view name,
                                                                     const model::SlicerCustomStyle& style,
                                                                     bool make_unique_name);
std::expected<MutationResult, values::ComputeError> delete_slicer_style(StorageEngine& engine, std::string_view name);
// The copy is "<name> Copy" (made unique) and never read-only; "data" holds its name.
std::expected<MutationResult, values::ComputeError> duplicate_slicer_style(StorageEngine& engine,
                                                                           std::string_view name);

}  // namespace storage
