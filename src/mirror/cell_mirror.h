// The compute side's copy of every cell: values and identity formulas by
// position and by identity, dense per-column value vectors for range reads,
// column versions for derived caches, and the registries evaluation needs.
// Read concurrently by evaluation threads; written only with exclusive access.
#pragma once
#include <atomic>
#include <cstddef>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/grid_index.h"
#include "base/id.h"
#include "mirror/cell_resolver.h"
#include "mirror/name_index.h"
#include "mirror/position_table.h"
#include "mirror/projections.h"
#include "mirror/table_records.h"
#include "model/snapshot.h"
#include "model/structure_change.h"
#include "values/cell_value.h"
#include "values/compute_error.h"

namespace formula {
struct IdentityFormula;
}

namespace mirror {

// The mirror never looks inside a formula; sharing keeps record copies cheap.
using FormulaPtr = std::shared_ptr<const formula::IdentityFormula>;

struct CellRecord {
  FormulaPtr formula;  // null for a constant
  CellValue value;     // a formula's last result; a dynamic array's whole Array
  bool has_formula() const noexcept { return formula != nullptr; }
};

// A record as the mirror stores it: most live in their column's slot and
// formula vector, the rest in the sheet's side map. Valid until the next write.
struct CellRecordView {
  const FormulaPtr& formula;
  const CellValue& value;
  bool has_formula() const noexcept { return formula != nullptr; }
};

// A pointer-like handle on a record view; null when there is no record.
class RecordRef {
 public:
  RecordRef() = default;
  RecordRef(std::nullptr_t) noexcept {}
  RecordRef(const FormulaPtr& formula, const CellValue& value) { view_.emplace(CellRecordView{formula, value}); }
  RecordRef(const RecordRef& o) { *this = o; }
  RecordRef& operator=(const RecordRef& o) {
    if (this == &o) return *this;
    view_.reset();
    if (o.view_) view_.emplace(CellRecordView{o.view_->formula, o.view_->value});
    return *this;
  }
  const CellRecordView* operator->() const noexcept { return &*view_; }
  const CellRecordView& operator*() const noexcept { return *view_; }
  explicit operator bool() const noexcept { return view_.has_value(); }
  friend bool operator==(const RecordRef& r, std::nullptr_t) noexcept { return !r.view_; }

 private:
  std::optional<CellRecordView> view_;
};

// A listing materialised when iteration starts: the whole-state views below
// are for checks and rebuilds, never for hot paths.
template <typename T>
class Listing {
 public:
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(std::shared_ptr<const std::vector<T>> items) : items_(std::move(items)) {}
    const T& operator*() const { return (*items_)[i_]; }
    const T* operator->() const { return &(*items_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const noexcept { return done() == o.done() && (done() || i_ == o.i_); }

   private:
    bool done() const noexcept { return !items_ || i_ >= items_->size(); }
    std::shared_ptr<const std::vector<T>> items_;
    std::size_t i_ = 0;
  };
};

class CellMirror;
class LookupIndexStore;
struct SheetMirror;

// A view of one sheet's cells, read through the mirror's cell index.
class SheetView {
 public:
  explicit SheetView(const SheetMirror* sm) noexcept : sm_(sm) {}
  SheetView(const SheetView&) = delete;
  SheetView& operator=(const SheetView&) = delete;

