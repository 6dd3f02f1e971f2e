// Reads, writes and sheet bookkeeping of the cell mirror.
#include "mirror/cell_mirror.h"

#include <algorithm>

#include "base/col_letters.h"
#include "base/fault.h"
#include "formula/lexer.h"
#include "mirror/dense_column.h"
#include "mirror/sheet_names.h"

namespace mirror {

namespace {
const CellValue kNull;

void check_in_grid(std::uint32_t row, std::uint32_t col) {
  ZUV_ASSERT(row < base::kMaxRows && col < base::kMaxCols, "CellMirror: position outside the grid");
}

// The column vector of `col`, created if needed and grown to `rows` slots.
ColumnVec& column_at_least(SheetMirror& sm, std::uint32_t col, std::size_t rows) {
  if (sm.columns.size() <= col) sm.columns.resize(static_cast<std::size_t>(col) + 1);
  ColumnVec& cv = sm.columns[col];
  if (!cv.present) {
    cv.present = true;
    ++sm.present_columns;
  }
  if (cv.values.size() < rows) {
    cv.values.resize(rows);
    cv.kinds.resize(rows, SlotKind::Free);
  }
  return cv;
}

// A slot changed under a placed constant: its record may now differ.
void demote(ColumnVec& cv, std::size_t row) {
  if (cv.kinds[row] == SlotKind::Plain) cv.kinds[row] = SlotKind::Record;
}

void raise(std::uint32_t& extent, std::uint32_t at_least) { extent = std::max(extent, at_least); }
}  // namespace

const CellValue& null_value() noexcept { return kNull; }

SlotKind slot_kind_of(const CellRecord& record) noexcept {
  return record.has_formula() || record.value.is_array() ? SlotKind::Record : SlotKind::Plain;
}

const CellValue* top_left_or_self(const CellValue& v) noexcept {
  if (!v.is_array()) return &v;
  const values::CellArray& a = v.as_array();
  if (a.cols() == 0 || a.size() < a.cols()) return nullptr;
  return &a.data()[0];
}

// ---- column cache ----

std::shared_ptr<const void> ColumnCache::find(const SheetCol& key) const {
  std::shared_lock lock(mutex_);
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.value;
}

void ColumnCache::insert(const SheetCol& key, std::shared_ptr<const void> value, const void* kind) const {
  std::unique_lock lock(mutex_);
  entries_.insert_or_assign(key, Entry{std::move(value), kind});
  count_.store(entries_.size(), std::memory_order_relaxed);
}

void ColumnCache::erase(const SheetCol& key) {
  if (count_.load(std::memory_order_relaxed) == 0) return;
  std::unique_lock lock(mutex_);
  entries_.erase(key);
  count_.store(entries_.size(), std::memory_order_relaxed);
}

void ColumnCache::erase_sheet(SheetId sheet) {
  if (count_.load(std::memory_order_relaxed) == 0) return;
  std::unique_lock lock(mutex_);
  boost::unordered_flat_map<SheetCol, Entry, SheetColHash> kept;
  for (auto& [k, v] : entries_)
    if (k.sheet != sheet) kept.emplace(k, std::move(v));
  entries_.swap(kept);
  count_.store(entries_.size(), std::memory_order_relaxed);
}

void* ColumnCache::sole_entry(const SheetCol& key, const void* kind) {
  if (count_.load(std::memory_order_relaxed) == 0) return nullptr;
  std::unique_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.kind != kind || it->second.value.use_count() != 1) return nullptr;
  return const_cast<void*>(it->second.value.get());
}

std::size_t ColumnCache::size() const {
  std::shared_lock lock(mutex_);
  return entries_.size();
}

// ---- sheets ----

SheetMirror* CellMirror::sheet_mut(SheetId sheet) noexcept {
  auto it = sheets_.find(sheet);
  return it == sheets_.end() ? nullptr : it->second.get();
}

const SheetMirror* CellMirror::sheet(SheetId sheet) const noexcept {
  auto it = sheets_.find(sheet);
  return it == sheets_.end() ? nullptr : it->second.get();
}

bool CellMirror::row_hidden(SheetId sheet, std::uint32_t row) const {
  const SheetMirror* sm = this->sheet(sheet);
  return sm && sm->hidden_rows.contains(row);
}

