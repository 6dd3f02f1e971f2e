#include "storage/sheet_view_settings.h"

#include "base/fault.h"
#include "document/keys.h"
#include "document/sheet_records_doc.h"
#include "storage/sheet_meta.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

namespace key = document::key;

std::optional<model::SheetProtection> protection_details_of(const crdt::MapRef& meta) {
  auto details = crdt::as_map(meta.get(key::kProtectionDetails));
  if (!details) return std::nullopt;
  return document::read_protection_details(*details);
}

}  // namespace

model::SheetViewOptions read_view_options(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? document::read_view_options_map(*meta) : model::SheetViewOptions{};
}

std::pair<std::uint32_t, std::uint32_t> read_scroll_position(const document::WorkbookStorage& storage,
                                                             base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? document::read_scroll_position_map(*meta) : std::pair<std::uint32_t, std::uint32_t>{0, 0};
}

std::optional<model::SplitViewConfig> read_split_config(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? document::read_split_config(*meta) : std::nullopt;
}

model::SheetSettings read_sheet_view_options(const document::WorkbookStorage& storage, base::SheetId sheet) {
  model::SheetSettings s;
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  if (!meta) return s;
  const model::SheetViewOptions view = document::read_view_options_map(*meta);
  s.show_gridlines = view.show_gridlines;
  s.show_row_headers = view.show_row_headers;
  s.show_column_headers = view.show_column_headers;
  s.show_zero_values = view.show_zero_values;
  s.right_to_left = view.right_to_left;
  s.show_formulas = view.show_formulas;
  s.zoom_scale = view.zoom_scale;
  s.is_protected = bool_at(*meta, key::kIsProtected).value_or(false);
  s.protection_password_hash = string_at(*meta, key::kProtectionPasswordHash);
  s.gridline_color = string_at(*meta, key::kGridlineColor);
  if (auto details = protection_details_of(*meta)) s.protection_options = model::SheetProtectionOptions::of(*details);
  const std::optional<SheetMeta> sizes = read_sheet_meta(storage, sheet);
  s.default_row_height = default_row_height_px(sizes);
  s.default_col_width = default_col_width_px(sizes);
  return s;
}

void set_split_config(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                      const std::optional<model::SplitViewConfig>& split) {
  auto meta = get_sheet_meta_map(sheets, sheet);
  if (!meta) return;
  auto txn = doc.transact(crdt::Origin(std::string(key::kOriginUser)));
  ZUV_ASSERT(txn.has_value(), "a split view write could not open its transaction");
  document::write_split_config(*txn, *meta, split);
}

void copy_sheet_view_settings(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                              const CopiedCellIds&) {
  auto from = get_sheet_meta_map(engine.storage.sheets, source);
  auto to = get_sheet_meta_map(engine.storage.sheets, target);
  if (!from || !to) return;
  const model::SheetViewOptions view = document::read_view_options_map(*from);
  if (document::read_view_options_map(*to) != view) document::write_view_options(txn, *to, view);
  const auto scroll = document::read_scroll_position_map(*from);
  if (document::read_scroll_position_map(*to) != scroll) {
    to->set(txn, key::kScrollTopRow, crdt::Any(static_cast<double>(scroll.first)));
    to->set(txn, key::kScrollLeftCol, crdt::Any(static_cast<double>(scroll.second)));
  }
  // The split goes first: storing one clears frozen panes, which the copy keeps as the source has them.
  const auto split = document::read_split_config(*from);
  if (document::read_split_config(*to) != split) document::write_split_config(txn, *to, split);
  for (std::string_view k : {key::kFrozenRows, key::kFrozenCols})
    if (auto n = number_at(*from, k); n && number_at(*to, k) != n) to->set(txn, k, crdt::Any(*n));
  for (std::string_view k : {key::kProtectionPasswordHash, key::kGridlineColor})
    if (auto text = string_at(*from, k); text && string_at(*to, k) != text) to->set(txn, k, crdt::Any(*text));
  if (auto p = bool_at(*from, key::kIsProtected); p && bool_at(*to, key::kIsProtected) != p)
    to->set(txn, key::kIsProtected, crdt::Any(*p));
  if (auto details = protection_details_of(*from); details && protection_details_of(*to) != details)
    to->set_map(txn, key::kProtectionDetails, document::protection_details_entries(*details));
}

}  // namespace storage