 protected:
  const SheetMirror* sm_;
};

// The sheet's records by identity.
class SheetRecords : public SheetView {
 public:
  using SheetView::SheetView;
  using Item = std::pair<CellId, CellRecordView>;
  bool contains(CellId cell) const;
  std::size_t size() const;
  Listing<Item>::iterator begin() const;
  Listing<Item>::iterator end() const { return {}; }
};

// The sheet's placed cells with their positions (the inverse of `positions`).
class SheetIds : public SheetView {
 public:
  using SheetView::SheetView;
  using Item = std::pair<CellId, GridPos>;
  bool contains(CellId cell) const;
  std::size_t size() const;
  Listing<Item>::iterator begin() const;
  Listing<Item>::iterator end() const { return {}; }
};

struct SheetCol {
  SheetId sheet;
  std::uint32_t col = 0;
  friend bool operator==(const SheetCol&, const SheetCol&) = default;
};
struct SheetColHash {
  std::size_t operator()(const SheetCol& k) const noexcept {
    base::FxHasher h;
    h.add(k.sheet.v.lo);
    h.add(k.sheet.v.hi);
    h.add(k.col);
    return h.finish();
  }
};

struct ColumnStamp {
  SheetId sheet;
  std::uint32_t column = 0;
  std::uint64_t version = 0;
};


// What a position read needs to consult besides the slot. Only a hint for
// speed: Record is always correct, the other two only where they hold.
enum class SlotKind : std::uint8_t {
  Free = 0,    // no cell is placed here; the slot is all there is
  Plain = 1,   // a placed constant, not an array, whose value is the slot's or Null
  Record = 2,  // the placed cell's record decides (formula, array, record-only update)
};

// A column vector; `present` tells a vector the writers created (possibly
// empty) from a column that never had one. `kinds` runs parallel to `values`.
struct ColumnVec {
  std::vector<CellValue> values;
  std::vector<SlotKind> kinds;
  // The formulas of the cells whose record is their slot; shorter than
  // `values` (often empty). A formula here means the cell placed at that row
  // has this record: its value is the slot's.
  std::vector<FormulaPtr> formulas;
  bool present = false;
  const FormulaPtr* formula_at(std::size_t row) const noexcept {
    return row < formulas.size() && formulas[row] ? &formulas[row] : nullptr;
  }
};

struct SheetMirror {
  SheetMirror() = default;
  SheetMirror(const SheetMirror&) = delete;
  SheetMirror& operator=(const SheetMirror&) = delete;
  SheetId id;
  std::string name;
  // The mirror that holds the sheet, and the sheet's number in its cell index.
  const CellMirror* owner = nullptr;
  std::uint32_t ordinal = 0;
  SheetRecords records{this};
  // Kept inverse to the cell index: a cell has at most one position and a
  // position at most one cell.
  PositionTable positions;
  SheetIds ids{this};
  // Records that are not their slot: cells without a position, and cells
  // whose record and slot differ (an array's whole value, an empty record
  // under a spill's element, a slot a spill or a clear wrote over).
  boost::unordered_flat_map<CellId, CellRecord, base::IdHash> loose;
  // Indexed by column. Each vector is sized by its own column's extent, never
  // by the sheet's, so one deep column does not widen every other column.
  // Every placed cell has a slot, so a position past a vector's end is empty.
  std::vector<ColumnVec> columns;
  std::uint32_t present_columns = 0;
  boost::unordered_flat_set<std::uint32_t> hidden_rows;
  boost::unordered_flat_set<std::uint32_t> hidden_cols;
  // Set when an empty cell was placed without a slot (a load or a structural
  // change places empty cells beyond the value extent that way); position
  // reads past a vector's end then ask the records.
  bool unslotted_cells = false;
  std::uint32_t value_rows = 0;
  std::uint32_t value_cols = 0;
  std::uint32_t cell_rows = 0;
  std::uint32_t cell_cols = 0;

  const ColumnVec* column(std::uint32_t col) const noexcept {
    return col < columns.size() && columns[col].present ? &columns[col] : nullptr;
  }
};

// A per-column cache of structures that readers derive from a column's values.
// Readers fill it concurrently under its own lock; writers drop entries.
class ColumnCache {
 public:
  std::shared_ptr<const void> find(const SheetCol& key) const;
  // `kind` names the entry's type (the address of a tag object) for writers
  // that change entries in place; untagged entries are only ever dropped.
  void insert(const SheetCol& key, std::shared_ptr<const void> value, const void* kind = nullptr) const;
  void erase(const SheetCol& key);
  void erase_sheet(SheetId sheet);
  // Writers only: the entry when it is of `kind` and this cache holds its
  // only reference, so the writer may change it in place; null otherwise.
  void* sole_entry(const SheetCol& key, const void* kind);
  std::size_t size() const;

