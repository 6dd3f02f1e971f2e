#include "storage/resync.h"

#include "storage/pending_changes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/grid_index.h"
#include "document/format_layers.h"
#include "document/keys.h"
#include "document/reads.h"
#include "mirror/cell_binding.h"
#include "mirror/resolvers.h"
#include "model/cell_format.h"
#include "scheduler/registration.h"
#include "storage/cell_batch.h"
#include "storage/displaced_cells.h"
#include "storage/merges.h"
#include "storage/pending_changes.h"
#include "storage/remote_structure.h"
#include "storage/sheet_lifecycle.h"
#include "storage/sheet_meta.h"
#include "storage/table_format.h"
#include "storage/viewport/cf_cache.h"
#include "storage/workbook_settings.h"

namespace storage {
namespace {

namespace key = document::key;
using values::CellValue;
using values::ComputeError;

constexpr std::uint32_t kNoPosition = scheduler::kUnplaced;

std::string text_of(const crdt::Out& out) {
  if (const crdt::Any* a = crdt::as_any(out))
    if (a->is<std::string>()) return a->as<std::string>();
  return {};
}

// Where the document puts a cell: its "cellPos" entry, read against the
// sheet's row and column orders (first match).
std::optional<base::GridPos> document_position(const crdt::MapRef& sheet_map, std::string_view cell_hex,
                                               const document::IdTextIndex& rows, const document::IdTextIndex& cols) {
  auto cell_pos = crdt::as_map(sheet_map.get(key::kCellPos));
  if (!cell_pos) return std::nullopt;
  auto split = document::split_grid_key(text_of(cell_pos->get(cell_hex)));
  if (!split) return std::nullopt;
  auto r = rows.find(split->first);
  auto c = cols.find(split->second);
  if (!r || !c) return std::nullopt;
  return base::GridPos{*r, *c};
}

// A sheet's map and orders for a batch of changes. The stale check reads
// single elements; whole orders are read and indexed (once) only to place a
// cell from "cellPos", so a large sheet costs little per remote edit.
struct SheetOrders {
  std::optional<crdt::MapRef> map;
  std::optional<crdt::ArrayRef> row_order, col_order;
  bool texts_read = false;
  document::IdTextIndex rows, cols;

