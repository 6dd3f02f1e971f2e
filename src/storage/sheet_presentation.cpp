#include "storage/sheet_presentation.h"

#include <algorithm>
#include <array>

#include "base/fault.h"
#include "base/col_letters.h"
#include "document/cell_format_doc.h"
#include "document/keys.h"
#include "document/sheet_records_doc.h"
#include "json/record_io.h"
#include "model/protection_hash.h"
#include "storage/cell_identity_queries.h"
#include "storage/remote_structure.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_sizes.h"
#include "storage/sheet_view_settings.h"
#include "values/number_display.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;
using Failure = std::unexpected<ComputeError>;

constexpr std::array<std::string_view, 15> kPermissionKeys = {
    key::kSelectLockedCells, key::kSelectUnlockedCells, key::kInsertRows,    key::kInsertColumns,
    key::kInsertHyperlinks,  key::kDeleteRows,          key::kDeleteColumns, key::kFormatCells,
    key::kFormatColumns,     key::kFormatRows,          key::kSort,          key::kUseAutoFilter,
    key::kUsePivotTableReports, key::kEditObjects,     key::kEditScenarios,
};

constexpr std::array<std::string_view, 20> kReservedKeys = {
    key::kName,         key::kSheetHidden,       key::kVeryHidden,    key::kTabColor,
    key::kIsProtected,  key::kProtectionPasswordHash, key::kFrozenRows, key::kFrozenCols,
    key::kScrollTopRow, key::kScrollLeftCol,     key::kSplitConfig,   key::kRows,
    key::kCols,         key::kPrintArea,         key::kPrintTitles,   key::kPrintSettings,
    key::kRowBreaks,    key::kColBreaks,         key::kHfImages,      key::kTrailingColRanges,
};

// The sheet's "meta", or the refusal every setter gives a sheet the workbook lacks.
std::expected<crdt::MapRef, ComputeError> meta_for_write(const StorageEngine& engine, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(engine.storage.sheets, sheet);
  if (!meta) return Failure(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return *meta;
}

bool is_visible(const document::WorkbookStorage& storage, base::SheetId sheet) {
  return sheet_visibility(storage, sheet) == "visible";
}

// Hiding `sheet` must leave another sheet of the tab order visible.
std::expected<void, ComputeError> check_keeps_a_visible_sheet(const StorageEngine& engine, base::SheetId sheet) {
  if (!is_visible(engine.storage, sheet)) return {};
  for (base::SheetId other : read_sheet_order(engine.storage).value_or(std::vector<base::SheetId>{}))
    if (other != sheet && get_sheet_meta_map(engine.storage.sheets, other) && is_visible(engine.storage, other))
      return {};
  return Failure(ComputeError::invalid_input("Cannot hide the last visible sheet"));
}

SheetEdit write_hidden(StorageEngine& engine, base::SheetId sheet, bool hidden, std::optional<bool> very_hidden,
                       SheetChangeField field) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  if (hidden || very_hidden.value_or(false))
    if (auto ok = check_keeps_a_visible_sheet(engine, sheet); !ok) return Failure(std::move(ok.error()));
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, key::kSheetHidden, crdt::Any(hidden));
    if (very_hidden) meta->set(*txn, key::kVeryHidden, crdt::Any(*very_hidden));
  }
  MutationResult out;
  SheetChange change;
  change.sheet_id = base::id_hex(sheet);
  change.field = field;
  change.hidden = hidden;
  out.sheet_changes.push_back(std::move(change));
  return out;
}

// The argument in pixels as the stored unit of the two default sizes.
double stored_size(std::string_view k, double px) {
  if (k == key::kDefaultRowHeight) return height_px_to_points(px);
  if (k == key::kDefaultColWidth) return width_px_to_chars(px);
  return px;
}

crdt::Any setting_value(std::string_view k, std::string_view value, bool numbers) {
  if (value == "true") return crdt::Any(true);
  if (value == "false") return crdt::Any(false);
  if (numbers)
    if (auto n = values::parse_number_text(value)) return crdt::Any(stored_size(k, *n));
  return crdt::Any(std::string(value));
}

}  // namespace

SheetEdit set_sheet_hidden(StorageEngine& engine, base::SheetId sheet, bool hidden) {
  return write_hidden(engine, sheet, hidden, std::nullopt, SheetChangeField::Hidden);
}

SheetEdit set_sheet_visibility(StorageEngine& engine, base::SheetId sheet, std::string_view state) {
  const bool very = state == "veryHidden";
  return write_hidden(engine, sheet, very || state == "hidden", very, SheetChangeField::Visibility);
}

std::string sheet_visibility(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  if (!meta) return "visible";
  if (bool_at(*meta, key::kVeryHidden).value_or(false)) return "veryHidden";
  if (bool_at(*meta, key::kSheetHidden).value_or(false)) return "hidden";
  return "visible";
}

SheetEdit set_tab_color(StorageEngine& engine, base::SheetId sheet, const std::optional<std::string>& color) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  std::optional<std::string> old = string_at(*meta, key::kTabColor);
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, key::kTabColor, color ? crdt::Any(*color) : crdt::Any(nullptr));
  }
  MutationResult out;
  SheetChange change;
  change.sheet_id = base::id_hex(sheet);
  change.field = SheetChangeField::TabColor;
  change.color = color;
  change.old_color = std::move(old);
  out.sheet_changes.push_back(std::move(change));
  return out;
}