 private:
  mutable std::shared_mutex mutex_;
  struct Entry {
    std::shared_ptr<const void> value;
    const void* kind = nullptr;
  };
  mutable boost::unordered_flat_map<SheetCol, Entry, SheetColHash> entries_;
  // Lets every write skip the lock while nothing is cached; writers run when
  // no reader does, so the count they see is settled.
  mutable std::atomic<std::size_t> count_{0};
};

class CellMirror final : public CellResolver {
 public:
  CellMirror();
  ~CellMirror() override;
  CellMirror(const CellMirror&) = delete;
  CellMirror& operator=(const CellMirror&) = delete;

  // ---- sheets (the snapshot loader builds on this) ----
  // Adds an empty sheet, replacing one with the same identity, and enters its
  // name key. `rows` and `cols` seed the value extents.
  void insert_sheet(SheetId sheet, std::string name, std::uint32_t rows, std::uint32_t cols);
  // Room for `cells` more cells on the sheet, ahead of a bulk load.
  void reserve_cells(SheetId sheet, std::size_t cells);
  void remove_sheet(SheetId sheet);
  void rename_sheet(SheetId sheet, std::string_view new_name);
  std::optional<SheetId> sheet_names_insert(std::string key, SheetId sheet);
  std::optional<SheetId> sheet_names_remove(std::string_view key);
  const SheetMirror* sheet(SheetId sheet) const noexcept;

  // ---- row and column identities (whole-row and whole-column references) ----
  // The sheets' grid indexes, owned by the storage engine, which sets this
  // once; without them no line has an identity.
  using LineOrders = boost::unordered_flat_map<SheetId, std::unique_ptr<base::GridIndex>, base::IdHash>;
  void set_line_orders(const LineOrders* orders) noexcept { line_orders_ = orders; }
  std::optional<base::RowId> row_id_at(SheetId sheet, std::uint32_t row) const;
  std::optional<base::ColId> col_id_at(SheetId sheet, std::uint32_t col) const;
  // Where a row or column stands now, on whichever sheet holds it.
  std::optional<std::uint32_t> row_position(base::RowId row) const;
  std::optional<std::uint32_t> col_position(base::ColId col) const;

  // Process-unique and never reused: tells this mirror's columns apart from
  // another's in caches that outlive it.
  std::uint64_t instance_id() const noexcept { return instance_id_; }

  // ---- reads ----
  const CellValue* value_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const override;
  // The same answer without the slot-kind shortcut (for differential checks).
  const CellValue* value_at_general(SheetId sheet, std::uint32_t row, std::uint32_t col) const;
  std::optional<CellId> cell_id_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const override;
  std::optional<GridPos> position_of(CellId cell) const;
  struct Location {
    SheetId sheet;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    friend bool operator==(const Location&, const Location&) = default;
  };
  std::optional<Location> locate_in_context(CellId cell, SheetId fallback) const;
  const formula::IdentityFormula* formula_of(CellId cell) const;
  const FormulaPtr* formula_ptr_of(CellId cell) const;
  bool has_formula_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const;
  const CellValue* value_in_sheet(SheetId sheet, CellId cell) const;
  const CellValue* record_value(CellId cell) const;
  RecordRef record_of(CellId cell) const;
  // The record of a cell filed under `sm`; null for a cell of another sheet.
  RecordRef record_on(const SheetMirror& sm, CellId cell) const;
  // What a reference to the cell shows: an array's top-left element, a spill's
  // element over an empty record, else the record's value. With `only`, a
  // cell of another sheet shows nothing.
  const CellValue* shown_by_id(CellId cell, const SheetMirror* only = nullptr) const;
  std::optional<ColumnSlice> column_slice(SheetId sheet, std::uint32_t col) const override;
  std::uint64_t column_version(SheetId sheet, std::uint32_t col) const override;
  bool stamps_current(std::span<const ColumnStamp> stamps) const;
  const TableDef* find_table_def(std::string_view name) const;
  const PivotTableDef* find_pivot_at(SheetId sheet, std::uint32_t row, std::uint32_t col) const;
  // Whether a row of the sheet is hidden; rows of an unknown sheet are not.
  bool row_hidden(SheetId sheet, std::uint32_t row) const;