  std::optional<base::GridPos> position_of(std::string_view cell_hex) {
    if (!map) return std::nullopt;
    read_texts();
    return document_position(*map, cell_hex, rows, cols);
  }
  // The place a "cellGrid" key names.
  std::optional<base::GridPos> place_of_key(std::string_view grid_key) {
    auto parts = document::split_grid_key(grid_key);
    if (!map || !parts) return std::nullopt;
    read_texts();
    auto r = rows.find(parts->first);
    auto c = cols.find(parts->second);
    if (!r || !c) return std::nullopt;
    return base::GridPos{*r, *c};
  }
  bool has_pos_entry(base::CellId cell) const {
    auto cell_pos = map ? crdt::as_map(map->get(key::kCellPos)) : std::nullopt;
    return cell_pos && cell_pos->contains(base::id_hex(cell));
  }
  // Where the document places the identity by the settling rule's claims:
  // its "cellPos" entry, else the "cellGrid" key naming it.
  std::optional<base::GridPos> claimed_place(base::CellId cell, std::optional<base::GridPos> named_at) {
    if (has_pos_entry(cell)) return position_of(base::id_hex(cell));
    if (named_at && cell_at(*named_at) == cell) return named_at;
    return std::nullopt;
  }
  // Whether the document still places the cell anywhere: its "cellPos"
  // entry, or "cellGrid" naming it at the place the engine knows.
  bool claims(base::CellId cell, base::GridPos known) const {
    auto cell_pos = map ? crdt::as_map(map->get(key::kCellPos)) : std::nullopt;
    if (cell_pos && cell_pos->contains(base::id_hex(cell))) return true;
    // A sheet that keeps no places at all says nothing against it.
    if (!cell_pos && !(map && crdt::as_map(map->get(key::kCellGrid)))) return true;
    return cell_at(known) == cell;
  }
  void read_texts() {
    if (texts_read) return;
    texts_read = true;
    if (row_order) rows = document::index_id_order(*row_order);
    if (col_order) cols = document::index_id_order(*col_order);
  }
  bool has_entry(base::CellId cell) const {
    auto cells = map ? crdt::as_map(map->get(key::kCells)) : std::nullopt;
    return cells && cells->contains(base::id_hex(cell));
  }
  // The cell the grid puts at a position; none when nothing readable is there.
  std::optional<base::CellId> cell_at(base::GridPos pos) const {
    if (!map || !row_order || !col_order || pos.row >= row_order->size() || pos.col >= col_order->size())
      return std::nullopt;
    auto grid = crdt::as_map(map->get(key::kCellGrid));
    if (!grid) return std::nullopt;
    const std::string row = text_of(row_order->get(pos.row)), col = text_of(col_order->get(pos.col));
    if (!base::parse_id_hex(row) || !base::parse_id_hex(col)) return std::nullopt;  // names no row or column
    return cell_grid_lookup_id(*grid, row, col);
  }
};

// Where a stored identity form's cells stand on this replica: a displaced
// identity at its holder's place, an identity the engine knows at its
// place, one it does not know yet (bound by the peer for its formula) where
// the document places it.
class StoredFormulaDisplay final : public formula::ReferenceDisplay {
 public:
  StoredFormulaDisplay(StorageEngine& engine, SheetId sheet, SheetOrders& orders)
      : engine_(engine), mirror_(*engine.mirror, sheet), sheet_(sheet), orders_(orders) {}
  std::optional<CellPosition> cell_position(base::CellId cell) override {
    if (auto it = engine_.unplaced.find(cell); it != engine_.unplaced.end()) cell = it->second;
    if (auto known = mirror_.cell_position(cell)) return known;
    if (const base::GridIndex* grid = engine_.grid(sheet_))
      if (auto pos = grid->pos_of(cell)) return CellPosition{sheet_, pos->row, pos->col};
    if (auto pos = orders_.position_of(base::id_hex(cell))) return CellPosition{sheet_, pos->row, pos->col};
    return std::nullopt;
  }
  std::optional<std::uint32_t> row_position(base::RowId row) override {
    const base::GridIndex* grid = engine_.grid(sheet_);
    return grid ? grid->row_of(row) : std::nullopt;
  }
  std::optional<std::uint32_t> col_position(base::ColId col) override {
    const base::GridIndex* grid = engine_.grid(sheet_);
    return grid ? grid->col_of(col) : std::nullopt;
  }
  std::optional<std::string> sheet_name(SheetId sheet) override { return mirror_.sheet_name(sheet); }
  SheetId current_sheet() override { return sheet_; }

