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
#include "storage/sheet_copy.h"
#include "storage/sheet_growth.h"

namespace storage {
namespace {

namespace key = document::key;
using CellSet = boost::unordered_flat_set<base::CellId, base::IdHash>;

struct NewText {
  base::SheetId sheet;
  base::CellId cell;
  std::string text;  // without "="
};

// Stored texts of formulas (anywhere) that name a cell of `named`, or are
// one, shown where their cells stand now; only those that read differently.
std::vector<NewText> texts_naming(const StorageEngine& engine, const CellSet& named) {
  std::vector<NewText> out;
  if (named.empty()) return out;
  for (const auto& [cell, text] : engine.scheduler->formula_texts) {
    const formula::IdentityFormula* f = engine.mirror->formula_of(cell);
    if (!f || (!named.contains(cell) && !names_cell_where(*f, [&](base::CellId id) { return named.contains(id); })))
      continue;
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

// A sheet's document maps and orders, as one move reads them.
struct SheetMaps {
  crdt::MapRef map;
  std::vector<std::string> rows;
  std::vector<std::string> cols;
  std::string key(std::uint32_t r, std::uint32_t c) const { return rows[r] + ":" + cols[c]; }
  bool holds(std::uint32_t r, std::uint32_t c) const { return r < rows.size() && c < cols.size(); }
  crdt::MapRef sub(crdt::Txn& txn, std::string_view name) {
    if (auto m = crdt::as_map(map.get(name))) return *m;
    return map.set_map(txn, name);
  }
};

std::optional<SheetMaps> read_sheet_maps(const StorageEngine& engine, base::SheetId sheet) {
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  if (!sm) return std::nullopt;
  auto row_order = document::get_row_order_array(*sm);
  auto col_order = document::get_col_order_array(*sm);
  if (!row_order || !col_order) return std::nullopt;
  return SheetMaps{*sm, document::read_id_order(*row_order), document::read_id_order(*col_order)};
}

using PlaceSet = boost::unordered_flat_set<CellPlace, SheetPositionHash>;


}  // namespace

scheduler::RecalcOutcome move_rows_as_cells(StorageEngine& engine, base::SheetId sheet, std::uint32_t first_col,
                                            std::uint32_t last_col, std::span<const RowMove> moves,
                                            std::span<const std::uint32_t> removed_rows) {
  base::GridIndex* grid = engine.grid(sheet);
  if (!grid || (moves.empty() && removed_rows.empty())) return scheduler::RecalcResult{};
  auto maps = read_sheet_maps(engine, sheet);
  if (!maps || maps->cols.empty()) return scheduler::RecalcResult{};
  const auto in_orders = [&](std::uint32_t r, std::uint32_t c) {
    return maps->holds(r, c) && r < grid->row_ids().size() && c < grid->col_ids().size();
  };
  const std::uint32_t col_end = std::min<std::uint32_t>(last_col, static_cast<std::uint32_t>(maps->cols.size() - 1));
  std::vector<CellMove> moved;
  std::vector<CellMove> removed;
  for (const RowMove& mv : moves)
    for (std::uint32_t c = first_col; c <= col_end; ++c)
      if (in_orders(mv.from, c) && in_orders(mv.to, c))
        if (auto cell = grid->cell_at(mv.from, c)) moved.push_back({*cell, {sheet, mv.from, c}, {sheet, mv.to, c}});
  for (std::uint32_t r : removed_rows)
    for (std::uint32_t c = first_col; c <= col_end; ++c)
      if (in_orders(r, c))
        if (auto cell = grid->cell_at(r, c)) removed.push_back({*cell, {sheet, r, c}, {sheet, r, c}});
  return move_cells(engine, moved, removed, true);
}

scheduler::RecalcOutcome move_cells(StorageEngine& engine, std::span<const CellMove> moved,
                                    std::span<const CellMove> removed, bool undoable) {
  if (moved.empty() && removed.empty()) return scheduler::RecalcResult{};
  mirror::CellMirror& m = *engine.mirror;
  {
    auto txn = undoable ? user_transaction(engine) : unrecorded_transaction(engine);

    // The target orders reach every destination before any key is formed.
    boost::unordered_flat_map<base::SheetId, base::GridPos, base::IdHash> farthest;
    for (const CellMove& mv : moved) {
      auto it = farthest.try_emplace(mv.to.sheet, base::GridPos{mv.to.row, mv.to.col}).first;
      it->second = {std::max(it->second.row, mv.to.row), std::max(it->second.col, mv.to.col)};
    }
    for (const auto& [sheet, far] : farthest)
      if (!grow_sheet_to(engine, *txn, sheet, far.row, far.col))
        return std::unexpected(values::ComputeError::invalid_input("identity space exhausted"));
    boost::unordered_flat_map<base::SheetId, SheetMaps, base::IdHash> sheets;
    for (const auto* list : {&moved, &removed})
      for (const CellMove& mv : *list)
        for (base::SheetId s : {mv.from.sheet, mv.to.sheet})
          if (!sheets.contains(s))
            if (auto maps = read_sheet_maps(engine, s)) sheets.emplace(s, std::move(*maps));
    const auto maps_of = [&](const CellPlace& p) -> SheetMaps* {
      auto it = sheets.find(p.sheet);
      return it != sheets.end() && it->second.holds(p.row, p.col) ? &it->second : nullptr;
    };

    // Grid index and mirror: every cell leaves its place before any takes a new one.
    std::vector<mirror::CellRecord> records;
    records.reserve(moved.size());
    for (const CellMove& mv : moved) {
      drop_projection(m, mv.cell);
      auto r = m.record_of(mv.cell);
      records.push_back(r ? mirror::CellRecord{r->formula, r->value} : mirror::CellRecord{});
    }
    for (const CellMove& mv : removed) {
      drop_projection(m, mv.cell);
      scheduler::unregister_formula(*engine.scheduler, m, mv.cell);
    }
    for (const auto* list : {&moved, &removed})
      for (const CellMove& mv : *list) {
        if (base::GridIndex* grid = engine.grid(mv.from.sheet)) grid->unbind_cell_id(mv.cell);
        m.remove_cell(mv.cell);
      }
    for (std::size_t i = 0; i < moved.size(); ++i) {
      const CellPlace& to = moved[i].to;
      if (base::GridIndex* grid = engine.grid(to.sheet)) grid->bind_cell_id(moved[i].cell, to.row, to.col);
      m.insert_cell_record(to.sheet, moved[i].cell, to.row, to.col, std::move(records[i]));
    }

    CellSet named;
    for (const auto* list : {&moved, &removed})
      for (const CellMove& mv : *list) named.insert(mv.cell);
    const std::vector<NewText> texts = texts_naming(engine, named);

    {
      // A place a moved cell takes is written over; only places left empty lose their key.
      PlaceSet taken;
      for (const CellMove& mv : moved) taken.insert(mv.to);
      for (const auto* list : {&moved, &removed})
        for (const CellMove& mv : *list)
          if (SheetMaps* from = maps_of(mv.from); from && !taken.contains(mv.from))
            from->sub(*txn, key::kCellGrid).remove(*txn, from->key(mv.from.row, mv.from.col));
      for (const CellMove& mv : moved) {
        SheetMaps* from = maps_of(mv.from);
        SheetMaps* to = maps_of(mv.to);
        if (!to) continue;
        const std::string hex = base::id_hex(mv.cell);
        if (from && mv.from.sheet != mv.to.sheet) {
          // Its entry and its format go to the other sheet under the same id.
          from->sub(*txn, key::kCellPos).remove(*txn, hex);
          for (std::string_view name : {key::kCells, key::kProperties}) {
            auto source = crdt::as_map(from->map.get(name));
            if (!source) continue;
            if (auto copy = plain_value_copy(source->get(hex))) to->sub(*txn, name).set(*txn, hex, std::move(*copy));
            source->remove(*txn, hex);
          }
        }
        std::string k = to->key(mv.to.row, mv.to.col);
        to->sub(*txn, key::kCellGrid).set(*txn, k, crdt::Any(hex));
        to->sub(*txn, key::kCellPos).set(*txn, hex, crdt::Any(std::move(k)));
      }
      for (const CellMove& mv : removed) {
        auto it = sheets.find(mv.from.sheet);
        if (it == sheets.end()) continue;
        const std::string hex = base::id_hex(mv.cell);
        for (std::string_view name : {key::kCellPos, key::kCells, key::kProperties})
          if (auto sub = crdt::as_map(it->second.map.get(name))) sub->remove(*txn, hex);
      }
      for (const NewText& t : texts)
        if (auto cells = document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(t.sheet)))
          if (auto entry = crdt::as_map(cells->get(base::id_hex(t.cell))))
            entry->set(*txn, key::kFormula, crdt::Any(t.text));
    }
  }

  // Formulas keep their trees (bound to identities); ranges whose corners
  // moved cover other places now, so the graph is read again from the trees.
  auto recalc = scheduler::rebuild_graph_and_recalc(*engine.scheduler, m);
  if (!recalc) return recalc;
  // Every place a cell left or took is drawn again.
  PlaceSet listed;
  for (const auto& c : recalc->changed_cells)
    if (auto id = base::parse_id_hex(c.sheet_id)) listed.insert({base::SheetId(*id), c.row, c.col});
  static const std::string kNoCell(32, '0');
  auto report = [&](const CellPlace& p) {
    if (!listed.insert(p).second) return;
    scheduler::ChangedCell out;
    auto cell = m.cell_id_at(p.sheet, p.row, p.col);
    out.cell_id = cell ? base::id_hex(*cell) : kNoCell;
    out.sheet_id = base::id_hex(p.sheet);
    out.row = p.row;
    out.col = p.col;
    if (const values::CellValue* v = m.value_at(p.sheet, p.row, p.col)) out.value = *v;
    recalc->changed_cells.push_back(std::move(out));
  };
  for (const CellMove& mv : moved) {
    report(mv.to);
    report(mv.from);
  }
  for (const CellMove& mv : removed) report(mv.from);
  return recalc;
}

}  // namespace storage
