// Reads, writes and sheet bookkeeping of the cell mirror.
#include "mirror/cell_mirror.h"

#include <algorithm>

#include "base/col_letters.h"
#include "base/fault.h"
#include "formula/lexer.h"
#include "mirror/column_lookup.h"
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

std::optional<base::RowId> CellMirror::row_id_at(SheetId sheet, std::uint32_t row) const {
  if (!line_orders_) return std::nullopt;
  auto it = line_orders_->find(sheet);
  if (it == line_orders_->end() || !it->second || row >= it->second->row_ids().size()) return std::nullopt;
  return it->second->row_ids()[row];
}

std::optional<base::ColId> CellMirror::col_id_at(SheetId sheet, std::uint32_t col) const {
  if (!line_orders_) return std::nullopt;
  auto it = line_orders_->find(sheet);
  if (it == line_orders_->end() || !it->second || col >= it->second->col_ids().size()) return std::nullopt;
  return it->second->col_ids()[col];
}

std::optional<std::uint32_t> CellMirror::row_position(base::RowId row) const {
  if (line_orders_)
    for (const auto& [sheet, grid] : *line_orders_)
      if (grid)
        if (auto at = grid->row_of(row)) return at;
  return std::nullopt;
}

std::optional<std::uint32_t> CellMirror::col_position(base::ColId col) const {
  if (line_orders_)
    for (const auto& [sheet, grid] : *line_orders_)
      if (grid)
        if (auto at = grid->col_of(col)) return at;
  return std::nullopt;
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

void CellMirror::enroll(SheetMirror& sm) {
  sm.owner = this;
  sm.ordinal = static_cast<std::uint32_t>(sheet_slots_.size());
  sheet_slots_.push_back(SheetSlot{sm.id, &sm});
}

void CellMirror::retire(const SheetMirror& sm) noexcept {
  if (sm.ordinal < sheet_slots_.size() && sheet_slots_[sm.ordinal].sm == &sm) sheet_slots_[sm.ordinal].sm = nullptr;
}

void CellMirror::insert_sheet(SheetId sheet, std::string name, std::uint32_t rows, std::uint32_t cols) {
  remove_sheet(sheet);
  auto sm = std::make_unique<SheetMirror>();
  sm->id = sheet;
  sm->name = std::move(name);
  sm->value_rows = rows;
  sm->value_cols = cols;
  enroll(*sm);
  std::string key = sheet_name_key(sm->name);
  sheets_.insert_or_assign(sheet, std::move(sm));
  sheet_names_insert(std::move(key), sheet);
}

void CellMirror::reserve_cells(SheetId sheet, std::size_t cells) {
  if (!sheet_mut(sheet)) return;
  places_.reserve(places_.size() + cells);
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
  std::vector<CellId> cells;
  for_each_sheet_cell(*sm, [&](CellId cell) { cells.push_back(cell); });
  // A cell written to another sheet since then belongs there.
  for (CellId cell : cells)
    if (auto p = places_.find(cell); p != places_.end() && p->second.sheet == sm->ordinal) places_.erase(p);
  retire(*sm);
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

const CellValue* CellMirror::value_by_record(const SheetMirror& sm, std::uint32_t row, std::uint32_t col) const {
  const ColumnVec* cv = sm.column(col);
  // A formula in the column is its placed cell's record: no index probe.
  if (cv && cv->formula_at(row)) return top_left_or_self(cv->values[row]);
  RecordRef rec;
  if (auto p = sm.positions.find(GridPos{row, col})) {
    if (const CellPlace* place = place_of(*p); place && live_sheet(*place) == &sm) {
      rec = record_in(sm, *p, *place);
      if (!rec->value.is_null() || rec->has_formula()) return top_left_or_self(rec->value);
    }
  }
  if (cv && row < cv->values.size() && !cv->values[row].is_null()) return &cv->values[row];
  return rec ? &rec->value : nullptr;
}

std::optional<CellId> CellMirror::cell_id_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const {
  const SheetMirror* sm = this->sheet(sheet);
  if (!sm) return std::nullopt;
  return sm->positions.find(GridPos{row, col});
}

RecordRef CellMirror::record_in(const SheetMirror& sm, CellId cell, const CellPlace& p) const {
  if (p.loose()) {
    auto it = sm.loose.find(cell);
    if (it == sm.loose.end()) return nullptr;
    return RecordRef(it->second.formula, it->second.value);
  }
  static const FormulaPtr kNoFormula;
  const ColumnVec* cv = sm.column(p.col);
  if (!cv || p.row >= cv->values.size()) return RecordRef(kNoFormula, kNull);
  const FormulaPtr* f = cv->formula_at(p.row);
  return RecordRef(f ? *f : kNoFormula, cv->values[p.row]);
}

std::optional<SheetId> CellMirror::sheet_of(CellId cell) const {
  const CellPlace* p = place_of(cell);
  if (!p) return std::nullopt;
  return sheet_slots_[p->sheet].id;
}

std::optional<GridPos> CellMirror::position_in_sheet(SheetId sheet, CellId cell) const {
  const CellPlace* p = place_of(cell);
  if (!p || !p->placed()) return std::nullopt;
  const SheetMirror* sm = live_sheet(*p);
  if (!sm || sm->id != sheet) return std::nullopt;
  return GridPos{p->row, p->col};
}

std::optional<GridPos> CellMirror::position_of(CellId cell) const {
  const CellPlace* p = place_of(cell);
  if (!p || !p->placed() || !live_sheet(*p)) return std::nullopt;
  return GridPos{p->row, p->col};
}

std::optional<CellMirror::Location> CellMirror::locate(CellId cell) const {
  const CellPlace* p = place_of(cell);
  if (!p || !p->placed()) return std::nullopt;
  const SheetMirror* sm = live_sheet(*p);
  if (!sm) return std::nullopt;
  return Location{sm->id, p->row, p->col};
}

// Every placed cell is indexed, so the fallback sheet never holds one the
// index does not know.
std::optional<CellMirror::Location> CellMirror::locate_in_context(CellId cell, SheetId) const { return locate(cell); }

RecordRef CellMirror::record_of(CellId cell) const {
  const CellPlace* p = place_of(cell);
  if (!p) return nullptr;
  const SheetMirror* sm = live_sheet(*p);
  return sm ? record_in(*sm, cell, *p) : nullptr;
}

RecordRef CellMirror::record_on(const SheetMirror& sm, CellId cell) const {
  const CellPlace* p = place_of(cell);
  return p && live_sheet(*p) == &sm ? record_in(sm, cell, *p) : nullptr;
}

const CellValue* CellMirror::shown_by_id(CellId cell, const SheetMirror* only) const {
  const CellPlace* p = place_of(cell);
  if (!p) return nullptr;
  const SheetMirror* sm = live_sheet(*p);
  if (!sm || (only && sm != only)) return nullptr;
  RecordRef rec = record_in(*sm, cell, *p);
  if (!rec) return nullptr;
  if (rec->value.is_array()) return top_left_or_self(rec->value);
  // An empty record under a spill shows the spill's element.
  if (rec->value.is_null() && !rec->has_formula() && p->placed() && p->loose())
    if (const ColumnVec* cv = sm->column(p->col); cv && p->row < cv->values.size() && !cv->values[p->row].is_null())
      return &cv->values[p->row];
  return &rec->value;
}

const FormulaPtr* CellMirror::formula_ptr_of(CellId cell) const {
  RecordRef rec = record_of(cell);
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
  const CellPlace* p = place_of(cell);
  if (!p) return nullptr;
  const SheetMirror* sm = live_sheet(*p);
  if (!sm || sm->id != sheet) return nullptr;
  RecordRef rec = record_in(*sm, cell, *p);
  return rec ? top_left_or_self(rec->value) : nullptr;
}

const CellValue* CellMirror::record_value(CellId cell) const {
  RecordRef rec = record_of(cell);
  return rec ? &rec->value : nullptr;
}

// ---- whole-state views ----

namespace {
template <typename T>
std::shared_ptr<const std::vector<T>> listed(std::vector<T> items) {
  return std::make_shared<const std::vector<T>>(std::move(items));
}
}  // namespace

bool SheetRecords::contains(CellId cell) const {
  const CellMirror* m = sm_->owner;
  const CellMirror::CellPlace* p = m ? m->place_of(cell) : nullptr;
  return p && m->live_sheet(*p) == sm_ && m->record_in(*sm_, cell, *p);
}

std::size_t SheetRecords::size() const {
  std::size_t n = 0;
  if (sm_->owner) sm_->owner->for_each_sheet_cell(*sm_, [&](CellId) { ++n; });
  return n;
}

Listing<SheetRecords::Item>::iterator SheetRecords::begin() const {
  std::vector<Item> items;
  if (const CellMirror* m = sm_->owner)
    m->for_each_sheet_cell(*sm_, [&](CellId cell) {
      const CellMirror::CellPlace* p = m->place_of(cell);
      if (RecordRef rec = p ? m->record_in(*sm_, cell, *p) : nullptr) items.emplace_back(cell, *rec);
    });
  return listed(std::move(items));
}

bool SheetIds::contains(CellId cell) const {
  const CellMirror* m = sm_->owner;
  const CellMirror::CellPlace* p = m ? m->place_of(cell) : nullptr;
  return p && p->placed() && m->live_sheet(*p) == sm_;
}

std::size_t SheetIds::size() const { return sm_->positions.size(); }

Listing<SheetIds::Item>::iterator SheetIds::begin() const {
  std::vector<Item> items;
  items.reserve(sm_->positions.size());
  sm_->positions.for_each([&](GridPos pos, CellId cell) { items.emplace_back(cell, pos); });
  return listed(std::move(items));
}

Listing<CellMirror::CellIndexView::Item>::iterator CellMirror::CellIndexView::begin() const {
  std::vector<Item> items;
  items.reserve(m_.places_.size());
  for (const auto& [cell, p] : m_.places_) items.emplace_back(cell, m_.sheet_slots_[p.sheet].id);
  return listed(std::move(items));
}

CellMirror::CellMirror() : lookup_store_(std::make_unique<LookupIndexStore>()) {
  static std::atomic<std::uint64_t> next{1};
  instance_id_ = next.fetch_add(1, std::memory_order_relaxed);
}

CellMirror::~CellMirror() = default;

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
  if (!lookup_store_->empty()) lookup_store_->drop(SheetCol{sheet, col});
  bump_column_version(sheet, col);
}

void CellMirror::touch_slot(const SheetMirror* sm, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  const SheetCol key{sheet, col};
  const std::uint64_t was = column_version(sheet, col);
  const ColumnVec* cv = sm ? sm->column(col) : nullptr;
  if (!cv || !patch_column_caches(*cv, key, was, row)) drop_column_caches(sheet, col);
  if (!lookup_store_->empty()) lookup_store_->patch(key, was, row, cv && row < cv->values.size() ? cv->values[row] : kNull);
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

void CellMirror::make_loose(SheetMirror& sm, CellId cell, CellPlace& p) {
  if (p.loose()) return;
  CellRecord rec;
  if (ColumnVec* cv = p.col < sm.columns.size() && sm.columns[p.col].present ? &sm.columns[p.col] : nullptr) {
    if (p.row < cv->values.size()) rec.value = cv->values[p.row];
    if (p.row < cv->formulas.size()) rec.formula = std::move(cv->formulas[p.row]);
  }
  sm.loose.insert_or_assign(cell, std::move(rec));
  p.flags |= CellPlace::kLoose;
}

void CellMirror::loosen_at(SheetMirror& sm, GridPos pos, const CellValue& incoming) {
  auto cell = sm.positions.find(pos);
  if (!cell) return;
  auto p = places_.find(*cell);
  if (p == places_.end() || p->second.loose()) return;
  const ColumnVec* cv = sm.column(pos.col);
  const bool slot_null = !cv || pos.row >= cv->values.size() || cv->values[pos.row].is_null();
  // An empty record over an empty slot stays true while the slot stays empty.
  if (slot_null && incoming.is_null() && !(cv && cv->formula_at(pos.row))) return;
  make_loose(sm, *cell, p->second);
}

void CellMirror::unplace(SheetMirror& sm, CellId cell, CellPlace& p) {
  if (!p.placed()) return;
  make_loose(sm, cell, p);
  const GridPos pos{p.row, p.col};
  p.flags &= ~CellPlace::kPlaced;
  sm.positions.erase(pos, cell);
  // The slot showed this record's value; a Null record may sit under a spill,
  // whose element the slot then holds and keeps.
  if (!sm.column(pos.col) || pos.row >= sm.columns[pos.col].values.size()) return;
  ColumnVec& cv = sm.columns[pos.col];
  cv.kinds[pos.row] = SlotKind::Free;
  auto rec = sm.loose.find(cell);
  if (rec == sm.loose.end() || rec->second.value.is_null()) return;
  cv.values[pos.row] = CellValue();
  touch_slot(&sm, sm.id, pos.row, pos.col);
}

void CellMirror::displace_at(SheetMirror& sm, GridPos pos, CellId cell) {
  auto other = sm.positions.find(pos);
  if (!other || *other == cell) return;
  if (auto p = places_.find(*other); p != places_.end()) {
    make_loose(sm, *other, p->second);
    p->second.flags &= ~CellPlace::kPlaced;
  }
  sm.positions.erase(pos, *other);
}

CellMirror::CellPlace& CellMirror::make_way(SheetMirror& sm, CellId cell, GridPos pos) {
  // Entries are only added here, so references taken below stay valid.
  auto [it, fresh] = places_.try_emplace(cell);
  CellPlace& p = it->second;
  if (!fresh) {
    SheetMirror* was = live_sheet(p);
    if (was && was != &sm) {
      // A cell moved from another sheet leaves it entirely.
      remove_from_sheet(*was, cell, p);
    } else if (was == &sm && p.placed() && !(GridPos{p.row, p.col} == pos)) {
      // The cell's own earlier position is given up.
      unplace(sm, cell, p);
    }
  }
  // The cell displaced from this position loses its position (its record
  // stays), so removing it later cannot take the position from this cell.
  displace_at(sm, pos, cell);
  return p;
}

void CellMirror::place_record(SheetMirror& sm, CellId cell, std::uint32_t row, std::uint32_t col, CellRecord record) {
  const GridPos pos{row, col};
  CellPlace& p = make_way(sm, cell, pos);
  ColumnVec& cv = column_at_least(sm, col, std::size_t{row} + 1);
  cv.kinds[row] = slot_kind_of(record);
  cv.values[row] = std::move(record.value);
  if (record.formula) {
    if (cv.formulas.size() <= row) cv.formulas.resize(std::size_t{row} + 1);
    cv.formulas[row] = std::move(record.formula);
  } else if (row < cv.formulas.size()) {
    cv.formulas[row] = nullptr;
  }
  if (!sm.loose.empty()) sm.loose.erase(cell);
  sm.positions.assign(pos, cell);
  p = CellPlace{sm.ordinal, row, col, CellPlace::kPlaced};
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
  CellPlace& p = make_way(*sm, cell, pos);
  // The slot keeps what it shows (a spill's element); the record is empty.
  sm->loose.insert_or_assign(cell, CellRecord{});
  sm->positions.assign(pos, cell);
  p = CellPlace{sm->ordinal, row, col, CellPlace::kPlaced | CellPlace::kLoose};
  raise(sm->cell_rows, row + 1);
  raise(sm->cell_cols, col + 1);
  if (ColumnVec* cv = sm->column(col) ? &sm->columns[col] : nullptr; cv && row < cv->kinds.size()) {
    cv->kinds[row] = SlotKind::Record;
    if (row < cv->formulas.size()) cv->formulas[row] = nullptr;
  } else {
    sm->unslotted_cells = true;
  }
}

void CellMirror::set_value(CellId cell, CellValue value) {
  auto it = places_.find(cell);
  if (it == places_.end()) return;
  SheetMirror* sm = live_sheet(it->second);
  if (!sm) return;
  if (auto pos = store_value(*sm, cell, it->second, std::move(value))) touch_slot(sm, sm->id, pos->row, pos->col);
}

std::optional<GridPos> CellMirror::store_value(SheetMirror& sm, CellId cell, CellPlace& p, CellValue value) {
  if (!p.placed()) {
    if (auto rec = sm.loose.find(cell); rec != sm.loose.end()) rec->second.value = std::move(value);
    return std::nullopt;
  }
  const GridPos pos{p.row, p.col};
  ColumnVec& cv = column_at_least(sm, pos.col, std::size_t{pos.row} + 1);
  if (p.loose()) {
    // Slot and record agree again: the record goes back to its slot.
    auto rec = sm.loose.find(cell);
    if (rec != sm.loose.end()) {
      if (rec->second.formula) {
        if (cv.formulas.size() <= pos.row) cv.formulas.resize(std::size_t{pos.row} + 1);
        cv.formulas[pos.row] = std::move(rec->second.formula);
      }
      sm.loose.erase(rec);
    }
    p.flags &= ~CellPlace::kLoose;
  }
  cv.kinds[pos.row] = cv.formula_at(pos.row) || value.is_array() ? SlotKind::Record : SlotKind::Plain;
  cv.values[pos.row] = std::move(value);
  raise(sm.value_rows, pos.row + 1);
  raise(sm.value_cols, pos.col + 1);
  return pos;
}

void CellMirror::set_record_value(CellId cell, CellValue value) {
  auto it = places_.find(cell);
  if (it == places_.end()) return;
  SheetMirror* sm = live_sheet(it->second);
  if (!sm) return;
  make_loose(*sm, cell, it->second);
  sm->loose[cell].value = std::move(value);
  mark_record_decides(*sm, it->second);
}

void CellMirror::set_formula(CellId cell, FormulaPtr formula) {
  auto it = places_.find(cell);
  if (it == places_.end()) return;
  CellPlace& p = it->second;
  SheetMirror* sm = live_sheet(p);
  if (!sm) return;
  ColumnVec* cv = sm->column(p.col) ? &sm->columns[p.col] : nullptr;
  if (!p.loose() && cv && p.row < cv->values.size()) {
    if (formula && cv->formulas.size() <= p.row) cv->formulas.resize(std::size_t{p.row} + 1);
    if (p.row < cv->formulas.size()) cv->formulas[p.row] = std::move(formula);
  } else {
    // A record without a slot keeps its formula beside it.
    make_loose(*sm, cell, p);
    sm->loose[cell].formula = std::move(formula);
  }
  mark_record_decides(*sm, p);
}

void CellMirror::mark_record_decides(SheetMirror& sm, const CellPlace& p) {
  if (!p.placed()) return;
  if (const ColumnVec* cv = sm.column(p.col); cv && p.row < cv->kinds.size())
    sm.columns[p.col].kinds[p.row] = SlotKind::Record;
}

void CellMirror::remove_from_sheet(SheetMirror& sm, CellId cell, CellPlace& p) {
  if (!sm.loose.empty()) sm.loose.erase(cell);
  if (!p.placed()) return;
  const GridPos pos{p.row, p.col};
  p.flags = 0;
  sm.positions.erase(pos, cell);
  if (const ColumnVec* cv = sm.column(pos.col); cv && pos.row < cv->values.size()) {
    ColumnVec& c = sm.columns[pos.col];
    c.values[pos.row] = CellValue();
    c.kinds[pos.row] = SlotKind::Free;
    if (pos.row < c.formulas.size()) c.formulas[pos.row] = nullptr;
  }
  touch_slot(&sm, sm.id, pos.row, pos.col);
}

void CellMirror::remove_cell(CellId cell) {
  auto it = places_.find(cell);
  if (it == places_.end()) return;
  if (SheetMirror* sm = live_sheet(it->second)) remove_from_sheet(*sm, cell, it->second);
  places_.erase(it);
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
      loosen_at(*sm, GridPos{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)}, kNull);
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
        loosen_at(*sm, GridPos{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)}, kNull);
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
      const CellValue& element = a.at(static_cast<std::uint32_t>(r - row), static_cast<std::uint32_t>(c - col));
      loosen_at(*sm, GridPos{static_cast<std::uint32_t>(r), ci}, element);
      cv.values[r] = element;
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