 private:
  StorageEngine& engine_;
  mirror::MirrorReferenceDisplay mirror_;
  SheetId sheet_;
  SheetOrders& orders_;
};

SheetOrders& orders_of(boost::unordered_flat_map<base::SheetId, SheetOrders, base::IdHash>& cache,
                       const StorageEngine& engine, base::SheetId sheet) {
  auto [it, fresh] = cache.try_emplace(sheet);
  if (fresh) {
    it->second.map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
    if (it->second.map) {
      it->second.row_order = document::get_row_order_array(*it->second.map);
      it->second.col_order = document::get_col_order_array(*it->second.map);
    }
  }
  return it->second;
}

// Rows and columns of a removed element's key, for lists that report positions.
std::pair<std::uint32_t, std::uint32_t> cell_key_position(StorageEngine& engine, base::SheetId sheet,
                                                          const std::optional<std::string>& key_text) {
  if (!key_text) return {kNoPosition, kNoPosition};
  auto id = parse_hex_id128(*key_text);
  base::GridIndex* grid = engine.grid(sheet);
  if (!id || !grid) return {kNoPosition, kNoPosition};
  auto pos = grid->pos_of(base::CellId{*id});
  if (!pos) return {kNoPosition, kNoPosition};
  return {pos->row, pos->col};
}

SheetChangeField meta_field(const std::optional<std::string>& k) {
  if (!k) return SheetChangeField::Sheet;
  if (*k == key::kName) return SheetChangeField::Name;
  if (*k == key::kTabColor || *k == key::kTabColorSnake) return SheetChangeField::TabColor;
  if (*k == key::kOrder) return SheetChangeField::Order;
  if (*k == key::kSheetHidden) return SheetChangeField::Hidden;
  if (*k == key::kFrozen) return SheetChangeField::Frozen;
  if (*k == key::kVisibility) return SheetChangeField::Visibility;
  return SheetChangeField::Sheet;
}

ChangeKind kind_of(bool removed) { return removed ? ChangeKind::Removed : ChangeKind::Set; }

// The change lists of the report, from the observed lists, in the report's order.
void fill_change_lists(StorageEngine& engine, const document::ObservedChanges& c, MutationResult& m) {
  for (const auto& p : c.properties) {
    PropertyChange out{base::id_hex(p.sheet_id), base::id_hex(p.cell_id), kNoPosition, kNoPosition, kind_of(p.removed), {}};
    base::GridIndex* grid = engine.grid(p.sheet_id);
    std::optional<base::GridPos> pos = grid ? grid->pos_of(p.cell_id) : std::nullopt;
    if (pos) out.row = pos->row, out.col = pos->col;
    if (!p.removed && pos) {
      const auto table = table_format_at(engine)(p.sheet_id, pos->row, pos->col);
      model::CellFormat f = document::get_resolved_format(engine.storage, p.sheet_id, out.cell_id, pos->row, pos->col,
                                                          table ? &*table : nullptr, grid);
      json::Value j = model::cell_format_to_json(f);
      if (!(j.is_object() && j.size() == 0) && !j.is_null()) out.format = std::move(j);
    }
    m.property_changes.push_back(std::move(out));
  }
  auto dimensions = [&](const std::vector<document::KeyChange>& list, ChangeAxis axis) {
    for (const auto& d : list) {
      if (!d.key) continue;
      const bool rows = axis == ChangeAxis::Row;
      auto index = resolve_axis_id_key(engine.grids, d.sheet_id, *d.key, axis);
      if (!index) continue;
      DimensionChange out{base::id_hex(d.sheet_id), axis, *index, kind_of(d.removed), std::nullopt};
      const base::GridIndex* grid = engine.grid(d.sheet_id);
      if (!d.removed)
        out.size = rows ? row_height_px(read_row_height(engine.storage, d.sheet_id, *index, grid))
                        : col_width_px(read_col_width(engine.storage, d.sheet_id, *index, grid));
      m.dimension_changes.push_back(std::move(out));
    }
  };
  dimensions(c.row_heights, ChangeAxis::Row);
  dimensions(c.col_widths, ChangeAxis::Col);
  for (const auto& g : c.merges) {
    if (g.removed) {
      m.merge_changes.push_back({base::id_hex(g.sheet_id), ChangeKind::Removed, 0, 0, 0, 0});
      continue;
    }
    auto it = engine.merge_cache.find(g.sheet_id);
    if (it == engine.merge_cache.end() || !g.key) continue;
    for (const MergedRect& r : it->second)
      if (r.id == *g.key)
        m.merge_changes.push_back({base::id_hex(g.sheet_id), ChangeKind::Set, r.start_row, r.start_col, r.end_row, r.end_col});
  }
  auto visibility = [&](const std::vector<document::KeyChange>& list, ChangeAxis axis) {
    for (const auto& v : list) {
      auto index = v.key ? parse_index_key(*v.key) : std::nullopt;
      if (!index) continue;
      bool hidden = axis == ChangeAxis::Row ? is_row_hidden(engine.storage, v.sheet_id, *index)
                                            : is_col_hidden(engine.storage, v.sheet_id, *index);
      m.visibility_changes.push_back({base::id_hex(v.sheet_id), axis, *index, hidden});
    }
  };
  visibility(c.hidden_rows, ChangeAxis::Row);
  visibility(c.hidden_cols, ChangeAxis::Col);
  for (const auto& k : c.comments) {
    auto [row, col] = cell_key_position(engine, k.sheet_id, k.key);
    m.comment_changes.push_back({base::id_hex(k.sheet_id), k.key.value_or(""), row, col, kind_of(k.removed)});
  }
  for (const auto& k : c.filters) m.filter_changes.push_back({base::id_hex(k.sheet_id), kind_of(k.removed)});
  for (const auto& t : c.tables) m.table_changes.push_back({t.name, "", kind_of(t.removed)});
  for (const auto& k : c.floating_objects) {
    FloatingObjectChange out;
    out.sheet_id = base::id_hex(k.sheet_id);
    out.object_id = k.key.value_or("");
    out.kind = k.removed ? FloatingObjectChangeKind(ObjectRemoved{}) : FloatingObjectChangeKind(ObjectUpdated{});
    m.floating_object_changes.push_back(std::move(out));
  }
  for (const auto& k : c.pivot_tables)
    m.pivot_changes.push_back({base::id_hex(k.sheet_id), k.key.value_or(""), kind_of(k.removed)});
  for (const auto& k : c.grouping)
    m.grouping_changes.push_back({base::id_hex(k.sheet_id), ChangeAxis::Row, kind_of(k.removed)});
  for (const auto& k : c.sparklines) {
    auto [row, col] = cell_key_position(engine, k.sheet_id, k.key);
    m.sparkline_changes.push_back({base::id_hex(k.sheet_id), k.key.value_or(""), row, col, kind_of(k.removed)});
  }
  for (const auto& k : c.conditional_format)
    m.cf_changes.push_back({base::id_hex(k.sheet_id), kind_of(k.removed), k.key});
  for (const auto& k : c.named_ranges) m.named_range_changes.push_back({k.key.value_or(""), kind_of(k.removed)});
  for (const auto& k : c.sorting) {
    SortingChange out;
    out.sheet_id = base::id_hex(k.sheet_id);
    out.kind = kind_of(k.removed);
    m.sorting_changes.push_back(std::move(out));
  }
  for (const auto& k : c.meta) {
    SheetChange out;
    out.sheet_id = base::id_hex(k.sheet_id);
    out.kind = kind_of(k.removed);
    out.field = meta_field(k.key);
    m.sheet_changes.push_back(std::move(out));
  }
}

// After a rebuild the recalculation lists formula cells only: literal cells
// that the batch changed are added with their value now.
void report_rebuilt_cells(const StorageEngine& engine, std::span<const document::CellChange> changes,
                          scheduler::RecalcResult& result) {
  boost::unordered_flat_set<std::string> listed;
  for (const auto& c : result.changed_cells) listed.insert(c.cell_id);
  for (const auto& ch : changes) {
    std::string cell_hex = base::id_hex(ch.cell_id);
    if (!listed.insert(cell_hex).second) continue;
    scheduler::ChangedCell out;
    out.cell_id = std::move(cell_hex);
    out.sheet_id = base::id_hex(ch.sheet_id);
    if (auto pos = engine.mirror->position_in_sheet(ch.sheet_id, ch.cell_id)) {
      out.row = pos->row;
      out.col = pos->col;
      if (const CellValue* v = engine.mirror->value_in_sheet(ch.sheet_id, ch.cell_id)) out.value = *v;
    }
    result.changed_cells.push_back(std::move(out));
  }
}

}  // namespace

std::optional<base::CellId> cell_grid_lookup_id(const crdt::MapRef& cell_grid, std::string_view row_id_hex,
                                                std::string_view col_id_hex) {
  // Valid ids fill the key exactly; longer texts are no ids and find nothing.
  constexpr std::size_t kKeyBytes = 65;
  if (row_id_hex.size() > kKeyBytes - 1 || row_id_hex.size() + 1 + col_id_hex.size() > kKeyBytes) return std::nullopt;
  char buffer[kKeyBytes];
  std::size_t n = 0;
  for (char ch : row_id_hex) buffer[n++] = ch;
  buffer[n++] = ':';
  for (char ch : col_id_hex) buffer[n++] = ch;
  const crdt::Out v = cell_grid.get(std::string_view(buffer, n));
  const crdt::Any* a = crdt::as_any(v);
  if (a == nullptr || !a->is<std::string>()) return std::nullopt;
  auto id = parse_hex_id128(a->as<std::string>());
  if (!id) return std::nullopt;
  return base::CellId{*id};
}

void merge_recalc_results(scheduler::RecalcResult& into, scheduler::RecalcResult&& more) {
  auto append = [](auto& a, auto& b) { a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end())); };
  append(into.changed_cells, more.changed_cells);
  append(into.projection_changes, more.projection_changes);
  append(into.errors, more.errors);
  append(into.validation_annotations, more.validation_annotations);
  scheduler::RecalcMetrics& a = into.metrics;
  const scheduler::RecalcMetrics& b = more.metrics;
  for (auto f : {&scheduler::RecalcMetrics::cells_evaluated, &scheduler::RecalcMetrics::cells_skipped_clean,
                 &scheduler::RecalcMetrics::cells_with_errors, &scheduler::RecalcMetrics::total_dep_edges,
                 &scheduler::RecalcMetrics::range_scans, &scheduler::RecalcMetrics::range_scan_total_cells,
                 &scheduler::RecalcMetrics::cache_hits, &scheduler::RecalcMetrics::cache_misses,
                 &scheduler::RecalcMetrics::cache_rebuilds, &scheduler::RecalcMetrics::cache_evictions,
                 &scheduler::RecalcMetrics::agg_prepass_groups, &scheduler::RecalcMetrics::agg_prepass_cells,
                 &scheduler::RecalcMetrics::levels_parallel, &scheduler::RecalcMetrics::levels_sequential,
                 &scheduler::RecalcMetrics::parallel_batch_cells, &scheduler::RecalcMetrics::hashmap_inserts,
                 &scheduler::RecalcMetrics::hashmap_capacity_grows, &scheduler::RecalcMetrics::projections_registered,
                 &scheduler::RecalcMetrics::projections_materialized, &scheduler::RecalcMetrics::projection_conflicts})
    a.*f += b.*f;
  // Depths and largest figures are maxima, not totals.
  a.topo_levels = std::max(a.topo_levels, b.topo_levels);
  a.max_deps_per_cell = std::max(a.max_deps_per_cell, b.max_deps_per_cell);
  a.range_scan_max_cells = std::max(a.range_scan_max_cells, b.range_scan_max_cells);
  a.iterative_iterations = std::max(a.iterative_iterations, b.iterative_iterations);
  a.iterative_max_delta = std::max(a.iterative_max_delta, b.iterative_max_delta);
  a.circular_cell_count += b.circular_cell_count;
  a.timed_out = a.timed_out || b.timed_out;
  a.has_circular_refs = a.has_circular_refs || b.has_circular_refs;
  a.iterative_converged = a.iterative_converged || b.iterative_converged;
  for (auto& [k, v] : more.old_values) into.old_values.insert_or_assign(k, std::move(v));
}