  // ---- the rest of the resolver interface ----
  std::optional<std::uint32_t> row_count(SheetId sheet) const override;
  std::optional<std::uint32_t> col_count(SheetId sheet) const override;
  bool has_no_columns(SheetId sheet) const override;
  std::optional<SheetId> sheet_of(CellId cell) const override;
  std::optional<SheetId> sheet_id_by_name(std::string_view name) const override;
  std::optional<GridPos> position_in_sheet(SheetId sheet, CellId cell) const override;

  // ---- writes: exclusive access; values and formulas are moved in ----
  // Rows and columns must lie inside the grid (callers refuse others first);
  // anything else is a fault.
  void write_cell(SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col, CellValue value,
                  FormulaPtr formula);
  void insert_cell_record(SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col, CellRecord record);
  // An empty record for a position whose slot shows something else (a
  // spill's element): record and index entries only, the slot kept.
  void place_empty_record(SheetId sheet, CellId cell, std::uint32_t row, std::uint32_t col);
  void set_value(CellId cell, CellValue value);
  void set_record_value(CellId cell, CellValue value);
  void set_formula(CellId cell, FormulaPtr formula);
  void remove_cell(CellId cell);
  void clear_block(SheetId sheet, std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols);
  void clear_rect(SheetId sheet, std::uint32_t row, std::uint32_t col, std::uint32_t rows, std::uint32_t cols);
  void write_spill_array(SheetId sheet, std::uint32_t row, std::uint32_t col, const CellValue& value);
  void drop_column_caches(SheetId sheet, std::uint32_t col);
  void bump_column_version(SheetId sheet, std::uint32_t col);
  // Records a row as hidden or shown; the sheet's layout writers keep it in step.
  void set_row_hidden(SheetId sheet, std::uint32_t row, bool hidden);

  // ---- whole sheets and structure ----
  // Builds the sheet's mirror from its snapshot and puts it in place of the
  // previous one. A sheet or cell id that is no UUID changes nothing.
  std::expected<void, values::ComputeError> load_sheet(model::SheetSnapshot sheet);
  // Moves, removes and re-slots the sheet's cells after rows or columns were
  // inserted or deleted (or cells remapped); forgets every projection and
  // bumps the versions of the sheet's columns.
  void apply_structure_change(SheetId sheet, const model::StructureChange& change);

  // ---- registries ----
  ProjectionStore& projections() noexcept { return projections_; }
  const ProjectionStore& projections() const noexcept { return projections_; }
  const ColumnCache& column_cache_a() const noexcept { return column_cache_a_; }
  const ColumnCache& column_cache_b() const noexcept { return column_cache_b_; }
  // The columns' lookup indexes, kept in step with this mirror's writes.
  LookupIndexStore& lookup_store() const noexcept { return *lookup_store_; }
  std::vector<TableDef>& table_defs() noexcept { return table_defs_; }
  const std::vector<TableDef>& table_defs() const noexcept { return table_defs_; }
  std::vector<PivotTableDef>& pivot_registrations() noexcept { return pivot_registrations_; }
  const std::vector<PivotTableDef>& pivot_registrations() const noexcept { return pivot_registrations_; }
  std::vector<TableRecord>& table_records() noexcept { return table_records_; }
  const std::vector<TableRecord>& table_records() const noexcept { return table_records_; }
  std::vector<DataTableRegionDef>& data_table_regions() noexcept { return data_table_regions_; }
  const std::vector<DataTableRegionDef>& data_table_regions() const noexcept { return data_table_regions_; }
  NameIndex& names() noexcept { return names_; }
  const NameIndex& names() const noexcept { return names_; }
  const boost::unordered_flat_set<CellId, base::IdHash>& single_cell_arrays() const noexcept {
    return single_cell_arrays_;
  }
  // Same as locate_in_context without a fallback: the cell index decides.
  std::optional<Location> locate(CellId cell) const;
  // Every scope whose name table holds `lower_name` (already a name key).
  std::vector<NameScope> scopes_defining_name(std::string_view lower_name) const;