void CellMirror::set_row_hidden(SheetId sheet, std::uint32_t row, bool hidden) {
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm) return;
  if (hidden)
    sm->hidden_rows.insert(row);
  else
    sm->hidden_rows.erase(row);
}

void CellMirror::insert_sheet(SheetId sheet, std::string name, std::uint32_t rows, std::uint32_t cols) {
  remove_sheet(sheet);
  auto sm = std::make_unique<SheetMirror>();
  sm->id = sheet;
  sm->name = std::move(name);
  sm->value_rows = rows;
  sm->value_cols = cols;
  std::string key = sheet_name_key(sm->name);
  sheets_.insert_or_assign(sheet, std::move(sm));
  sheet_names_insert(std::move(key), sheet);
}

void CellMirror::reserve_cells(SheetId sheet, std::size_t cells) {
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm) return;
  sm->records.reserve(sm->records.size() + cells);
  sm->ids.reserve(sm->ids.size() + cells);
  cell_index_.reserve(cell_index_.size() + cells);
}

void CellMirror::remove_sheet(SheetId sheet) {
  auto it = sheets_.find(sheet);
  if (it == sheets_.end()) return;
  std::unique_ptr<SheetMirror> sm = std::move(it->second);
  sheets_.erase(it);
  sheet_names_remove(sheet_name_key(sm->name));
  // A sheet put back under the same identity must not find what readers
  // derived from this one's columns.
  for (std::size_t c = 0; c < sm->columns.size(); ++c) touch(sheet, static_cast<std::uint32_t>(c));
  for (const auto& [cell, record] : sm->records) {
    // A cell written to another sheet since then belongs there.
    if (auto ci = cell_index_.find(cell); ci != cell_index_.end() && ci->second == sheet) cell_index_.erase(ci);
  }
}

void CellMirror::rename_sheet(SheetId sheet, std::string_view new_name) {
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm) return;
  sheet_names_remove(sheet_name_key(sm->name));
  sm->name = std::string(new_name);
  sheet_names_insert(sheet_name_key(sm->name), sheet);
}

std::optional<SheetId> CellMirror::sheet_names_insert(std::string key, SheetId sheet) {
  auto [it, inserted] = sheet_names_.try_emplace(std::move(key), sheet);
  if (inserted) return std::nullopt;
  SheetId old = it->second;
  it->second = sheet;
  return old;
}

std::optional<SheetId> CellMirror::sheet_names_remove(std::string_view key) {
  auto it = sheet_names_.find(key);
  if (it == sheet_names_.end()) return std::nullopt;
  SheetId old = it->second;
  sheet_names_.erase(it);
  return old;
}

// ---- reads ----

const CellValue* CellMirror::value_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return nullptr;
  const ColumnVec* cv = sm->column(col);
  if (!cv || row >= cv->values.size()) return sm->unslotted_cells ? value_by_record(*sm, row, col) : nullptr;
  const CellValue& v = cv->values[row];
  switch (cv->kinds[row]) {
    case SlotKind::Free:
      return v.is_null() ? nullptr : &v;
    case SlotKind::Plain:
      return v.is_null() ? &kNull : &v;
    case SlotKind::Record:
      break;
  }
  return value_by_record(*sm, row, col);
}

const CellValue* CellMirror::value_at_general(SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  const SheetMirror* sm = this->sheet(sheet);
  return sm ? value_by_record(*sm, row, col) : nullptr;
}

const CellValue* CellMirror::value_by_record(const SheetMirror& s, std::uint32_t row, std::uint32_t col) {
  const SheetMirror* sm = &s;
  const CellRecord* rec = nullptr;
  if (auto p = sm->positions.find(GridPos{row, col})) {
    if (auto r = sm->records.find(*p); r != sm->records.end()) {
      rec = &r->second;
      if (!rec->value.is_null() || rec->has_formula()) return top_left_or_self(rec->value);
    }
  }
  if (const ColumnVec* cv = sm->column(col); cv && row < cv->values.size() && !cv->values[row].is_null())
    return &cv->values[row];
  return rec ? &rec->value : nullptr;
}

std::optional<CellId> CellMirror::cell_id_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return std::nullopt;
  return sm->positions.find(GridPos{row, col});
}

std::optional<SheetId> CellMirror::sheet_of(CellId cell) const {
  auto it = cell_index_.find(cell);
  if (it == cell_index_.end()) return std::nullopt;
  return it->second;
}

