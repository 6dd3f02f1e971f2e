// The mirror built from a snapshot: whole sheets filled in bulk, with the
// cell index reserved up front and filled beside the column vectors.
#include <tbb/parallel_invoke.h>

#include <fmt/format.h>

#include <algorithm>

#include "base/col_letters.h"
#include "mirror/cell_mirror.h"
#include "mirror/sheet_names.h"

namespace mirror {

namespace {

using values::ComputeError;

// One corner of an arrayRef: "$"-prefixed letters then a 1-based row, both
// inside the grid.
std::optional<GridPos> read_corner(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == '$') ++i;
  std::uint64_t col = 0;
  const std::size_t letters = i;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    if (!upper && !lower) break;
    col = col * 26 + static_cast<std::uint64_t>((upper ? c : c - 'a' + 'A') - 64);
    if (col > base::kMaxCols) return std::nullopt;
  }
  if (i == letters) return std::nullopt;
  std::string digits;
  for (; i < t.size(); ++i)
    if (t[i] != '$') digits.push_back(t[i]);
  std::string_view d = digits;
  if (!d.empty() && d.front() == '+') d.remove_prefix(1);
  if (d.empty()) return std::nullopt;
  std::uint64_t row = 0;
  for (char c : d) {
    if (c < '0' || c > '9') return std::nullopt;
    row = row * 10 + static_cast<std::uint64_t>(c - '0');
    if (row > base::kMaxRows) return std::nullopt;
  }
  if (row == 0) return std::nullopt;
  return GridPos{static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(col - 1)};
}

struct SpillRequest {
  CellId cell;
  std::uint32_t first_row, first_col, last_row, last_col;
};

// The rectangle of "B2:D5"; corners put in order. None unless exactly two parts read.
std::optional<SpillRequest> read_array_ref(CellId cell, std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  auto a = read_corner(text.substr(0, colon));
  auto b = read_corner(text.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  return SpillRequest{cell, std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
                      std::max(a->col, b->col)};
}

bool is_empty_cell(const model::CellData& c) {
  return !c.formula && !c.identity_formula && c.value.is_null();
}

// Big sheets fill their maps on the pool; small ones are not worth the hand-off.
constexpr std::size_t kParallelCells = 20'000;

}  // namespace

