// The mirror under row and column insertions and deletions: records stay by
// identity; positions move, deleted cells go, and the column vectors are
// rebuilt from the records.
#include <algorithm>
#include <limits>

#include "base/col_letters.h"
#include "mirror/cell_mirror.h"
#include "mirror/column_lookup.h"

namespace mirror {

namespace {

constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t add_sat(std::uint32_t a, std::uint32_t b) { return b > kU32Max - a ? kU32Max : a + b; }

// How much of [at, at + count) lies below the extent: that much it shrinks.
std::uint32_t shrink(std::uint32_t extent, std::uint32_t at, std::uint32_t count) {
  if (at >= extent) return extent;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{at} + count, extent);
  return extent - static_cast<std::uint32_t>(end - at);
}

std::uint32_t moved(std::uint32_t line, std::int64_t delta) {
  return delta >= 0 ? add_sat(line, static_cast<std::uint32_t>(delta)) : line - static_cast<std::uint32_t>(-delta);
}

void shift_set(boost::unordered_flat_set<std::uint32_t>& set, std::uint32_t at, std::uint32_t count, bool insert) {
  std::vector<std::uint32_t> moved;
  const std::uint32_t from = insert ? at : add_sat(at, count);
  for (std::uint32_t v : set)
    if (v >= from) moved.push_back(v);
  if (!insert) boost::unordered::erase_if(set, [&](std::uint32_t v) { return v >= at; });
  else
    for (std::uint32_t v : moved) set.erase(v);
  for (std::uint32_t v : moved) set.insert(insert ? add_sat(v, count) : v - count);
}

}  // namespace

