// How a sheet is shown and protected, as its "meta" map keeps them:
// visibility, tab colour, the settings written by key, and protection. Each
// setter is one "user" transaction (one undo step) and refuses a sheet the
// workbook lacks with the sheet-not-found error, writing nothing.
//
//   auto r = storage::set_sheet_visibility(engine, sheet, "veryHidden");
//   storage::sheet_visibility(engine.storage, sheet);   // "veryHidden"
#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "json/value.h"
#include "model/sheet_settings_records.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

using SheetEdit = std::expected<MutationResult, values::ComputeError>;

// Refused with InvalidInput when it would leave no visible sheet.
SheetEdit set_sheet_hidden(StorageEngine& engine, base::SheetId sheet, bool hidden);
// "hidden", "veryHidden" or "visible", case-sensitive; any other text shows the sheet.
SheetEdit set_sheet_visibility(StorageEngine& engine, base::SheetId sheet, std::string_view state);
// "visible" without "meta"; a true "veryHidden" wins over "hidden".
std::string sheet_visibility(const document::WorkbookStorage& storage, base::SheetId sheet);
// None stores null (the colour cleared); the colour's form is not checked.
SheetEdit set_tab_color(StorageEngine& engine, base::SheetId sheet, const std::optional<std::string>& color);

// Keys that their own methods write (name, visibility, tab colour,
// protection, frozen panes, scroll position, split view, size, print setup):
// the generic setters refuse them, so no write skips those methods' rules.
bool is_reserved_sheet_key(std::string_view key);
// The InvalidInput refusal of such a key.
values::ComputeError reserved_sheet_key_error(std::string_view key);

// A protection permission goes into "protectionDetails"; any other key into
// "meta": "true"/"false" as booleans, a decimal number as a number (the
// default sizes given in pixels), anything else as text.
SheetEdit set_sheet_setting(StorageEngine& engine, base::SheetId sheet, std::string_view key, std::string_view value);
SheetEdit protect_sheet(StorageEngine& engine, base::SheetId sheet, const std::optional<std::string>& password_hash);
// InvalidInput "Incorrect password" unless the stored hash, if any, matches exactly.
SheetEdit unprotect_sheet(StorageEngine& engine, base::SheetId sheet, const std::optional<std::string>& password_hash);

json::Value sheet_settings_to_json(const model::SheetSettings& settings);
// One settings change reporting the sheet's settings as they read now.
MutationResult settings_changed(const StorageEngine& engine, base::SheetId sheet, std::string_view key);

}  // namespace storage
