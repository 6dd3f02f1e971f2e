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

// Frozen panes, stored as given up to the sheet's limits (1,048,576 rows,
// 16,384 columns; past them InvalidInput); a split stays in place.
SheetEdit set_frozen_panes(StorageEngine& engine, base::SheetId sheet, std::uint32_t rows, std::uint32_t cols);
// Any key but the reserved ones, as a boolean; the settings reported after.
SheetEdit set_view_option(StorageEngine& engine, base::SheetId sheet, std::string_view key, bool value);
// The first visible row and column, each inside the sheet's limits; no change entry.
SheetEdit set_scroll_position(StorageEngine& engine, base::SheetId sheet, std::uint32_t top_row,
                              std::uint32_t left_col);
// A split zeroes the frozen panes; none removes the split and leaves them. No change entry.
SheetEdit set_split_view(StorageEngine& engine, base::SheetId sheet, const std::optional<model::SplitViewConfig>& split);

// True on an unprotected sheet; on a protected one only for a bound cell whose
// stored format holds `locked` false.
bool can_edit_cell(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col);

json::Value sheet_settings_to_json(const model::SheetSettings& settings);
// One settings change reporting the sheet's settings as they read now.
MutationResult settings_changed(const StorageEngine& engine, base::SheetId sheet, std::string_view key);

}  // namespace storage
