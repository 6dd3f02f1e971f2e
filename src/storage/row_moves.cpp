#include "storage/row_moves.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "document/keys.h"
#include "document/reads.h"
#include "scheduler/registration.h"
#include "storage/displaced_cells.h"
#include "storage/formula_conversion.h"

namespace storage {
namespace {

namespace key = document::key;
using CellSet = boost::unordered_flat_set<base::CellId, base::IdHash>;

struct Placed {
  base::CellId cell;
  std::uint32_t row = 0;  // before the move
  std::uint32_t col = 0;
  std::uint32_t to = 0;  // the row after it
};

struct NewText {
  base::SheetId sheet;
  base::CellId cell;
  std::string text;  // without "="
};

// Stored texts of formulas (anywhere) that name a cell of `named`, shown
// where their cells stand now; only those that read differently.
std::vector<NewText> texts_naming(const StorageEngine& engine, const CellSet& named) {
  std::vector<NewText> out;
  if (named.empty()) return out;
  for (const auto& [cell, text] : engine.scheduler->formula_texts) {
    const formula::IdentityFormula* f = engine.mirror->formula_of(cell);
    if (!f || !names_cell_where(*f, [&](base::CellId id) { return named.contains(id); })) continue;
    auto sheet = engine.mirror->sheet_of(cell);
    if (!sheet) continue;
    std::string shown = to_a1_display(engine, *sheet, *f);
    if (shown == text) continue;
    out.push_back({*sheet, cell, shown.substr(shown.empty() || shown.front() != '=' ? 0 : 1)});
  }
  return out;
}

// A spilled result is drawn again from its new place by the recalculation.
void drop_projection(mirror::CellMirror& m, base::CellId cell) {
  if (auto p = m.projections().remove_projection(cell)) m.clear_rect(p->sheet, p->start_row, p->start_col, p->rows, p->cols);
}

}  // namespace

scheduler::RecalcOutcome move_rows_as_cells(StorageEngine& engine, base::SheetId sheet, std::uint32_t first_col,
                                            std::uint32_t last_col, std::span<const RowMove> moves,
                                            std::span<const std::uint32_t> removed_rows) {
  base::GridIndex* grid = engine.grid(sheet);
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  if (!grid || !sm || (moves.empty() && removed_rows.empty())) return scheduler::RecalcResult{};
  auto row_order = document::get_row_order_array(*sm);
  auto col_order = document::get_col_order_array(*sm);
  if (!row_order || !col_order) return scheduler::RecalcResult{};
  const std::vector<std::string> rows = document::read_id_order(*row_order);
  const std::vector<std::string> cols = document::read_id_order(*col_order);
  const auto in_orders = [&](std::uint32_t r, std::uint32_t c) {
    return r < rows.size() && c < cols.size() && r < grid->row_ids().size() && c < grid->col_ids().size();
  };
  const std::uint32_t col_end = std::min<std::uint32_t>(last_col, static_cast<std::uint32_t>(cols.size() - (cols.empty() ? 0 : 1)));

  std::vector<Placed> moved;
  std::vector<Placed> removed;
  for (const RowMove& mv : moves)
    for (std::uint32_t c = first_col; !cols.empty() && c <= col_end; ++c)
      if (in_orders(mv.from, c) && in_orders(mv.to, c))
        if (auto cell = grid->cell_at(mv.from, c)) moved.push_back({*cell, mv.from, c, mv.to});
  for (std::uint32_t r : removed_rows)
    for (std::uint32_t c = first_col; !cols.empty() && c <= col_end; ++c)
      if (in_orders(r, c))
        if (auto cell = grid->cell_at(r, c)) removed.push_back({*cell, r, c, r});
  if (moved.empty() && removed.empty()) return scheduler::RecalcResult{};

  // Grid index and mirror: every cell leaves its place before any takes a new one.
  mirror::CellMirror& m = *engine.mirror;
  std::vector<mirror::CellRecord> records;
  records.reserve(moved.size());
  for (const Placed& p : moved) {
    drop_projection(m, p.cell);
    auto r = m.record_of(p.cell);
    records.push_back(r ? mirror::CellRecord{r->formula, r->value} : mirror::CellRecord{});
  }
  for (const Placed& p : removed) {
    drop_projection(m, p.cell);
    scheduler::unregister_formula(*engine.scheduler, m, p.cell);
  }
  for (const auto* list : {&moved, &removed})
    for (const Placed& p : *list) {
      grid->unbind_cell_id(p.cell);
      m.remove_cell(p.cell);
    }
  for (std::size_t i = 0; i < moved.size(); ++i) {
    grid->bind_cell_id(moved[i].cell, moved[i].to, moved[i].col);
    m.insert_cell_record(sheet, moved[i].cell, moved[i].to, moved[i].col, std::move(records[i]));
  }

  CellSet named;
  for (const auto* list : {&moved, &removed})
    for (const Placed& p : *list) named.insert(p.cell);
  const std::vector<NewText> texts = texts_naming(engine, named);

  {
    auto txn = user_transaction(engine);
    auto cell_grid = crdt::as_map(sm->get(key::kCellGrid));
    if (!cell_grid) cell_grid = sm->set_map(*txn, key::kCellGrid);
    auto cell_pos = crdt::as_map(sm->get(key::kCellPos));
    if (!cell_pos) cell_pos = sm->set_map(*txn, key::kCellPos);
    auto grid_key = [&](std::uint32_t r, std::uint32_t c) { return rows[r] + ":" + cols[c]; };
    // A place a moved cell takes is written over; only places left empty lose their key.
    boost::unordered_flat_set<base::GridPos, base::PositionHash> taken;
    for (const Placed& p : moved) taken.insert({p.to, p.col});
    for (const auto* list : {&moved, &removed})
      for (const Placed& p : *list)
        if (!taken.contains({p.row, p.col})) cell_grid->remove(*txn, grid_key(p.row, p.col));
    for (const Placed& p : moved) {
      std::string k = grid_key(p.to, p.col);
      const std::string hex = base::id_hex(p.cell);
      cell_grid->set(*txn, k, crdt::Any(hex));
      cell_pos->set(*txn, hex, crdt::Any(std::move(k)));
    }
    if (!removed.empty()) {
      auto cells = crdt::as_map(sm->get(key::kCells));
      auto props = crdt::as_map(sm->get(key::kProperties));
      for (const Placed& p : removed) {
        const std::string hex = base::id_hex(p.cell);
        cell_pos->remove(*txn, hex);
        if (cells) cells->remove(*txn, hex);
        if (props) props->remove(*txn, hex);
      }
    }
    for (const NewText& t : texts)
      if (auto cells = document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(t.sheet)))
        if (auto entry = crdt::as_map(cells->get(base::id_hex(t.cell))))
          entry->set(*txn, key::kFormula, crdt::Any(t.text));
  }