bool release_moved_cell(StorageEngine& engine, base::SheetId sheet, base::CellId cell) {
  auto owner = engine.mirror->sheet_of(cell);
  if (!owner || *owner == sheet) return true;
  const std::string hex = base::id_hex(cell);
  for (std::string_view name : {key::kCellPos, key::kCells})
    if (auto held = document::get_sheet_submap(engine.storage.sheets, base::id_hex(*owner), name); held && held->contains(hex))
      return false;
  scheduler::unregister_formula(*engine.scheduler, *engine.mirror, cell);
  if (base::GridIndex* grid = engine.grid(*owner)) grid->unbind_cell_id(cell);
  engine.mirror->remove_cell(cell);
  return true;
}

scheduler::RecalcOutcome apply_remote_cell_changes(StorageEngine& engine,
                                                   std::span<const document::CellChange> changes) {
  boost::unordered_flat_map<base::SheetId, SheetOrders, base::IdHash> orders;
  std::vector<base::CellId> written;
  std::vector<std::pair<base::SheetId, base::CellId>> removed;
  DisplacedCells displaced;
  for (const document::CellChange& ch : changes) {
    if (!engine.mirror->sheet(ch.sheet_id)) continue;
    auto stored = document::read_cell_snapshot(engine.storage, ch.sheet_id, ch.cell_id);
    if (ch.removed) {
      // The document decides: an entry that is back (removed, then written
      // again in the same batch) is no removal.
      if (!stored) removed.emplace_back(ch.sheet_id, ch.cell_id);
      continue;
    }
    if (!stored) continue;
    // An id that stands for a cell of another sheet is not moved by a peer.
    if (!release_moved_cell(engine, ch.sheet_id, ch.cell_id)) continue;
    SheetOrders& so = orders_of(orders, engine, ch.sheet_id);
    base::GridIndex* grid = engine.grid(ch.sheet_id);
    std::optional<base::GridPos> pos = engine.mirror->position_in_sheet(ch.sheet_id, ch.cell_id);
    if (!pos && grid) pos = grid->pos_of(ch.cell_id);
    if (!pos) pos = so.position_of(base::id_hex(ch.cell_id));
    if (!pos || pos->row >= model::kMaxRows || pos->col >= model::kMaxCols) continue;
    // An entry whose place the document dropped (an undo of the typing that
    // placed it) is read by no one: it goes as a removed cell does.
    if (!so.claims(ch.cell_id, *pos)) {
      removed.emplace_back(ch.sheet_id, ch.cell_id);
      continue;
    }
    // Stale when another cell stands there now; a bare identity there (one
    // that formulas bound, with no content) gives way to a cell with content.
    if (auto there = so.cell_at(*pos); there && *there != ch.cell_id && so.has_entry(*there)) continue;
    if (auto before = engine.mirror->cell_id_at(ch.sheet_id, pos->row, pos->col); before && *before != ch.cell_id)
      displaced.insert_or_assign(*before, ch.cell_id);
    if (grid && !grid->bind_cell_id(ch.cell_id, pos->row, pos->col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    // Typed values register as typed values; a formula comes only from "f".
    scheduler::CellInput input{stored->value, std::nullopt};
    if (stored->formula) input.formula = stored->formula->substr(1);
    // The stored identity form says which cells the formula reads; its A1
    // text is read where those cells stand here.
    if (stored->formula && stored->identity) {
      StoredFormulaDisplay display(engine, ch.sheet_id, so);
      input.formula = stored_formula_text(&*stored->identity, display, *input.formula);
      if (!input.formula->empty() && input.formula->front() == '=') input.formula->erase(0, 1);
    }
    written.push_back(ch.cell_id);
    auto more = scheduler::register_cell_input(*engine.scheduler, *engine.mirror, ch.sheet_id, ch.cell_id, pos->row,
                                               pos->col, input);
    written.insert(written.end(), more.begin(), more.end());
  }

  auto rebound = rebind_displaced(engine, displaced, false);
  written.insert(written.end(), rebound.begin(), rebound.end());
  std::optional<scheduler::RecalcResult> first, second;
  if (!written.empty()) {
    auto r = scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, written);
    if (!r) return std::unexpected(r.error());
    first = std::move(*r);
  }
  if (!removed.empty()) {
    std::vector<base::CellId> ids;
    for (const auto& [sheet, cell] : removed)
      if (engine.mirror->position_in_sheet(sheet, cell)) ids.push_back(cell);
    if (!ids.empty()) {
      auto r = clear_cells_and_recalc(engine, ids);
      if (!r) return std::unexpected(r.error());
      second = std::move(*r);
    }
    boost::unordered_flat_set<base::CellId, base::IdHash> gone;
    for (const auto& [sheet, cell] : removed) {
      // A cell that moved to another sheet stays where it went.
      if (auto owner = engine.mirror->sheet_of(cell); owner && *owner != sheet) continue;
      // An identity the document still places (formulas may read it) stays
      // bound as an empty cell; only an identity the grid has dropped goes.
      SheetOrders& so = orders_of(orders, engine, sheet);
      if (auto p = so.position_of(base::id_hex(cell))) {
        auto there = so.cell_at(*p);
        if (!there || *there == cell) continue;
      }
      engine.mirror->remove_cell(cell);
      if (base::GridIndex* grid = engine.grid(sheet)) grid->unbind_cell_id(cell);
      gone.insert(cell);
    }
    // Formulas that read a gone identity read its former place, as a reload does.
    if (auto reread = reread_formulas_naming(engine, gone); !reread.empty()) {
      auto r = scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, reread);
      if (!r) return std::unexpected(r.error());
      if (second) merge_recalc_results(*second, std::move(*r));
      else second = std::move(*r);
    }
  }
  scheduler::RecalcResult result;
  if (first) result = std::move(*first);
  if (second) {
    if (first) merge_recalc_results(result, std::move(*second));
    else result = std::move(*second);
  }
  return result;
}