  // ---- whole-state views for consistency checks and rebuilds ----
  const boost::unordered_flat_map<SheetId, std::unique_ptr<SheetMirror>, base::IdHash>& sheets() const noexcept {
    return sheets_;
  }
  class CellIndexView {
   public:
    explicit CellIndexView(const CellMirror& m) noexcept : m_(m) {}
    using Item = std::pair<CellId, SheetId>;
    bool empty() const noexcept { return m_.places_.empty(); }
    std::size_t size() const noexcept { return m_.places_.size(); }
    bool contains(CellId cell) const { return m_.places_.contains(cell); }
    Listing<Item>::iterator begin() const;
    Listing<Item>::iterator end() const { return {}; }

   private:
    const CellMirror& m_;
  };
  // Every indexed cell with the sheet it belongs to.
  CellIndexView cell_index() const noexcept { return CellIndexView(*this); }

  // ---- the cell index, for the sheet views ----
  // Where a cell lives: its sheet's ordinal, its position when `kPlaced`,
  // and `kLoose` when its record is in the sheet's side map, not its slot.
  struct CellPlace {
    static constexpr std::uint32_t kPlaced = 1, kLoose = 2;
    std::uint32_t sheet = 0;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint32_t flags = 0;
    bool placed() const noexcept { return flags & kPlaced; }
    bool loose() const noexcept { return flags & kLoose; }
  };
  const CellPlace* place_of(CellId cell) const noexcept {
    auto it = places_.find(cell);
    return it == places_.end() ? nullptr : &it->second;
  }
  // The record of a cell the index files under `sm`.
  RecordRef record_in(const SheetMirror& sm, CellId cell, const CellPlace& p) const;
  // Every cell filed under the sheet: placed ones by position, then the others.
  template <typename F>
  void for_each_sheet_cell(const SheetMirror& sm, F&& f) const {
    sm.positions.for_each([&](GridPos, CellId cell) { f(cell); });
    for (const auto& [cell, rec] : sm.loose)
      if (const CellPlace* p = place_of(cell); p && !p->placed()) f(cell);
  }
  const boost::unordered_flat_map<std::string, SheetId, TransparentStringHash, TransparentStringEq>& sheet_names()
      const noexcept {
    return sheet_names_;
  }

