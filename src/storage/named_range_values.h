// What a defined name stands for, as a formula on a given sheet sees it: the
// name is resolved in the evaluator's name index (the current sheet's scope,
// then the workbook's) and its definition read against the cell mirror.
// Read-only: nothing here writes the document or the mirror.
//
//   auto rows = storage::named_range_values(engine, "Prices", sheet_hex);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirror/name_node_id.h"
#include "storage/storage_engine.h"
#include "values/cell_value.h"

namespace storage {

// Rectangles larger than this give no values.
inline constexpr std::uint64_t kNamedRangeValuesMaxCells = 10'000'000;

// [that sheet, workbook] when the text reads as a hexadecimal identity
// (optional "+"); [workbook] otherwise.
std::vector<mirror::NameScope> name_scopes_for_sheet(const std::optional<std::string>& current_sheet);

// "Range", "String", "Integer", "Double", "Boolean", "Error" or "Array";
// none for a name that does not resolve.
std::optional<std::string> named_range_type(StorageEngine& engine, std::string_view name,
                                            const std::optional<std::string>& current_sheet);
std::optional<std::string> named_range_display_value(StorageEngine& engine, std::string_view name,
                                                     const std::optional<std::string>& current_sheet);
std::optional<values::CellValue> named_range_typed_value(StorageEngine& engine, std::string_view name,
                                                         const std::optional<std::string>& current_sheet);
// The referenced rectangle's values row by row (empty cells as null values);
// none unless the definition is one cell or one cell range.
std::optional<std::vector<std::vector<values::CellValue>>> named_range_values(
    StorageEngine& engine, std::string_view name, const std::optional<std::string>& current_sheet);

}  // namespace storage