namespace {

// Identities a peer placed without content ("cellGrid" and "cellPos" alone:
// a merge's empty corners, a formula's empty precedents) are bound where the
// document places them, as a rebuild binds them, so a later edit there and
// the merges cornered there find them. A place another identity holds or is
// named for is left alone: contested places are settled by a reload. The
// merge caches of the sheets where something was bound are read again.
void bind_claimed_places(StorageEngine& engine, const document::ObservedChanges& c,
                         std::span<const base::SheetId> reloaded) {
  boost::unordered_flat_map<base::SheetId, SheetOrders, base::IdHash> orders;
  std::vector<base::SheetId> touched;
  auto bind = [&](base::SheetId sheet, std::optional<base::CellId> cell, std::optional<base::GridPos> named_at,
                  SheetOrders& so) {
    base::GridIndex* grid = engine.grid(sheet);
    if (!cell || !grid || grid->pos_of(*cell) || engine.mirror->sheet_of(*cell) || so.has_entry(*cell)) return;
    auto pos = so.claimed_place(*cell, named_at);
    if (!pos || pos->row >= model::kMaxRows || pos->col >= model::kMaxCols) return;
    if (auto there = grid->cell_at(pos->row, pos->col); there && *there != *cell) return;
    if (auto there = engine.mirror->cell_id_at(sheet, pos->row, pos->col); there && *there != *cell) return;
    // An identity "cellGrid" names here that claims the place too wins it
    // (content first, then the document's own order).
    if (auto named = so.cell_at(*pos); named && *named != *cell && so.claimed_place(*named, pos) == pos) return;
    if (!grid->bind_cell_id(*cell, pos->row, pos->col)) return;
    mirror::place_empty_cell(*engine.mirror, sheet, *cell, pos->row, pos->col);
    touched.push_back(sheet);
  };
  auto settled = [&](base::SheetId sheet) {
    return std::find(reloaded.begin(), reloaded.end(), sheet) != reloaded.end() || !engine.mirror->sheet(sheet);
  };
  for (const document::KeyChange& k : c.cell_pos) {
    if (k.removed || !k.key || settled(k.sheet_id)) continue;
    auto raw = parse_hex_id128(*k.key);
    bind(k.sheet_id, raw ? std::optional(base::CellId{*raw}) : std::nullopt, std::nullopt,
         orders_of(orders, engine, k.sheet_id));
  }
  for (const document::KeyChange& k : c.cell_grid) {
    if (k.removed || !k.key || settled(k.sheet_id)) continue;
    SheetOrders& so = orders_of(orders, engine, k.sheet_id);
    auto at = so.place_of_key(*k.key);
    if (at) bind(k.sheet_id, so.cell_at(*at), at, so);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (base::SheetId sheet : touched) refresh_sheet_merge_cache(engine, sheet);
}

}  // namespace

std::expected<AppliedChanges, ComputeError> apply_observed_changes(StorageEngine& engine) {
  AppliedChanges out;
  out.changes = document::take_observed_changes(*engine.undo->change_log);
  const document::ObservedChanges& c = out.changes;
  if (c.empty()) return out;

  bool sheet_set_changed = false;
  for (base::SheetId s : c.sheets_added)
    if (!engine.grids.contains(s) && document::get_sheet_map(engine.storage.sheets, base::id_hex(s)))
      sheet_set_changed = true;
  for (base::SheetId s : c.sheets_removed)
    if (engine.grids.contains(s)) sheet_set_changed = true;
  // A changed sheet set rebuilds the compute state from the document (new
  // sheets get their grid and layout there); sheets whose rows, columns or
  // cell places moved are reloaded whole; the batch's other structure still
  // applies afterwards.
  const std::vector<base::SheetId> reload = sheet_set_changed ? std::vector<base::SheetId>{} : sheets_to_reload(engine, c);
  RemoteCellApplier apply_cells = [&](std::vector<document::CellChange> cells) {
    return apply_remote_cell_changes(engine, cells);
  };
  // Renamed sheets first: the cells' rewritten formulas name the new names.
  std::vector<base::SheetId> renamed;
  for (const auto& k : c.meta)
    if (k.key == document::key::kName) renamed.push_back(k.sheet_id);
  const std::vector<base::CellId> naming = sheet_set_changed ? std::vector<base::CellId>{}
                                                             : apply_sheet_name_changes(engine, renamed);
  if (!sheet_set_changed) bind_claimed_places(engine, c, reload);
  // Cycles are evaluated, and workbook names bound, in tab order.
  if (c.sheet_order_changed) refresh_scheduler_sheet_order(engine);
  scheduler::RecalcOutcome result = sheet_set_changed ? rebuild_after_sheet_set_change(engine, c.sheets_removed)
                                                     : apply_cell_and_order_changes(engine, c, reload, apply_cells);
  if (!result) return std::unexpected(result.error());
  if (!naming.empty()) {
    auto more = scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, naming);
    if (!more) return std::unexpected(more.error());
    merge_recalc_results(*result, std::move(*more));
  }
  out.result = std::move(*result);
  // Literal cells of reloaded sheets: a full recalculation lists formulas only.
  if (!reload.empty()) {
    std::vector<document::CellChange> reloaded;
    for (const auto& ch : c.cells)
      if (std::find(reload.begin(), reload.end(), ch.sheet_id) != reload.end()) reloaded.push_back(ch);
    report_rebuilt_cells(engine, reloaded, out.result);
  }
  if (auto done = apply_observed_structure(engine, c, out.result); !done) return std::unexpected(done.error());
  // A peer's (or an undo's) conditional-format edits: the sheet's results again.
  std::vector<base::SheetId> cf_sheets;
  for (const document::KeyChange& k : c.conditional_format) cf_sheets.push_back(k.sheet_id);
  std::sort(cf_sheets.begin(), cf_sheets.end());
  cf_sheets.erase(std::unique(cf_sheets.begin(), cf_sheets.end()), cf_sheets.end());
  for (base::SheetId sheet : cf_sheets)
    if (engine.mirror->sheet(sheet)) refresh_sheet_cf_cache(engine, sheet);
  if (c.workbook_settings) {
    auto followed = load_engine_settings(engine);
    if (!followed) return std::unexpected(followed.error());
    merge_recalc_results(out.result, std::move(*followed));
  }
  if (c.theme) follow_workbook_theme(engine);
  if (c.custom_cell_styles) load_custom_cell_styles(engine);
  return out;
}

