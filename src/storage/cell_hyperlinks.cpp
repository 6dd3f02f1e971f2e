#include "storage/cell_hyperlinks.h"

#include <array>
#include <utility>
#include <vector>

#include "base/grid_index.h"
#include "base/id_allocator.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "mirror/cell_mirror.h"
#include "storage/cell_batch.h"
#include "storage/pending_changes.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/viewport/decorations.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;

// The keys a removal takes away; "hu", "hr" and "ho" stay for the file.
constexpr std::array<std::string_view, 4> kRemovedKeys = {key::kHyperlink, "hl", "hd", "ht"};

std::optional<std::string> order_text(const crdt::ArrayRef& order, std::uint32_t index) {
  if (index >= order.size()) return std::nullopt;
  // The element is held while its text is read.
  const crdt::Out out = order.get(index);
  const crdt::Any* id = crdt::as_any(out);
  if (!id || !id->is<std::string>()) return std::nullopt;
  return id->as<std::string>();
}

// Writers: an unknown sheet is refused; a position past the largest sheet
// too, before anything is written.
std::expected<void, ComputeError> check_edit(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                             std::uint32_t col) {
  if (!engine.grids.contains(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return check_sheet_position(row, col);
}

bool has_content(const crdt::MapRef& entry) {
  const crdt::Any* v = crdt::as_any(entry.get(key::kValue));
  const bool no_value = !v || v->is<crdt::Null>() || v->is<crdt::Undefined>();
  return !no_value || entry.contains(key::kFormula) || entry.contains(key::kCellEntryName) ||
         entry.contains(key::kCellEntryComment);
}

struct Touched {
  std::string cell_hex;
  std::uint32_t row = 0, col = 0;
  bool unplace = false;  // the cell and its place went
};

// Takes the hyperlink keys off one entry inside the caller's transaction;
// an entry left empty goes, and its place when nothing else needs it.
std::optional<Touched> strip_hyperlink(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                       const crdt::MapRef& sheet_map, crdt::MapRef& cells,
                                       const std::string& cell_hex, std::uint32_t row, std::uint32_t col) {
  auto entry = crdt::as_map(cells.get(cell_hex));
  if (!entry) return std::nullopt;
  bool had = false;
  for (std::string_view k : kRemovedKeys)
    if (entry->contains(k)) {
      entry->remove(txn, k);
      had = true;
    }
  if (!had) return std::nullopt;
  Touched t{cell_hex, row, col, false};
  if (has_content(*entry)) return t;
  cells.remove(txn, cell_hex);
  if (other_records_under(engine, sheet, cell_hex)) return t;
  auto rows = document::get_row_order_array(sheet_map);
  auto cols = document::get_col_order_array(sheet_map);
  auto row_id = rows ? order_text(*rows, row) : std::nullopt;
  auto col_id = cols ? order_text(*cols, col) : std::nullopt;
  if (row_id && col_id)
    if (auto grid = document::get_sheet_cell_grid(sheet_map)) grid->remove(txn, *row_id + ":" + *col_id);
  if (auto pos = crdt::as_map(sheet_map.get(key::kCellPos))) pos->remove(txn, cell_hex);
  t.unplace = true;
  return t;
}

// After the commit: the grid index and the mirror follow the document, and
// the registered viewports get the positions with their new hyperlink flag.
void settle(StorageEngine& engine, base::SheetId sheet, std::span<const Touched> touched) {
  if (touched.empty()) return;
  scheduler::RecalcResult changes;
  const std::string sheet_hex = base::id_hex(sheet);
  for (const Touched& t : touched) {
    auto id = base::parse_id_hex(t.cell_hex);
    if (!id) continue;
    const base::CellId cell{*id};
    if (t.unplace) {
      if (base::GridIndex* grid = engine.grid(sheet)) grid->unbind_cell_id(cell);
      engine.mirror->remove_cell(cell);
    }
    scheduler::ChangedCell c;
    c.cell_id = t.cell_hex;
    c.sheet_id = sheet_hex;
    c.row = t.row;
    c.col = t.col;
    if (const values::CellValue* v = engine.mirror->value_in_sheet(sheet, cell)) c.value = *v;
    changes.changed_cells.push_back(std::move(c));
  }
  set_pending_recalc(engine, changes);
}

}  // namespace

bool other_records_under(const StorageEngine& engine, base::SheetId sheet, const std::string& cell_hex) {
  if (auto props = document::get_sheet_format_map(engine.storage.sheets, sheet, key::kProperties))
    if (props->contains(cell_hex)) return true;
  for (const std::string& ref : comment_cell_refs(engine.storage, sheet))
    if (ref == cell_hex) return true;
  return false;
}

std::optional<std::string> cell_id_text_at(const crdt::MapRef& sheets, std::string_view sheet_hex, std::uint32_t row,
                                           std::uint32_t col) {
  auto sheet_map = document::get_sheet_map(sheets, sheet_hex);
  if (!sheet_map) return std::nullopt;
  auto grid = document::get_sheet_cell_grid(*sheet_map);
  auto rows = document::get_row_order_array(*sheet_map);
  auto cols = document::get_col_order_array(*sheet_map);
  if (!grid || !rows || !cols) return std::nullopt;
  auto row_id = order_text(*rows, row);
  auto col_id = order_text(*cols, col);
  if (!row_id || !col_id) return std::nullopt;
  return document::grid_cell_id_text(*grid, *row_id, *col_id);
}

std::expected<MutationResult, ComputeError> set_cell_hyperlink(StorageEngine& engine, base::SheetId sheet,
                                                               std::uint32_t row, std::uint32_t col,
                                                               std::string_view target) {
  if (auto ok = check_edit(engine, sheet, row, col); !ok) return std::unexpected(ok.error());
  const std::string sheet_hex = base::id_hex(sheet);
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, sheet_hex);
  if (!sheet_map) return std::unexpected(ComputeError::sheet_not_found(sheet_hex));
  std::optional<base::CellId> fresh;
  std::string cell_hex;
  {
    auto txn = user_transaction(engine);
    if (!grow_sheet_to(engine, *txn, sheet, row, col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    auto cells = crdt::as_map(sheet_map->get(key::kCells));
    if (!cells) cells = sheet_map->set_map(*txn, key::kCells);
    if (auto found = cell_id_text_at(engine.storage.sheets, sheet_hex, row, col)) {
      cell_hex = std::move(*found);
      if (auto entry = crdt::as_map(cells->get(cell_hex))) {
        entry->set(*txn, key::kHyperlink, crdt::Any(std::string(target)));
      } else {
        // A placed identity without an entry (an empty formatted cell).
        crdt::PrelimMap made;
        made.entries.emplace_back(std::string(key::kValue), crdt::Any(crdt::Null{}));
        made.entries.emplace_back(std::string(key::kHyperlink), crdt::Any(std::string(target)));
        cells->set(*txn, cell_hex, std::move(made));
      }
    } else {
      auto id = engine.id_allocator->allocate();
      if (!id) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      fresh = base::CellId{*id};
      cell_hex = base::id_hex(*fresh);
      crdt::PrelimMap made;
      made.entries.emplace_back(std::string(key::kValue), crdt::Any(crdt::Null{}));
      made.entries.emplace_back(std::string(key::kHyperlink), crdt::Any(std::string(target)));
      cells->set(*txn, cell_hex, std::move(made));
      document::record_grid_cell(*txn, engine.storage.sheets, sheet, row, col, *fresh);
    }
  }
  if (fresh) {
    if (base::GridIndex* grid = engine.grid(sheet)) grid->bind_cell_id(*fresh, row, col);
    engine.mirror->write_cell(sheet, *fresh, row, col, values::CellValue{}, nullptr);
  }
  const std::array<Touched, 1> touched{Touched{cell_hex, row, col, false}};
  settle(engine, sheet, touched);
  return MutationResult{};
}

std::expected<MutationResult, ComputeError> remove_cell_hyperlink(StorageEngine& engine, base::SheetId sheet,
                                                                  std::uint32_t row, std::uint32_t col) {
  if (auto ok = check_edit(engine, sheet, row, col); !ok) return std::unexpected(ok.error());
  return clear_cell_hyperlinks_in_range(engine, sheet, row, col, row, col);
}

std::expected<MutationResult, ComputeError> clear_cell_hyperlinks_in_range(StorageEngine& engine, base::SheetId sheet,
                                                                           std::uint32_t start_row,
                                                                           std::uint32_t start_col,
                                                                           std::uint32_t end_row,
                                                                           std::uint32_t end_col) {
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  if (end_row < start_row || end_col < start_col) return MutationResult{};
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  auto cells = sheet_map ? crdt::as_map(sheet_map->get(key::kCells)) : std::nullopt;
  if (!cells) return MutationResult{};
  // Only the cells of the rectangle are visited, never every position.
  struct Placed {
    std::string hex;
    std::uint32_t row, col;
  };
  std::vector<Placed> linked;
  const CellRect rect{start_row, start_col, end_row, end_col};
  for (const auto& [pos, cell] : cells_in_rect(engine, sheet, rect)) {
    std::string hex = base::id_hex(cell);
    auto entry = crdt::as_map(cells->get(hex));
    if (entry && entry->contains(key::kHyperlink)) linked.push_back({std::move(hex), pos.row, pos.col});
  }
  if (linked.empty()) return MutationResult{};
  std::vector<Touched> touched;
  {
    auto txn = user_transaction(engine);
    for (const Placed& p : linked)
      if (auto t = strip_hyperlink(engine, *txn, sheet, *sheet_map, *cells, p.hex, p.row, p.col))
        touched.push_back(std::move(*t));
  }
  settle(engine, sheet, touched);
  return MutationResult{};
}

}  // namespace storage