  // Formulas keep their trees (bound to identities); ranges whose corners
  // moved cover other rows now, so the graph is read again from the trees.
  auto recalc = scheduler::rebuild_graph_and_recalc(*engine.scheduler, m);
  if (!recalc) return recalc;
  // Every place a cell left or took is drawn again.
  boost::unordered_flat_set<base::GridPos, base::PositionHash> listed;
  for (const auto& c : recalc->changed_cells)
    if (c.sheet_id == base::id_hex(sheet)) listed.insert({c.row, c.col});
  const std::string sheet_hex = base::id_hex(sheet);
  static const std::string kNoCell(32, '0');
  auto report = [&](std::uint32_t r, std::uint32_t c) {
    if (!listed.insert({r, c}).second) return;
    scheduler::ChangedCell out;
    auto cell = m.cell_id_at(sheet, r, c);
    out.cell_id = cell ? base::id_hex(*cell) : kNoCell;
    out.sheet_id = sheet_hex;
    out.row = r;
    out.col = c;
    if (const values::CellValue* v = m.value_at(sheet, r, c)) out.value = *v;
    recalc->changed_cells.push_back(std::move(out));
  };
  for (const Placed& p : moved) {
    report(p.to, p.col);
    report(p.row, p.col);
  }
  for (const Placed& p : removed) report(p.row, p.col);
  return recalc;
}

}  // namespace storage