namespace {

// The cells of a peer's (or an undo's) format changes that their sheet's grid
// places, drawn again per sheet in order of first appearance.
KeyedPatches format_patch_entries(StorageEngine& engine, std::span<const document::CellKeyChange> properties) {
  std::vector<std::pair<base::SheetId, std::vector<RenderedCell>>> by_sheet;
  for (const auto& p : properties) {
    const base::GridIndex* grid = engine.grid(p.sheet_id);
    auto pos = grid ? grid->pos_of(p.cell_id) : std::nullopt;
    if (!pos) continue;
    auto it = std::find_if(by_sheet.begin(), by_sheet.end(), [&](const auto& e) { return e.first == p.sheet_id; });
    if (it == by_sheet.end()) it = by_sheet.insert(by_sheet.end(), {p.sheet_id, {}});
    it->second.push_back({p.cell_id, pos->row, pos->col});
  }
  KeyedPatches out;
  for (const auto& [sheet, cells] : by_sheet)
    for (auto& entry : cells_patch_entries(engine, sheet, cells)) out.push_back(std::move(entry));
  return out;
}

}  // namespace

namespace {

std::expected<AppliedChanges, ComputeError> applied_or_rebuilt(StorageEngine& engine) {
  auto applied = apply_observed_changes(engine);
  // Whatever was half applied is replaced by the document's state.
  if (!applied) (void)rebuild_from_document(engine);
  return applied;
}

}  // namespace

std::expected<SetCellReply, ComputeError> resync_from_document(StorageEngine& engine) {
  auto applied = applied_or_rebuilt(engine);
  if (!applied) return std::unexpected(applied.error());
  SetCellReply reply;
  // The recalculated cells' patches first, then the cells whose format
  // changed, drawn again; one viewport may get one of each.
  set_pending_recalc(engine, applied->result);
  KeyedPatches entries = take_viewport_patch_entries(engine);
  for (auto& more : format_patch_entries(engine, applied->changes.properties))
    entries.push_back(std::move(more));
  reply.patches = frame_viewport_patches(entries);
  reply.result.recalc = std::move(applied->result);
  fill_change_lists(engine, applied->changes, reply.result);
  return reply;
}

std::expected<MutationResult, ComputeError> follow_own_writes(StorageEngine& engine) {
  auto applied = applied_or_rebuilt(engine);
  if (!applied) return std::unexpected(applied.error());
  set_pending_recalc(engine, applied->result);
  MutationResult out;
  out.recalc = std::move(applied->result);
  fill_change_lists(engine, applied->changes, out);
  return out;
}

}  // namespace storage