 private:
  const LineOrders* line_orders_ = nullptr;
  SheetMirror* sheet_mut(SheetId sheet) noexcept;
  // The live sheet a cell is filed under (null if none or if that sheet went).
  SheetMirror* live_sheet(const CellPlace& p) const noexcept {
    return p.sheet < sheet_slots_.size() ? sheet_slots_[p.sheet].sm : nullptr;
  }
  // A new ordinal for the sheet, which takes it.
  void enroll(SheetMirror& sm);
  // The sheet's ordinal no longer names a live sheet; its id stays readable.
  void retire(const SheetMirror& sm) noexcept;
  // Moves a slotted record to the sheet's side map (its slot left as it is).
  void make_loose(SheetMirror& sm, CellId cell, CellPlace& p);
  // Drops the record placed at `pos` from its slot before the slot is
  // written for another reason; a record that the write keeps true stays.
  void loosen_at(SheetMirror& sm, GridPos pos, const CellValue& incoming);
  // Every column of the sheet that has a version, or is listed, gets a new
  // one, and the sheet's cache entries go: its contents moved or were replaced.
  void invalidate_sheet_columns(SheetId sheet, std::vector<std::uint32_t> touched);
  void touch(SheetId sheet, std::uint32_t col);
  // The same after a write of the one slot (row, col): the column's dense
  // records are patched instead of dropped where that is possible.
  void touch_slot(const SheetMirror* sm, SheetId sheet, std::uint32_t row, std::uint32_t col);
  bool patch_column_caches(const ColumnVec& cv, const SheetCol& key, std::uint64_t was, std::uint32_t row);
  // Takes the cell off its position, clearing the slot its record's value
  // occupied there; its record stays (in the side map).
  void unplace(SheetMirror& sm, CellId cell, CellPlace& p);
  // The cell placed at `pos`, if another than `cell`, loses its position.
  void displace_at(SheetMirror& sm, GridPos pos, CellId cell);
  // Makes way for `cell` at `pos` on `sm`: it leaves another sheet or its
  // earlier position, and the cell at `pos` is displaced. Gives its entry.
  CellPlace& make_way(SheetMirror& sm, CellId cell, GridPos pos);
  // The sheet-side half of write_cell and insert_cell_record.
  void place_record(SheetMirror& sm, CellId cell, std::uint32_t row, std::uint32_t col, CellRecord record);
  // Takes the cell's record and position off the sheet; its entry stays.
  void remove_from_sheet(SheetMirror& sm, CellId cell, CellPlace& p);
  // The placed cell's slot can no longer stand in for its record.
  static void mark_record_decides(SheetMirror& sm, const CellPlace& p);
  // The sheet-local half of set_value: touches nothing outside the sheet
  // (only the cell's own record and slot), and gives the slot it wrote.
  static std::optional<GridPos> store_value(SheetMirror& sm, CellId cell, CellPlace& p, CellValue value);
  const CellValue* value_by_record(const SheetMirror& sm, std::uint32_t row, std::uint32_t col) const;

  struct SheetSlot {
    SheetId id;
    SheetMirror* sm = nullptr;  // null once the sheet was removed or replaced
  };
  boost::unordered_flat_map<SheetId, std::unique_ptr<SheetMirror>, base::IdHash> sheets_;
  boost::unordered_flat_map<std::string, SheetId, TransparentStringHash, TransparentStringEq> sheet_names_;
  // One entry per cell of the workbook; sheets are named by ordinal.
  boost::unordered_flat_map<CellId, CellPlace, base::IdHash> places_;
  std::vector<SheetSlot> sheet_slots_;
  boost::unordered_flat_map<SheetCol, std::uint64_t, SheetColHash> column_versions_;
  std::uint64_t instance_id_;
  ColumnCache column_cache_a_;
  ColumnCache column_cache_b_;
  std::unique_ptr<LookupIndexStore> lookup_store_;
  ProjectionStore projections_;
  std::vector<TableDef> table_defs_;
  std::vector<TableRecord> table_records_;
  std::vector<PivotTableDef> pivot_registrations_;
  std::vector<DataTableRegionDef> data_table_regions_;
  NameIndex names_;
  boost::unordered_flat_set<CellId, base::IdHash> single_cell_arrays_;

  friend std::expected<std::unique_ptr<CellMirror>, values::ComputeError> build_cell_mirror(
      model::WorkbookSnapshot snapshot);
  friend class SheetRecords;
  friend class SheetIds;
};

// The whole mirror of a workbook snapshot (its lists are taken over). The
// first sheet or cell id that is no UUID ends the build with UuidParse.
std::expected<std::unique_ptr<CellMirror>, values::ComputeError> build_cell_mirror(model::WorkbookSnapshot snapshot);

// The top-left element of an array value, or null when the array has no full
// row; any other value as it is.
const CellValue* top_left_or_self(const CellValue& v) noexcept;

// The kind a slot holding a copy of the record's value gets.
SlotKind slot_kind_of(const CellRecord& record) noexcept;

}  // namespace mirror