bool is_reserved_sheet_key(std::string_view k) {
  return std::find(kReservedKeys.begin(), kReservedKeys.end(), k) != kReservedKeys.end();
}

ComputeError reserved_sheet_key_error(std::string_view k) {
  return ComputeError::invalid_input("The sheet key \"" + std::string(k) + "\" is set by its own method");
}

SheetEdit set_sheet_setting(StorageEngine& engine, base::SheetId sheet, std::string_view k, std::string_view value) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  if (is_reserved_sheet_key(k)) return Failure(reserved_sheet_key_error(k));
  const bool permission = std::find(kPermissionKeys.begin(), kPermissionKeys.end(), k) != kPermissionKeys.end();
  {
    auto txn = user_transaction(engine);
    if (permission) {
      crdt::MapRef details = submap_for_write(*txn, *meta, key::kProtectionDetails);
      details.set(*txn, k, setting_value(k, value, false));
    } else {
      meta->set(*txn, k, setting_value(k, value, true));
    }
  }
  if (k == key::kDefaultRowHeight || k == key::kDefaultColWidth) rebuild_sheet_layout(engine, sheet);
  return settings_changed(engine, sheet, k);
}

SheetEdit protect_sheet(StorageEngine& engine, base::SheetId sheet, const std::optional<std::string>& password_hash) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, key::kIsProtected, crdt::Any(true));
    // Protecting without a password drops one set before.
    if (password_hash) meta->set(*txn, key::kProtectionPasswordHash, crdt::Any(*password_hash));
    else if (meta->contains(key::kProtectionPasswordHash)) meta->remove(*txn, key::kProtectionPasswordHash);
  }
  return settings_changed(engine, sheet, key::kIsProtected);
}

SheetEdit unprotect_sheet(StorageEngine& engine, base::SheetId sheet, const std::optional<std::string>& password_hash) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  if (!model::protection_hash_opens(string_at(*meta, key::kProtectionPasswordHash), password_hash))
    return Failure(ComputeError::invalid_input("Incorrect password"));
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, key::kIsProtected, crdt::Any(false));
    if (meta->contains(key::kProtectionPasswordHash)) meta->remove(*txn, key::kProtectionPasswordHash);
  }
  return settings_changed(engine, sheet, key::kIsProtected);
}

SheetEdit set_frozen_panes(StorageEngine& engine, base::SheetId sheet, std::uint32_t rows, std::uint32_t cols) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  if (rows > base::kMaxRows || cols > base::kMaxCols)
    return Failure(ComputeError::invalid_input("frozen panes out of range: " + std::to_string(rows) + " rows, " +
                                               std::to_string(cols) + " columns"));
  const auto [old_rows, old_cols] = read_frozen_panes(engine.storage, sheet);
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, key::kFrozenRows, crdt::Any(static_cast<double>(rows)));
    meta->set(*txn, key::kFrozenCols, crdt::Any(static_cast<double>(cols)));
  }
  MutationResult out;
  SheetChange change;
  change.sheet_id = base::id_hex(sheet);
  change.field = SheetChangeField::Frozen;
  change.frozen_rows = rows;
  change.old_frozen_rows = old_rows;
  change.frozen_cols = cols;
  change.old_frozen_cols = old_cols;
  out.sheet_changes.push_back(std::move(change));
  return out;
}

SheetEdit set_view_option(StorageEngine& engine, base::SheetId sheet, std::string_view k, bool value) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  if (is_reserved_sheet_key(k)) return Failure(reserved_sheet_key_error(k));
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, k, crdt::Any(value));
  }
  return settings_changed(engine, sheet, k);
}

SheetEdit set_scroll_position(StorageEngine& engine, base::SheetId sheet, std::uint32_t top_row,
                              std::uint32_t left_col) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  if (top_row >= base::kMaxRows || left_col >= base::kMaxCols)
    return Failure(ComputeError::invalid_input("scroll position out of range: row " + std::to_string(top_row) +
                                               ", column " + std::to_string(left_col)));
  {
    auto txn = user_transaction(engine);
    meta->set(*txn, key::kScrollTopRow, crdt::Any(static_cast<double>(top_row)));
    meta->set(*txn, key::kScrollLeftCol, crdt::Any(static_cast<double>(left_col)));
  }
  return MutationResult{};
}

SheetEdit set_split_view(StorageEngine& engine, base::SheetId sheet, const std::optional<model::SplitViewConfig>& split) {
  auto meta = meta_for_write(engine, sheet);
  if (!meta) return Failure(std::move(meta.error()));
  {
    auto txn = user_transaction(engine);
    document::write_split_config(*txn, *meta, split);
  }
  return MutationResult{};
}

bool can_edit_cell(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  if (!read_sheet_is_protected(engine.storage, sheet)) return true;
  auto cell = grid_cell_id_text(engine, sheet, row, col);
  if (!cell) return false;
  auto props = document::read_cell_properties(engine.storage, sheet, *cell);
  return props && props->format && props->format->locked == false;
}

json::Value sheet_settings_to_json(const model::SheetSettings& settings) { return json::to_tree(settings); }

MutationResult settings_changed(const StorageEngine& engine, base::SheetId sheet, std::string_view k) {
  MutationResult out;
  SettingsChange change;
  change.sheet_id = base::id_hex(sheet);
  change.changed_key = std::string(k);
  change.settings = sheet_settings_to_json(read_sheet_view_options(engine.storage, sheet));
  out.settings_changes.push_back(std::move(change));
  return out;
}

}  // namespace storage