std::optional<GridPos> CellMirror::position_in_sheet(SheetId sheet, CellId cell) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return std::nullopt;
  auto it = sm->ids.find(cell);
  if (it == sm->ids.end()) return std::nullopt;
  return it->second;
}

std::optional<GridPos> CellMirror::position_of(CellId cell) const {
  auto s = sheet_of(cell);
  if (!s) return std::nullopt;
  return position_in_sheet(*s, cell);
}

std::optional<CellMirror::Location> CellMirror::locate(CellId cell) const {
  auto s = sheet_of(cell);
  if (!s) return std::nullopt;
  auto pos = position_in_sheet(*s, cell);
  if (!pos) return std::nullopt;
  return Location{*s, pos->row, pos->col};
}

std::optional<CellMirror::Location> CellMirror::locate_in_context(CellId cell, SheetId fallback) const {
  SheetId s = sheet_of(cell).value_or(fallback);
  auto pos = position_in_sheet(s, cell);
  if (!pos) return std::nullopt;
  return Location{s, pos->row, pos->col};
}

const CellRecord* CellMirror::record_of(CellId cell) const {
  auto s = sheet_of(cell);
  if (!s) return nullptr;
  const SheetMirror* sm = sheet(*s);
  if (!sm) return nullptr;
  auto it = sm->records.find(cell);
  return it == sm->records.end() ? nullptr : &it->second;
}

const FormulaPtr* CellMirror::formula_ptr_of(CellId cell) const {
  const CellRecord* rec = record_of(cell);
  return rec && rec->has_formula() ? &rec->formula : nullptr;
}

const formula::IdentityFormula* CellMirror::formula_of(CellId cell) const {
  const FormulaPtr* f = formula_ptr_of(cell);
  return f ? f->get() : nullptr;
}

bool CellMirror::has_formula_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  auto cell = cell_id_at(sheet, row, col);
  return cell && formula_of(*cell) != nullptr;
}

const CellValue* CellMirror::value_in_sheet(SheetId sheet, CellId cell) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return nullptr;
  auto it = sm->records.find(cell);
  if (it == sm->records.end()) return nullptr;
  return top_left_or_self(it->second.value);
}

const CellValue* CellMirror::record_value(CellId cell) const {
  const CellRecord* rec = record_of(cell);
  return rec ? &rec->value : nullptr;
}

CellMirror::CellMirror() {
  static std::atomic<std::uint64_t> next{1};
  instance_id_ = next.fetch_add(1, std::memory_order_relaxed);
}

std::optional<ColumnSlice> CellMirror::column_slice(SheetId sheet, std::uint32_t col) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return std::nullopt;
  const ColumnVec* cv = sm->column(col);
  if (!cv) return std::nullopt;
  return ColumnSlice(cv->values, sm->value_rows);
}

std::uint64_t CellMirror::column_version(SheetId sheet, std::uint32_t col) const {
  auto it = column_versions_.find(SheetCol{sheet, col});
  return it == column_versions_.end() ? 0 : it->second;
}

bool CellMirror::stamps_current(std::span<const ColumnStamp> stamps) const {
  for (const ColumnStamp& s : stamps)
    if (column_version(s.sheet, s.column) != s.version) return false;
  return true;
}

const TableDef* CellMirror::find_table_def(std::string_view name) const {
  for (const TableDef& t : table_defs_)
    if (formula::chars::equals_ascii_ci(t.name, name)) return &t;
  return nullptr;
}

const PivotTableDef* CellMirror::find_pivot_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  const base::IdHexBuf hex = base::encode_id_hex(sheet.v);
  const std::string_view text(hex.data(), hex.size());
  for (const PivotTableDef& p : pivot_registrations_) {
    if (p.sheet == text && p.start_row <= row && row <= p.end_row && p.start_col <= col && col <= p.end_col) return &p;
  }
  return nullptr;
}

std::optional<std::uint32_t> CellMirror::row_count(SheetId sheet) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return std::nullopt;
  return sm->value_rows;
}

std::optional<std::uint32_t> CellMirror::col_count(SheetId sheet) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return std::nullopt;
  return sm->value_cols;
}

bool CellMirror::has_no_columns(SheetId sheet) const {
  const SheetMirror* sm = this->sheet(sheet);
  return !sm || sm->present_columns == 0;
}