void CellMirror::apply_structure_change(SheetId sheet, const model::StructureChange& change) {
  projections_.clear_projections();
  const std::vector<CellId>* deleted = nullptr;
  if (const auto* d = std::get_if<model::DeleteRows>(&change)) deleted = &d->deleted_cell_ids;
  if (const auto* d = std::get_if<model::DeleteCols>(&change)) deleted = &d->deleted_cell_ids;
  SheetMirror* sm = sheet_mut(sheet);
  if (deleted)
    for (CellId c : *deleted) {
      auto it = places_.find(c);
      if (it == places_.end()) continue;
      if (SheetMirror* owner = live_sheet(it->second); owner && owner != sm) remove_from_sheet(*owner, c, it->second);
      if (sm && live_sheet(it->second) == sm) {
        sm->loose.erase(c);
        if (it->second.placed()) sm->positions.erase(GridPos{it->second.row, it->second.col}, c);
      }
      places_.erase(it);
    }
  if (!sm) return;

  // Every record of the sheet goes to the side map while positions move;
  // the slots are rebuilt from the records at the end.
  for_each_sheet_cell(*sm, [&](CellId cell) {
    if (auto it = places_.find(cell); it != places_.end()) make_loose(*sm, cell, it->second);
  });
  auto entry = [&](CellId cell) -> CellPlace& { return places_.find(cell)->second; };
  // Entries follow the cells whose line is at least `from` after the table moved them.
  auto shift = [&](bool rows, std::uint32_t from, std::int64_t delta) {
    sm->positions.shift(rows, from, delta);
    const std::uint32_t start = delta >= 0 ? moved(from, delta) : from - static_cast<std::uint32_t>(-delta);
    sm->positions.for_each([&](GridPos pos, CellId cell) {
      if ((rows ? pos.row : pos.col) < start) return;
      CellPlace& p = entry(cell);
      p.row = pos.row;
      p.col = pos.col;
    });
  };
  std::visit(
      [&](const auto& ch) {
        using T = std::decay_t<decltype(ch)>;
        if constexpr (std::is_same_v<T, model::InsertRows> || std::is_same_v<T, model::InsertCols>) {
          constexpr bool rows = std::is_same_v<T, model::InsertRows>;
          shift(rows, ch.at, ch.count);
          shift_set(rows ? sm->hidden_rows : sm->hidden_cols, ch.at, ch.count, true);
          // Extents stay within the grid; cells pushed past its edge are the
          // storage engine's to remove.
          if (rows) {
            sm->value_rows = std::min(add_sat(sm->value_rows, ch.count), base::kMaxRows);
            sm->cell_rows = std::min(add_sat(sm->cell_rows, ch.count), base::kMaxRows);
          } else {
            sm->value_cols = std::min(add_sat(sm->value_cols, ch.count), base::kMaxCols);
            sm->cell_cols = std::min(add_sat(sm->cell_cols, ch.count), base::kMaxCols);
          }
        } else if constexpr (std::is_same_v<T, model::DeleteRows> || std::is_same_v<T, model::DeleteCols>) {
          constexpr bool rows = std::is_same_v<T, model::DeleteRows>;
          // Cells left in the band (not listed as deleted) lose their places.
          std::vector<std::pair<GridPos, CellId>> stray;
          sm->positions.for_each([&](GridPos pos, CellId cell) {
            const std::uint32_t line = rows ? pos.row : pos.col;
            if (line >= ch.at && line - ch.at < ch.count) stray.emplace_back(pos, cell);
          });
          for (const auto& [pos, c] : stray) {
            sm->positions.erase(pos);
            entry(c).flags &= ~CellPlace::kPlaced;
          }
          shift(rows, add_sat(ch.at, ch.count), -static_cast<std::int64_t>(ch.count));
          shift_set(rows ? sm->hidden_rows : sm->hidden_cols, ch.at, ch.count, false);
          if (rows) {
            sm->value_rows = shrink(sm->value_rows, ch.at, ch.count);
            sm->cell_rows = shrink(sm->cell_rows, ch.at, ch.count);
          } else {
            sm->value_cols = shrink(sm->value_cols, ch.at, ch.count);
            sm->cell_cols = shrink(sm->cell_cols, ch.at, ch.count);
          }
        } else {
          // Each listed cell takes its new place in list order; a cell it
          // displaces loses its position (its record stays), and a later
          // entry may place it again (two cells swapped).
          for (const auto& [cell, row, col] : ch.updates) {
            auto it = places_.find(cell);
            if (it == places_.end() || live_sheet(it->second) != sm || row >= base::kMaxRows || col >= base::kMaxCols)
              continue;
            CellPlace& p = it->second;
            if (p.placed()) sm->positions.erase(GridPos{p.row, p.col}, cell);
            const GridPos pos{row, col};
            if (auto other = sm->positions.find(pos); other && *other != cell) entry(*other).flags &= ~CellPlace::kPlaced;
            sm->positions.assign(pos, cell);
            p.row = row;
            p.col = col;
            p.flags |= CellPlace::kPlaced;
            sm->cell_rows = std::max(sm->cell_rows, row + 1);
            sm->cell_cols = std::max(sm->cell_cols, col + 1);
            if (auto rec = sm->loose.find(cell);
                rec != sm->loose.end() && (rec->second.has_formula() || !rec->second.value.is_null())) {
              sm->value_rows = std::max(sm->value_rows, row + 1);
              sm->value_cols = std::max(sm->value_cols, col + 1);
            }
          }
        }
      },
      static_cast<const model::StructureChange::variant&>(change));

  // Columns that held or will hold values get new versions, so every reader
  // that derived something from them sees the change.
  std::vector<std::uint32_t> touched;
  for (std::uint32_t c = 0; c < sm->columns.size(); ++c)
    if (sm->columns[c].present) touched.push_back(c);
  for (ColumnVec& cv : sm->columns) cv = ColumnVec{};
  sm->present_columns = 0;
  sm->unslotted_cells = false;
  // Each placed record takes its slot again, unless it is an empty one past
  // the value extent (read through its record) or past the grid's edge.
  std::vector<CellId> slotted;
  for (auto& [cell, r] : sm->loose) {
    CellPlace& p = entry(cell);
    if (!p.placed()) continue;
    const bool empty = r.value.is_null() && !r.has_formula();
    if ((empty && (p.row >= sm->value_rows || p.col >= sm->value_cols)) || p.row >= base::kMaxRows ||
        p.col >= base::kMaxCols) {
      sm->unslotted_cells = true;
      continue;
    }
    if (sm->columns.size() <= p.col) sm->columns.resize(std::size_t{p.col} + 1);
    ColumnVec& cv = sm->columns[p.col];
    if (!cv.present) {
      cv.present = true;
      ++sm->present_columns;
    }
    if (cv.values.size() <= p.row) {
      cv.values.resize(std::size_t{p.row} + 1);
      cv.kinds.resize(std::size_t{p.row} + 1, SlotKind::Free);
    }
    cv.kinds[p.row] = slot_kind_of(r);
    cv.values[p.row] = std::move(r.value);
    if (r.formula) {
      if (cv.formulas.size() <= p.row) cv.formulas.resize(std::size_t{p.row} + 1);
      cv.formulas[p.row] = std::move(r.formula);
    }
    p.flags &= ~CellPlace::kLoose;
    slotted.push_back(cell);
  }
  for (CellId c : slotted) sm->loose.erase(c);
  for (std::uint32_t c = 0; c < sm->columns.size(); ++c) {
    ColumnVec& cv = sm->columns[c];
    if (!cv.present) continue;
    touched.push_back(c);
    if (cv.values.size() < sm->value_rows) {
      cv.values.resize(sm->value_rows);
      cv.kinds.resize(sm->value_rows, SlotKind::Free);
    }
  }
  invalidate_sheet_columns(sheet, std::move(touched));
}

void CellMirror::invalidate_sheet_columns(SheetId sheet, std::vector<std::uint32_t> touched) {
  column_cache_a_.erase_sheet(sheet);
  column_cache_b_.erase_sheet(sheet);
  lookup_store_->drop_sheet(sheet);
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  boost::unordered_flat_set<std::uint32_t> bumped;
  for (auto& [key, version] : column_versions_) {
    if (key.sheet != sheet) continue;
    ++version;
    bumped.insert(key.col);
  }
  for (std::uint32_t c : touched)
    if (!bumped.contains(c)) column_versions_[SheetCol{sheet, c}] = 1;
}

}  // namespace mirror
