// The workbook settings in "workbookSettings": the record with the default
// of every entry that is missing or of another kind. Never fails.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "crdt/doc.h"
#include "model/settings_records.h"

namespace document {

// The default record unless "workbookSettings" is a nested shared map.
model::WorkbookSettings read_workbook_settings_map(const crdt::MapRef& workbook);
// Protection comes from the nested "protection" map and custom settings
// from the nested "customSettings" map (text members only), not from the
// writer's plain entries of the same names.
model::WorkbookSettings workbook_settings_from_map(const crdt::MapRef& settings);
// The entry's text; none for any other kind.
std::optional<std::string> read_text_setting(const crdt::MapRef& map, std::string_view key);

}  // namespace document
