#include <tbb/parallel_for.h>
#include <tbb/blocked_range.h>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include <boost/unordered/unordered_flat_set.hpp>

#include "base/unicode.h"
#include "document/cell_places.h"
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

// A sheet as the document holds it: each position holds the identity that
// wins its claims (cell_places.h), the others are added to `displaced`;
// cells without a readable position are left out (a peer may have removed
// their row or column); a position without an entry is an empty cell, so an
// identity bound to an empty place (by a reference to it) stays bound.
// None for a sheet without a map (a peer's sheet still being written); a
// sheet without a readable name gets an empty one, which the workbook reader
// replaces.
std::optional<model::SheetSnapshot> read_sheet(const WorkbookStorage& storage, base::SheetId id,
                                               DisplacedCells& displaced) {
  model::SheetSnapshot sheet;
  const std::string hex = base::id_hex(id);
  sheet.id = model::IdText(hex);
  auto map = get_sheet_map(storage.sheets, hex);
  if (!map) return std::nullopt;
  auto meta = crdt::as_map(map->get(key::kMeta));
  std::optional<std::string> name = meta ? internal::text_of(meta->get(key::kName)) : std::nullopt;
  sheet.name = name.value_or(std::string{});
  // Without its order arrays a sheet has the default size and no cells.
  auto row_order = get_row_order_array(*map);
  auto col_order = get_col_order_array(*map);
  sheet.rows = row_order ? clamp_u32(row_order->size()) : 100;
  sheet.cols = col_order ? clamp_u32(col_order->size()) : 26;
  if (!row_order || !col_order) return sheet;
  CellPlaces places = resolve_cell_places(*map, index_id_order(*row_order), index_id_order(*col_order));
  for (auto& [loser, holder] : places.displaced) displaced.insert_or_assign(loser, holder);
  // Reading changes nothing in the document, so the cells are read on the
  // pool, each into its own slot, from the "cells" map found once.
  auto cells = crdt::as_map(map->get(key::kCells));
  sheet.cells.resize(places.placed.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, places.placed.size(), 1024), [&](const auto& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      const auto& [cell_id, pos] = places.placed[i];
      model::CellData& cell = sheet.cells[i];
      const auto cell_hex = base::encode_id_hex(cell_id.value());
      const std::string_view hex_view(cell_hex.data(), cell_hex.size());
      cell.cell_id = model::IdText(hex_view);
      cell.row = pos.row;
      cell.col = pos.col;
      if (auto stored = cells ? read_cell_entry(*cells, hex_view) : std::nullopt) {
        cell.value = std::move(stored->value);
        if (stored->formula) cell.formula = base::SharedStr(*stored->formula);
        if (stored->identity) cell.identity_formula = std::move(*stored->identity);
      }
    }
  });
  return sheet;
}

// Formulas that read a displaced identity read the holder of its place.
void point_at_holders(model::SheetSnapshot& sheet, const DisplacedCells& displaced) {
  if (displaced.empty()) return;
  for (model::CellData& cell : sheet.cells)
    if (cell.identity_formula)
      if (auto moved = formula_with_holders(*cell.identity_formula, displaced))
        cell.identity_formula = std::move(*moved);
}

// The name a sheet without a readable or a unique one reads as: "Sheet<n>"
// with the smallest n no other sheet uses. Names compare as the workbook
// compares them, without regard to case.
void name_unnamed_sheets(std::vector<model::SheetSnapshot>& sheets, const std::vector<bool>& named) {
  boost::unordered_flat_set<std::string> taken;
  auto fold = [](std::string_view s) { return base::to_lower(s); };
  std::vector<std::size_t> unnamed;
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (!named[i] || sheets[i].name.empty() || !taken.insert(fold(sheets[i].name)).second) unnamed.push_back(i);
  std::uint64_t n = 1;
  for (std::size_t i : unnamed) {
    std::string name;
    do name = "Sheet" + std::to_string(n++);
    while (taken.contains(fold(name)));
    taken.insert(fold(name));
    sheets[i].name = std::move(name);
  }
}

}  // namespace

std::optional<model::SheetSnapshot> read_sheet_from_document(const WorkbookStorage& storage, base::SheetId sheet,
                                                             DisplacedCells* displaced) {
  DisplacedCells local;
  DisplacedCells& into = displaced ? *displaced : local;
  auto read = read_sheet(storage, sheet, into);
  if (read) point_at_holders(*read, into);
  return read;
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

std::expected<model::WorkbookSnapshot, ComputeError> snapshot_from_document(const WorkbookStorage& storage,
                                                                            DisplacedCells* displaced) {
  auto order = sheet_order_array(storage.workbook);
  if (!order) return std::unexpected(order.error());
  model::WorkbookSnapshot snapshot;
  DisplacedCells local;
  DisplacedCells& gone = displaced ? *displaced : local;
  // Concurrent edits can list a sheet twice (the first place counts) or
  // list entries that are no sheet id (skipped).
  boost::unordered_flat_set<base::SheetId, base::IdHash> listed;
  std::vector<bool> named;
  for (const auto& hex : read_string_array(*order)) {
    auto raw = base::parse_id_hex(hex);
    if (!raw || !listed.insert(base::SheetId{*raw}).second) continue;
    auto sheet = read_sheet(storage, base::SheetId{*raw}, gone);
    if (!sheet) continue;
    named.push_back(!sheet->name.empty());
    snapshot.sheets.push_back(std::move(*sheet));
  }
  name_unnamed_sheets(snapshot.sheets, named);
  for (model::SheetSnapshot& sheet : snapshot.sheets) point_at_holders(sheet, gone);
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