std::expected<void, ComputeError> CellMirror::load_sheet(model::SheetSnapshot snap) {
  auto sid = snap.id.get();
  if (!sid) return std::unexpected(ComputeError::uuid_parse(std::move(sid.error())));
  const SheetId sheet_id(*sid);
  const std::size_t n = snap.cells.size();
  // Ids first: a bad one leaves the mirror as it was.
  std::vector<CellId> ids(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto id = snap.cells[i].cell_id.get();
    if (!id) return std::unexpected(ComputeError::uuid_parse(std::move(id.error())));
    ids[i] = CellId(*id);
  }
  // Callers check snapshots first; a position off the grid would still size
  // vectors past any sheet, so it is refused here too.
  for (const model::CellData& c : snap.cells)
    if (c.row >= base::kMaxRows || c.col >= base::kMaxCols)
      return std::unexpected(ComputeError::invalid_input(
          fmt::format("cell at row {}, column {} lies outside the grid", c.row, c.col)));

  auto sm = std::make_unique<SheetMirror>();
  sm->id = sheet_id;
  sm->name = snap.name;
  std::uint32_t all_rows = 0, all_cols = 0, value_rows = 0, value_cols = 0;
  std::vector<SpillRequest> spills;
  // Decided before the parallel fill, which moves formulas out of the cells.
  std::vector<SlotKind> kind(n);
  for (std::size_t i = 0; i < n; ++i) {
    const model::CellData& c = snap.cells[i];
    all_rows = std::max(all_rows, c.row + 1);
    all_cols = std::max(all_cols, c.col + 1);
    const bool empty = is_empty_cell(c);
    kind[i] = empty                                                              ? SlotKind::Free
              : c.identity_formula || c.formula || c.value.is_array() ? SlotKind::Record
                                                                              : SlotKind::Plain;
    if (empty) continue;
    value_rows = std::max(value_rows, c.row + 1);
    value_cols = std::max(value_cols, c.col + 1);
    if (c.array_ref)
      if (auto s = read_array_ref(ids[i], c.array_ref->view())) spills.push_back(*s);
  }
  sm->value_rows = value_rows;
  sm->value_cols = value_cols;
  sm->cell_rows = n ? all_rows : snap.rows;
  sm->cell_cols = n ? all_cols : snap.cols;

  auto& cells = snap.cells;
  auto fill_positions = [&] {
    for (std::size_t i = 0; i < n; ++i) sm->positions.assign(GridPos{cells[i].row, cells[i].col}, ids[i]);
  };
  auto fill_columns = [&] {
    if (value_rows == 0) {
      sm->unslotted_cells = n != 0;
      return;
    }
    sm->columns.resize(value_cols);
    for (std::size_t i = 0; i < n; ++i) {
      model::CellData& c = cells[i];
      if (kind[i] == SlotKind::Free) continue;
      ColumnVec& cv = sm->columns[c.col];
      if (!cv.present) {
        cv.present = true;
        cv.values.resize(value_rows);
        cv.kinds.resize(value_rows, SlotKind::Free);
        ++sm->present_columns;
      }
      cv.values[c.row] = std::move(c.value);
      cv.kinds[c.row] = kind[i];
      if (c.identity_formula) {
        if (cv.formulas.size() <= c.row) cv.formulas.resize(std::size_t{c.row} + 1);
        cv.formulas[c.row] = FormulaPtr(c.identity_formula.release());
      }
    }
    // Empty cells read as present Nulls: inside a vector through a Plain slot,
    // elsewhere through their (empty) records.
    for (std::size_t i = 0; i < n; ++i) {
      if (kind[i] != SlotKind::Free || sm->positions.find(GridPos{cells[i].row, cells[i].col}) != ids[i]) continue;
      const model::CellData& c = cells[i];
      if (c.col < sm->columns.size() && sm->columns[c.col].present && c.row < value_rows)
        sm->columns[c.col].kinds[c.row] = SlotKind::Plain;
      else
        sm->unslotted_cells = true;
    }
  };
  // Cells leaving another live sheet for this one leave it entirely.
  if (!places_.empty())
    for (std::size_t i = 0; i < n; ++i)
      if (auto p = places_.find(ids[i]); p != places_.end())
        if (SheetMirror* was = live_sheet(p->second); was && was->id != sheet_id)
          remove_from_sheet(*was, ids[i], p->second);
  enroll(*sm);
  fill_positions();
  // Two cells given one place: the later takes it, the earlier keeps its
  // record without a position.
  std::vector<std::size_t> unplaced;
  if (sm->positions.size() != n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (sm->positions.find(GridPos{cells[i].row, cells[i].col}) == ids[i]) continue;
      unplaced.push_back(i);
      FormulaPtr f;
      if (cells[i].identity_formula) f = FormulaPtr(cells[i].identity_formula.release());
      sm->loose.insert_or_assign(ids[i], CellRecord{std::move(f), std::move(cells[i].value)});
      kind[i] = SlotKind::Free;
    }
  }
  auto fill_index = [&] {
    places_.reserve(places_.size() + n);
    for (std::size_t i = 0; i < n; ++i)
      places_.insert_or_assign(ids[i], CellPlace{sm->ordinal, cells[i].row, cells[i].col, CellPlace::kPlaced});
  };
  if (n >= kParallelCells) {
    tbb::parallel_invoke(fill_index, fill_columns);
  } else {
    fill_columns();
    fill_index();
  }
  for (std::size_t i : unplaced) places_[ids[i]].flags = CellPlace::kLoose;
  for (const SpillRequest& s : spills) {
    const std::uint32_t rows = s.last_row - s.first_row + 1, cols = s.last_col - s.first_col + 1;
    if (rows <= 1 && cols <= 1) single_cell_arrays_.insert(s.cell);
    else projections_.insert_projection(s.cell, sheet_id, s.first_row, s.first_col, rows, cols);
  }
  // The replaced mirror's cells stay in the cell index until a rebuild; its
  // columns' derived caches must not outlive its values.
  if (auto old = sheets_.find(sheet_id); old != sheets_.end()) {
    const std::string old_key = sheet_name_key(old->second->name);
    if (auto k = sheet_names_.find(old_key); k != sheet_names_.end() && k->second == sheet_id) sheet_names_.erase(k);
    std::vector<std::uint32_t> touched;
    for (const SheetMirror* m : {old->second.get(), sm.get()})
      for (std::uint32_t c = 0; c < m->columns.size(); ++c)
        if (m->columns[c].present) touched.push_back(c);
    invalidate_sheet_columns(sheet_id, std::move(touched));
    retire(*old->second);
  }
  sheet_names_insert(sheet_name_key(sm->name), sheet_id);
  sheets_.insert_or_assign(sheet_id, std::move(sm));
  return {};
}

std::expected<std::unique_ptr<CellMirror>, ComputeError> build_cell_mirror(model::WorkbookSnapshot snapshot) {
  auto m = std::make_unique<CellMirror>();
  std::size_t cells = 0;
  for (const auto& s : snapshot.sheets) cells += s.cells.size();
  if (cells) m->places_.reserve(cells);
  m->sheets_.reserve(snapshot.sheets.size());
  m->sheet_names_.reserve(snapshot.sheets.size());
  for (model::NamedRangeDef& def : snapshot.named_ranges) {
    const std::string name = def.name;
    m->names_.register_name(name_scope_of(def.scope), name, std::move(def));
  }
  m->table_defs_ = std::move(snapshot.tables);
  m->table_records_.reserve(m->table_defs_.size());
  for (const TableDef& t : m->table_defs_) m->table_records_.push_back(table_record_from_def(t));
  m->pivot_registrations_ = std::move(snapshot.pivot_tables);
  m->data_table_regions_ = std::move(snapshot.data_table_regions);
  for (model::SheetSnapshot& s : snapshot.sheets)
    if (auto r = m->load_sheet(std::move(s)); !r) return std::unexpected(std::move(r.error()));
  return m;
}

}  // namespace mirror