std::optional<SheetId> CellMirror::sheet_id_by_name(std::string_view name) const {
  return resolve_sheet_id_by_name(*this, name);
}

// ---- writes ----

void CellMirror::drop_column_caches(SheetId sheet, std::uint32_t col) {
  column_cache_a_.erase(SheetCol{sheet, col});
  column_cache_b_.erase(SheetCol{sheet, col});
}

void CellMirror::bump_column_version(SheetId sheet, std::uint32_t col) { ++column_versions_[SheetCol{sheet, col}]; }

void CellMirror::touch(SheetId sheet, std::uint32_t col) {
  drop_column_caches(sheet, col);
  bump_column_version(sheet, col);
}

void CellMirror::touch_slot(const SheetMirror* sm, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  const SheetCol key{sheet, col};
  const std::uint64_t was = column_version(sheet, col);
  const ColumnVec* cv = sm ? sm->column(col) : nullptr;
  if (!cv || !patch_column_caches(*cv, key, was, row)) drop_column_caches(sheet, col);
  bump_column_version(sheet, col);
}

bool CellMirror::patch_column_caches(const ColumnVec& cv, const SheetCol& key, std::uint64_t was, std::uint32_t row) {
  auto* column = static_cast<DenseNumericColumn*>(column_cache_a_.sole_entry(key, &kDenseColumnKind));
  if (!column || column->version != was) return false;
  const CellValue& v = row < cv.values.size() ? cv.values[row] : kNull;
  auto* mask = static_cast<BooleanRowMask*>(column_cache_b_.sole_entry(key, &kRowMaskKind));
  if (mask && mask->version != was) mask = nullptr;
  if (!mask && column_cache_b_.find(key)) return false;  // shared or stale: rebuild both
  if (!mask && v.is_boolean()) {
    auto fresh = new_row_mask(cv.values.size(), was);
    mask = fresh.get();
    column_cache_b_.insert(key, std::move(fresh), &kRowMaskKind);
  }
  if (!patch_dense_records(*column, mask, cv.values.size(), row, v)) return false;
  column->version = was + 1;
  if (mask) mask->version = was + 1;
  return true;
}

void CellMirror::unplace(SheetMirror& sm, CellId cell) {
  auto it = sm.ids.find(cell);
  if (it == sm.ids.end()) return;
  const GridPos pos = it->second;
  sm.ids.erase(it);
  sm.positions.erase(pos, cell);
  // The slot showed this record's value; a Null record may sit under a spill,
  // whose element the slot then holds and keeps.
  if (!sm.column(pos.col) || pos.row >= sm.columns[pos.col].values.size()) return;
  ColumnVec& cv = sm.columns[pos.col];
  cv.kinds[pos.row] = SlotKind::Free;
  auto rec = sm.records.find(cell);
  if (rec == sm.records.end() || rec->second.value.is_null()) return;
  cv.values[pos.row] = CellValue();
  touch_slot(&sm, sm.id, pos.row, pos.col);
}

void CellMirror::place_record(SheetMirror& sm, CellId cell, std::uint32_t row, std::uint32_t col, CellRecord record) {
  const GridPos pos{row, col};
  // A cell moved from another sheet leaves it entirely.
  if (auto ci = cell_index_.find(cell); ci != cell_index_.end() && ci->second != sm.id) {
    if (SheetMirror* other = sheet_mut(ci->second)) remove_from_sheet(*other, cell);
  }
  // The cell displaced from this position loses its position (its record
  // stays), so removing it later cannot take the position from this cell.
  if (auto p = sm.positions.find(pos); p && *p != cell) sm.ids.erase(*p);
  // The cell's own earlier position is given up.
  if (auto old = sm.ids.find(cell); old != sm.ids.end() && !(old->second == pos)) unplace(sm, cell);

  ColumnVec& cv = column_at_least(sm, col, std::size_t{row} + 1);
  cv.values[row] = record.value;
  cv.kinds[row] = slot_kind_of(record);
  sm.records.insert_or_assign(cell, std::move(record));
  sm.positions.assign(pos, cell);
  sm.ids.insert_or_assign(cell, pos);
  cell_index_.insert_or_assign(cell, sm.id);
  raise(sm.value_rows, row + 1);
  raise(sm.value_cols, col + 1);
  raise(sm.cell_rows, row + 1);
  raise(sm.cell_cols, col + 1);
}

