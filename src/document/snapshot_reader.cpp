#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"

namespace document {

using values::ComputeError;

namespace {

std::uint32_t clamp_u32(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// A sheet as the document holds it: cells without a readable position are
// left out (a peer may have removed their row or column); a position without
// an entry is an empty cell, so an identity bound to an empty place (by a
// reference to it) stays bound.
// None for a sheet without a map or without a name in its "meta" (a peer's
// sheet still being written): it is left out of the workbook.
std::expected<std::optional<model::SheetSnapshot>, ComputeError> read_sheet(const WorkbookStorage& storage,
                                                                            const std::string& hex) {
  model::SheetSnapshot sheet;
  sheet.id = model::IdText(hex);
  auto id = sheet.id.get();
  if (!id) return std::unexpected(ComputeError::uuid_parse(id.error()));
  auto map = get_sheet_map(storage.sheets, hex);
  if (!map) return std::nullopt;
  auto meta = crdt::as_map(map->get(key::kMeta));
  std::optional<std::string> name = meta ? internal::text_of(meta->get(key::kName)) : std::nullopt;
  if (!name) return std::nullopt;
  sheet.name = std::move(*name);
  // Without its order arrays a sheet has the default size and no cells.
  auto row_order = get_row_order_array(*map);
  auto col_order = get_col_order_array(*map);
  sheet.rows = row_order ? clamp_u32(row_order->size()) : 100;
  sheet.cols = col_order ? clamp_u32(col_order->size()) : 26;
  if (!row_order || !col_order) return sheet;
  auto pos = crdt::as_map(map->get(key::kCellPos));
  if (!pos) return sheet;
  const auto row_at = index_id_order(*row_order), col_at = index_id_order(*col_order);
  std::vector<std::string> cell_keys = pos->keys();
  std::sort(cell_keys.begin(), cell_keys.end());
  for (const auto& cell_hex : cell_keys) {
    auto grid_key = internal::text_of(pos->get(cell_hex));
    if (!grid_key) continue;
    auto parts = split_grid_key(*grid_key);
    if (!parts) continue;
    auto r = row_at.find(parts->first);
    auto c = col_at.find(parts->second);
    if (!r || !c) continue;
    model::IdText cell_id(cell_hex);
    auto cid = cell_id.get();
    if (!cid) continue;
    auto stored = read_cell_snapshot(storage, base::SheetId{*id}, base::CellId{*cid});
    model::CellData cell;
    cell.cell_id = std::move(cell_id);
    cell.row = *r;
    cell.col = *c;
    if (!stored) {
      sheet.cells.push_back(std::move(cell));
      continue;
    }
    cell.value = std::move(stored->value);
    if (stored->formula) cell.formula = base::SharedStr(*stored->formula);
    if (stored->identity) cell.identity_formula = std::move(*stored->identity);
    sheet.cells.push_back(std::move(cell));
  }
  return sheet;
}

}  // namespace

std::optional<model::SheetSnapshot> read_sheet_from_document(const WorkbookStorage& storage, base::SheetId sheet) {
  auto read = read_sheet(storage, base::id_hex(sheet));
  if (!read) return std::nullopt;  // a 32-digit id text always parses
  return std::move(*read);
}

std::optional<std::string> read_cell_formula(const crdt::MapRef& cells, std::string_view cell_id_text) {
  auto entry = crdt::as_map(cells.get(cell_id_text));
  if (!entry) return std::nullopt;
  return internal::text_of(entry->get(key::kFormula));
}

namespace {

void write_row_flags(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                     std::span<const std::uint32_t> rows, bool hidden) {
  if (rows.empty()) return;
  auto txn = doc.transact(crdt::Origin(std::string(key::kOriginUser)));
  if (!txn) return;
  if (auto map = get_sheet_submap(sheets, base::id_hex(sheet), key::kHiddenRows))
    write_hidden_flags(*txn, *map, rows, hidden);
  txn->commit();
}

}  // namespace

void mark_rows_hidden(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                      std::span<const std::uint32_t> rows) {
  write_row_flags(doc, sheets, sheet, rows, true);
}

void unhide_rows_in_document(crdt::Doc& doc, const crdt::MapRef& sheets, base::SheetId sheet,
                             std::span<const std::uint32_t> rows) {
  write_row_flags(doc, sheets, sheet, rows, false);
}

void write_hidden_flags(crdt::Txn& txn, const crdt::MapRef& hidden_map, std::span<const std::uint32_t> indexes,
                        bool hidden) {
  crdt::MapRef map = hidden_map;
  for (std::uint32_t index : indexes) {
    const std::string k = std::to_string(index);
    if (!hidden) {
      if (map.contains(k)) map.remove(txn, k);
    } else if (internal::bool_of(map.get(k)) != true) {
      map.set(txn, k, crdt::Any(true));
    }
  }
}

std::expected<model::WorkbookSnapshot, ComputeError> snapshot_from_document(const WorkbookStorage& storage) {
  auto order = sheet_order_array(storage.workbook);
  if (!order) return std::unexpected(order.error());
  model::WorkbookSnapshot snapshot;
  for (const auto& hex : read_string_array(*order)) {
    auto sheet = read_sheet(storage, hex);
    if (!sheet) return std::unexpected(sheet.error());
    if (*sheet) snapshot.sheets.push_back(std::move(**sheet));
  }
  SnapshotExtras extras = read_snapshot_extras(storage);
  snapshot.named_ranges = std::move(extras.named_ranges);
  snapshot.tables = std::move(extras.tables);
  snapshot.data_table_regions = std::move(extras.data_table_regions);
  snapshot.iterative_calc = extras.iterative_calc;
  snapshot.max_iterations = extras.max_iterations;
  snapshot.max_change = extras.max_change;
  snapshot.calculation_settings = std::move(extras.calculation_settings);
  return snapshot;
}

}  // namespace document
