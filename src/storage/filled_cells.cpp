#include "storage/filled_cells.h"

#include <algorithm>

#include "crdt/doc.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/sheet_meta.h"

namespace storage {

std::optional<FilledCells> FilledCells::read(const StorageEngine& engine, base::SheetId sheet) {
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  if (!sm) return std::nullopt;
  auto cell_grid = document::get_sheet_cell_grid(*sm);
  auto cells = crdt::as_map(sm->get(document::key::kCells));
  if (!cell_grid || !cells) return std::nullopt;
  FilledCells out;
  const base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return out;
  for (const std::string& k : cell_grid->keys()) {
    auto halves = document::split_grid_key(k);
    if (!halves) continue;
    auto row_id = base::parse_id_hex(halves->first);
    auto col_id = base::parse_id_hex(halves->second);
    // Only keys in the index's own id texts name a position.
    if (!row_id || !col_id || halves->first != base::id_hex(*row_id) || halves->second != base::id_hex(*col_id)) continue;
    auto r = grid->row_of(base::RowId(*row_id));
    auto c = grid->col_of(base::ColId(*col_id));
    auto id_text = string_at(*cell_grid, k);
    if (!r || !c || !id_text) continue;
    auto entry = crdt::as_map(cells->get(*id_text));
    if (!entry) continue;
    if (document::read_cell_value(*entry).is_null() && !string_at(*entry, document::key::kFormula)) continue;
    out.by_row_[*r].push_back(*c);
    out.by_col_[*c].push_back(*r);
  }
  for (auto* m : {&out.by_row_, &out.by_col_})
    for (auto& [i, list] : *m) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  return out;
}

bool FilledCells::any(const Lines& lines, std::uint32_t line, std::uint32_t lo, std::uint32_t hi) {
  auto it = lines.find(line);
  if (it == lines.end()) return false;
  auto at = std::lower_bound(it->second.begin(), it->second.end(), lo);
  return at != it->second.end() && *at <= hi;
}

const std::vector<std::uint32_t>& FilledCells::line(const Lines& lines, std::uint32_t i) {
  static const std::vector<std::uint32_t> none;
  auto it = lines.find(i);
  return it == lines.end() ? none : it->second;
}

}  // namespace storage