void CellMirror::write_cell(SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col, CellValue value,
                            FormulaPtr formula) {
  insert_cell_record(sheet, cell, row, col, CellRecord{std::move(formula), std::move(value)});
}

void CellMirror::insert_cell_record(SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col,
                                    CellRecord record) {
  check_in_grid(row, col);
  SheetMirror* sm = sheet_mut(sheet);
  if (sm) place_record(*sm, cell, row, col, std::move(record));
  touch_slot(sm, sheet, row, col);
}

void CellMirror::place_empty_record(SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col) {
  check_in_grid(row, col);
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm) return;
  const GridPos pos{row, col};
  if (auto p = sm->positions.find(pos); p && *p != cell) sm->ids.erase(*p);
  if (auto old = sm->ids.find(cell); old != sm->ids.end() && !(old->second == pos)) unplace(*sm, cell);
  sm->records.insert_or_assign(cell, CellRecord{});
  sm->positions.assign(pos, cell);
  sm->ids.insert_or_assign(cell, pos);
  cell_index_.insert_or_assign(cell, sheet);
  raise(sm->cell_rows, row + 1);
  raise(sm->cell_cols, col + 1);
  if (const ColumnVec* cv = sm->column(col); cv && row < cv->kinds.size())
    sm->columns[col].kinds[row] = SlotKind::Record;
  else
    sm->unslotted_cells = true;
}

SheetMirror* CellMirror::owner_sheet(CellId cell) noexcept {
  auto ci = cell_index_.find(cell);
  return ci == cell_index_.end() ? nullptr : sheet_mut(ci->second);
}

std::pair<SheetMirror*, CellRecord*> CellMirror::owned_record(CellId cell) noexcept {
  SheetMirror* sm = owner_sheet(cell);
  if (!sm) return {nullptr, nullptr};
  auto rec = sm->records.find(cell);
  return {sm, rec == sm->records.end() ? nullptr : &rec->second};
}

void CellMirror::set_value(CellId cell, CellValue value) {
  SheetMirror* sm = owner_sheet(cell);
  if (!sm) return;
  if (auto pos = store_value(*sm, cell, std::move(value))) touch_slot(sm, sm->id, pos->row, pos->col);
}

std::optional<GridPos> CellMirror::store_value(SheetMirror& sm, CellId cell, CellValue value) {
  auto rec = sm.records.find(cell);
  if (rec == sm.records.end()) return std::nullopt;
  std::optional<GridPos> changed;
  if (auto p = sm.ids.find(cell); p != sm.ids.end()) {
    const GridPos pos = p->second;
    ColumnVec& cv = column_at_least(sm, pos.col, std::size_t{pos.row} + 1);
    cv.values[pos.row] = value;
    cv.kinds[pos.row] = rec->second.has_formula() || value.is_array() ? SlotKind::Record : SlotKind::Plain;
    raise(sm.value_rows, pos.row + 1);
    raise(sm.value_cols, pos.col + 1);
    changed = pos;
  }
  rec->second.value = std::move(value);
  return changed;
}

void CellMirror::set_record_value(CellId cell, CellValue value) {
  auto [sm, rec] = owned_record(cell);
  if (!rec) return;
  rec->value = std::move(value);
  mark_record_decides(*sm, cell);
}

void CellMirror::set_formula(CellId cell, FormulaPtr formula) {
  auto [sm, rec] = owned_record(cell);
  if (!rec) return;
  rec->formula = std::move(formula);
  mark_record_decides(*sm, cell);
}

void CellMirror::mark_record_decides(SheetMirror& sm, CellId cell) {
  auto p = sm.ids.find(cell);
  if (p == sm.ids.end()) return;
  if (const ColumnVec* cv = sm.column(p->second.col); cv && p->second.row < cv->kinds.size())
    sm.columns[p->second.col].kinds[p->second.row] = SlotKind::Record;
}

void CellMirror::remove_from_sheet(SheetMirror& sm, CellId cell) {
  sm.records.erase(cell);
  auto it = sm.ids.find(cell);
  if (it == sm.ids.end()) return;
  const GridPos pos = it->second;
  sm.ids.erase(it);
  sm.positions.erase(pos, cell);
  if (const ColumnVec* cv = sm.column(pos.col); cv && pos.row < cv->values.size()) {
    sm.columns[pos.col].values[pos.row] = CellValue();
    sm.columns[pos.col].kinds[pos.row] = SlotKind::Free;
  }
  touch_slot(&sm, sm.id, pos.row, pos.col);
}

void CellMirror::remove_cell(CellId cell) {
  auto [indexed, indexed_record] = owned_record(cell);
  SheetMirror* owner = indexed_record ? indexed : nullptr;
  if (!owner) {
    for (auto& [id, sm] : sheets_) {
      if (sm->records.contains(cell)) {
        owner = sm.get();
        break;
      }
    }
  }
  if (owner) remove_from_sheet(*owner, cell);
  cell_index_.erase(cell);
}

void CellMirror::clear_block(SheetId sheet, std::uint32_t row, std::uint32_t col, std::uint32_t rows,
                             std::uint32_t cols) {
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm || cols == 0) return;
  const std::uint64_t col_end = std::min<std::uint64_t>(std::uint64_t{col} + cols, sm->columns.size());
  const std::uint64_t row_end = std::uint64_t{row} + rows;
  for (std::uint64_t c = col; c < col_end; ++c) {
    ColumnVec& cv = sm->columns[c];
    if (!cv.present) continue;
    const std::uint64_t end = std::min<std::uint64_t>(row_end, cv.values.size());
    for (std::uint64_t r = row; r < end; ++r) {
      cv.values[r] = CellValue();
      demote(cv, r);
    }
    touch(sheet, static_cast<std::uint32_t>(c));
  }
}

void CellMirror::clear_rect(SheetId sheet, std::uint32_t row, std::uint32_t col, std::uint32_t rows,
                            std::uint32_t cols) {
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm || cols == 0) return;
  const std::uint64_t row_end = std::uint64_t{row} + rows;
  // Columns past the grid never hold anything; touching them would only grow the version map.
  const std::uint64_t touch_end = std::min<std::uint64_t>(std::uint64_t{col} + cols, base::kMaxCols);
  for (std::uint64_t c = col; c < touch_end; ++c) {
    if (c < sm->columns.size() && sm->columns[c].present) {
      ColumnVec& cv = sm->columns[c];
      const std::uint64_t end = std::min<std::uint64_t>(row_end, cv.values.size());
      for (std::uint64_t r = (c == col ? std::uint64_t{row} + 1 : row); r < end; ++r) {
        cv.values[r] = CellValue();
        demote(cv, r);
      }
    }
    touch(sheet, static_cast<std::uint32_t>(c));
  }
}

void CellMirror::write_spill_array(SheetId sheet, std::uint32_t row, std::uint32_t col, const CellValue& value) {
  if (!value.is_array()) return;
  SheetMirror* sm = sheet_mut(sheet);
  if (!sm) return;
  const values::CellArray& a = value.as_array();
  const std::uint32_t k = a.cols();
  const std::uint32_t n = a.rows();
  // Elements past the grid's edge have no cell to land in; the scheduler
  // reports such spills itself.
  const std::uint64_t row_end = std::min<std::uint64_t>(std::uint64_t{row} + n, base::kMaxRows);
  const std::uint64_t col_end = std::min<std::uint64_t>(std::uint64_t{col} + k, base::kMaxCols);
  if (row >= base::kMaxRows || col >= base::kMaxCols) return;
  for (std::uint64_t c = col; c < col_end; ++c) {
    const auto ci = static_cast<std::uint32_t>(c);
    ColumnVec& cv = column_at_least(*sm, ci, row_end);
    for (std::uint64_t r = row; r < row_end; ++r) {
      if (r == row && c == col) continue;
      cv.values[r] = a.at(static_cast<std::uint32_t>(r - row), static_cast<std::uint32_t>(c - col));
      demote(cv, r);
    }
  }
  if (row_end != 0 && col_end != 0) {
    raise(sm->value_rows, static_cast<std::uint32_t>(row_end));
    raise(sm->cell_rows, static_cast<std::uint32_t>(row_end));
    raise(sm->value_cols, static_cast<std::uint32_t>(col_end));
    raise(sm->cell_cols, static_cast<std::uint32_t>(col_end));
  }
  for (std::uint64_t c = col; c < col_end; ++c) touch(sheet, static_cast<std::uint32_t>(c));
}

}  // namespace mirror
