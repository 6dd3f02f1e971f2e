#include "storage/remote_structure.h"

#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "document/keys.h"
#include "document/reads.h"
#include "document/stored_tables.h"
#include "formula/normalize.h"
#include "mirror/name_index.h"
#include "mirror/resolvers.h"
#include "mirror/table_records.h"
#include "scheduler/hidden_row_readers.h"
#include "scheduler/registration.h"
#include "storage/compute_sheets.h"
#include "storage/defined_name_setup.h"
#include "storage/displaced_cells.h"
#include "storage/formula_conversion.h"
#include "storage/merges.h"
#include "storage/pending_changes.h"
#include "storage/resync.h"
#include "storage/sheet_meta.h"
#include "storage/tables.h"

namespace storage {

namespace key = document::key;
using scheduler::RecalcOutcome;
using scheduler::RecalcResult;
using values::ComputeError;

namespace {

std::optional<crdt::MapRef> sheet_submap(const StorageEngine& e, SheetId sheet, std::string_view k) {
  return document::get_sheet_submap(e.storage.sheets, base::id_hex(sheet), k);
}

template <class T>
std::vector<T> distinct_in_order(std::vector<T> items) {
  boost::unordered_flat_set<T, base::IdHash> seen;
  std::vector<T> out;
  for (const T& t : items)
    if (seen.insert(t).second) out.push_back(t);
  return out;
}

std::vector<SheetId> distinct_sheets(std::span<const document::KeyChange> changes) {
  std::vector<SheetId> sheets;
  for (const auto& c : changes) sheets.push_back(c.sheet_id);
  return distinct_in_order(std::move(sheets));
}

// Changed cells the result does not list yet; the rest of `from` as merged.
void append_new_cells(RecalcResult& into, RecalcResult&& from) {
  boost::unordered_flat_set<std::string> listed;
  for (const auto& c : into.changed_cells) listed.insert(c.sheet_id + ":" + c.cell_id);
  std::erase_if(from.changed_cells, [&](const auto& c) { return !listed.insert(c.sheet_id + ":" + c.cell_id).second; });
  merge_recalc_results(into, std::move(from));
}

// Where the document puts a "cellPos" value, through the sheet's grid.
std::optional<base::GridPos> grid_pos_of_key(const base::GridIndex& grid, std::string_view grid_key) {
  auto parts = document::split_grid_key(grid_key);
  if (!parts) return std::nullopt;
  auto row_id = parse_hex_id128(parts->first);
  auto col_id = parse_hex_id128(parts->second);
  if (!row_id || !col_id) return std::nullopt;
  auto row = grid.row_of(base::RowId{*row_id});
  auto col = grid.col_of(base::ColId{*col_id});
  if (!row || !col) return std::nullopt;
  return base::GridPos{*row, *col};
}

// Whether the sheet must be read whole to place its cells as the document
// does. The remote-cell path handles the common cases alone: an identity
// taking a free place that "cellGrid" gives it, and one leaving its place
// with its content. Anything else that moves a cell, contests a place
// (two identities claiming one position), or touches an identity that
// holds or lost a contested place is settled by reading the sheet, so the
// live engine places cells exactly as a rebuild from the document does.
bool needs_reload(const StorageEngine& e, SheetId sheet, const document::ObservedChanges& changes,
                  const boost::unordered_flat_set<base::CellId, base::IdHash>& touched) {
  auto git = e.grids.find(sheet);
  if (git == e.grids.end() || !git->second) return false;
  const base::GridIndex& grid = *git->second;
  auto cell_pos = sheet_submap(e, sheet, key::kCellPos);
  auto cell_grid = sheet_submap(e, sheet, key::kCellGrid);
  auto doc_pos_of = [&](base::CellId id) -> std::optional<base::GridPos> {
    if (!cell_pos) return std::nullopt;
    auto text = string_at(*cell_pos, base::id_hex(id));
    return text ? grid_pos_of_key(grid, *text) : std::nullopt;
  };
  auto grid_names = [&](base::GridPos pos) -> std::optional<base::CellId> {
    if (!cell_grid || pos.row >= grid.row_ids().size() || pos.col >= grid.col_ids().size()) return std::nullopt;
    auto text = string_at(*cell_grid, base::id_hex(grid.row_ids()[pos.row]) + ":" + base::id_hex(grid.col_ids()[pos.col]));
    auto id = text ? parse_hex_id128(*text) : std::nullopt;
    if (!id) return std::nullopt;
    return base::CellId{*id};
  };
  boost::unordered_flat_set<base::CellId, base::IdHash> holders;
  for (const auto& [loser, holder] : e.unplaced) holders.insert(holder);
  auto contested = [&](base::CellId id) { return e.unplaced.contains(id) || holders.contains(id); };
  // A place the identity may take alone: nothing else stands or is named there.
  auto free_for = [&](base::CellId id, base::GridPos pos) {
    auto there = grid.cell_at(pos.row, pos.col);
    if (there && *there != id) return false;
    auto named = grid_names(pos);
    return !named || *named == id;
  };

  for (const auto& c : changes.cells) {
    if (c.sheet_id != sheet) continue;
    if (contested(c.cell_id)) return true;
    if (c.removed) continue;
    auto doc_pos = doc_pos_of(c.cell_id);
    if (!doc_pos) continue;
    auto placed = grid.pos_of(c.cell_id);
    if (placed && placed != doc_pos) return true;
    if (!free_for(c.cell_id, *doc_pos)) return true;
  }
  for (const auto& c : changes.cell_pos) {
    if (c.sheet_id != sheet) continue;
    if (!c.key) return true;
    auto raw = parse_hex_id128(*c.key);
    if (!raw) continue;
    const base::CellId cell{*raw};
    if (contested(cell)) return true;
    auto doc_pos = doc_pos_of(cell);
    auto placed = grid.pos_of(cell);
    if (placed == doc_pos) continue;
    if (!placed) {
      if (!free_for(cell, *doc_pos)) return true;
      continue;
    }
    if (!doc_pos && touched.contains(cell)) continue;
    return true;
  }
  for (const auto& c : changes.cell_grid) {
    if (c.sheet_id != sheet) continue;
    if (!c.key) return true;
    auto pos = grid_pos_of_key(grid, *c.key);
    if (!pos) continue;
    auto named = grid_names(*pos);
    auto placed = grid.cell_at(pos->row, pos->col);
    if (placed == named) continue;
    if (named && contested(*named)) return true;
    if (!placed && named && doc_pos_of(*named) == pos) continue;
    if (placed && !named && (doc_pos_of(*placed) == pos || touched.contains(*placed))) continue;
    return true;
  }
  return false;
}

std::optional<std::size_t> reload_tables(StorageEngine& engine);

}  // namespace

std::optional<std::uint32_t> resolve_axis_id_key(const GridMap& grids, SheetId sheet, std::string_view key, ChangeAxis axis) {
  auto id = parse_hex_id128(key);
  if (!id) return std::nullopt;
  auto it = grids.find(sheet);
  if (it == grids.end() || !it->second) return std::nullopt;
  return axis == ChangeAxis::Row ? it->second->row_of(base::RowId{*id}) : it->second->col_of(base::ColId{*id});
}

std::vector<SheetId> sheets_to_reload(const StorageEngine& engine, const document::ObservedChanges& changes) {
  std::vector<SheetId> out = changes.order_changed;
  std::vector<SheetId> moved;
  for (const auto& c : changes.cells) moved.push_back(c.sheet_id);
  for (const auto& c : changes.cell_grid) moved.push_back(c.sheet_id);
  for (const auto& c : changes.cell_pos) moved.push_back(c.sheet_id);
  moved = distinct_in_order(std::move(moved));
  if (!moved.empty()) {
    boost::unordered_flat_set<base::CellId, base::IdHash> touched;
    for (const auto& c : changes.cells) touched.insert(c.cell_id);
    for (SheetId sheet : moved)
      if (needs_reload(engine, sheet, changes, touched)) out.push_back(sheet);
  }
  return distinct_in_order(std::move(out));
}

RecalcOutcome apply_cell_and_order_changes(StorageEngine& engine, const document::ObservedChanges& changes,
                                           std::span<const SheetId> reload, const RemoteCellApplier& apply_cells) {
  if (!reload.empty()) return reload_sheets_and_recalc(engine, reload, changes, apply_cells);
  if (changes.cells.empty()) return RecalcResult{};
  return apply_cells(changes.cells);
}

RecalcOutcome reload_sheets_and_recalc(StorageEngine& engine, std::span<const SheetId> sheets,
                                       const document::ObservedChanges& changes, const RemoteCellApplier& apply_cells) {
  auto mute = mute_observers(engine);
  scheduler::Scheduler& s = *engine.scheduler;
  mirror::CellMirror& m = *engine.mirror;
  struct Formula {
    SheetId sheet;
    base::CellId cell;
    std::string text;  // as stored
    bool has_identity = false;
  };
  struct Before {
    mirror::FormulaPtr identity;
    std::string text;  // as registered
  };
  std::vector<Formula> formulas;
  boost::unordered_flat_set<base::CellId, base::IdHash> formula_cells;
  boost::unordered_flat_map<base::CellId, Before, base::IdHash> before;
  std::vector<SheetId> reloaded;
  DisplacedCells displaced;
  // Every sheet is read and checked before anything changes: a peer's orders
  // may reach past the largest sheet.
  std::vector<std::pair<SheetId, model::SheetSnapshot>> read;
  for (SheetId sheet : sheets) {
    auto snapshot = document::read_sheet_from_document(engine.storage, sheet, &displaced);
    if (!snapshot) continue;
    // A name a peer's edit left unreadable keeps the one the sheet has.
    if (const mirror::SheetMirror* old = m.sheet(sheet); old && snapshot->name.empty()) snapshot->name = old->name;
    if (auto ok = model::check_sheet_snapshot(*snapshot); !ok) return std::unexpected(ok.error());
    read.emplace_back(sheet, std::move(*snapshot));
  }
  // The reloaded sheets' contested places are settled afresh.
  boost::unordered::erase_if(engine.unplaced, [&](const auto& entry) {
    auto owner = m.sheet_of(entry.second);
    return !owner || std::find(sheets.begin(), sheets.end(), *owner) != sheets.end();
  });
  for (const auto& [loser, holder] : displaced) engine.unplaced.insert_or_assign(loser, holder);
  for (auto& [sheet, read_snapshot] : read) {
    model::SheetSnapshot* snapshot = &read_snapshot;
    if (const mirror::SheetMirror* old = m.sheet(sheet))
      for (const auto& [cell, record] : old->records) {
        auto text = s.formula_texts.find(cell);
        if (record.has_formula() || text != s.formula_texts.end())
          before.insert_or_assign(cell, Before{record.formula, text != s.formula_texts.end() ? text->second : ""});
      }
    auto grid = load_grid_index(engine.storage, sheet, *snapshot, engine.id_allocator);
    if (!grid) return std::unexpected(grid.error());
    // In place: holders of the sheet's grid keep a valid one.
    if (base::GridIndex* held = engine.grid(sheet)) *held = std::move(**grid);
    else engine.grids.insert_or_assign(sheet, std::move(*grid));
    for (const auto& cell : snapshot->cells) {
      auto id = cell.cell_id.get();
      if (!cell.formula || !id) continue;
      formulas.push_back({sheet, base::CellId{*id}, std::string(cell.formula->view()), static_cast<bool>(cell.identity_formula)});
      formula_cells.insert(base::CellId{*id});
    }
    // Cells cut from another sheet and pasted here leave that sheet first.
    for (const auto& cell : snapshot->cells)
      if (auto id = cell.cell_id.get()) release_moved_cell(engine, sheet, base::CellId{*id});
    const std::uint32_t rows = snapshot->rows, cols = snapshot->cols;
    m.remove_sheet(sheet);
    if (auto loaded = m.load_sheet(std::move(*snapshot)); !loaded) continue;
    load_mirror_hidden_rows(m, engine.storage, sheet);
    engine.layouts.insert_or_assign(sheet, build_layout_index(engine.storage, sheet, rows, cols, engine.grid(sheet)));
    reloaded.push_back(sheet);
  }

  // Formulas that lost their cell or their formula on a reloaded sheet.
  for (const auto& [cell, b] : before)
    if (!formula_cells.contains(cell)) scheduler::unregister_formula(s, m, cell);
  std::vector<std::string> names;
  for (const auto& [id, sm] : m.sheets()) names.push_back(sm->name);
  // A stored text without identity form is read where the cells stand now,
  // unless it is the text the cell already had: its identities then still
  // say what it meant (the text predates the move). Identities that lost
  // their place read the cell that holds it. Every formula is then
  // registered afresh from its identity form at the current places, so
  // formulas the batch changed on these sheets take effect.
  // A former identity form holds only while every cell it names still has a
  // place (or a holder of it): one that an undo or a peer took away reads
  // nothing here, while a reload reads the text where the cells stand.
  auto all_placed = [&](const formula::IdentityFormula& identity) {
    auto placed = [&](base::CellId id) {
      if (displaced.contains(id) || m.sheet_of(id)) return true;
      return std::any_of(engine.grids.begin(), engine.grids.end(),
                         [&](const auto& g) { return g.second && g.second->pos_of(id).has_value(); });
    };
    return !names_cell_where(identity, [&](base::CellId id) { return !placed(id); });
  };
  for (Formula& f : formulas) {
    // A stored identity form naming a cell that has no place is read as text.
    if (const formula::IdentityFormula* held = f.has_identity ? m.formula_of(f.cell) : nullptr) {
      mirror::MirrorReferenceDisplay display(m, f.sheet);
      if (!identity_form_readable(*held, display)) {
        f.has_identity = false;
        before.erase(f.cell);
      }
    }
    if (!f.has_identity) {
      std::string prefixed = f.text;
      if (prefixed.empty() || prefixed.front() != '=') prefixed.insert(prefixed.begin(), '=');
      auto b = before.find(f.cell);
      if (b != before.end() && b->second.identity && all_placed(*b->second.identity) &&
          formula::normalize_formula_text(prefixed, names) == b->second.text)
        m.set_formula(f.cell, b->second.identity);
      else if (auto identity = to_identity_formula(engine, f.sheet, prefixed))
        m.set_formula(f.cell, std::make_shared<const formula::IdentityFormula>(std::move(*identity)));
    }
    retarget_displaced(m, f.cell, displaced);
    register_formula_from_identity(engine, f.cell, f.sheet, std::move(f.text), true);
  }
  // Formulas elsewhere that bound an identity which lost its place.
  rebind_displaced(engine, displaced, true);

  const boost::unordered_flat_set<SheetId, base::IdHash> reloaded_set(reloaded.begin(), reloaded.end());
  std::vector<document::CellChange> others;
  for (const auto& c : changes.cells)
    if (!reloaded_set.contains(c.sheet_id) &&
        std::find(sheets.begin(), sheets.end(), c.sheet_id) == sheets.end())
      others.push_back(c);
  RecalcResult cell_result;
  if (!others.empty()) {
    auto applied = apply_cells(std::move(others));
    if (!applied) return applied;
    cell_result = std::move(*applied);
  }

  // Names are held as A1 text: read again at the places rows and cells now have.
  register_document_names(engine);
  auto main = scheduler::rebuild_graph_and_recalc(s, m);
  if (!main) return main;
  refresh_all_cf_caches(engine);
  // Corner cells of merges may stand elsewhere now.
  for (SheetId sheet : reloaded) refresh_sheet_merge_cache(engine, sheet);
  // The host's viewports of a reloaded sheet are drawn again whole.
  for (SheetId sheet : reloaded) add_viewport_cells_as_changes(engine, sheet, *main);
  merge_recalc_results(*main, std::move(cell_result));
  return main;
}

RecalcOutcome rebuild_after_sheet_set_change(StorageEngine& engine, std::span<const SheetId> removed) {
  // A peer's sheets pass the snapshot rules before anything changes.
  document::DisplacedCells unplaced;
  auto snapshot = document::snapshot_from_document(engine.storage, &unplaced);
  if (!snapshot) return std::unexpected(snapshot.error());
  if (auto ok = model::check_snapshot(*snapshot); !ok) return std::unexpected(ok.error());
  engine.unplaced = std::move(unplaced);
  for (SheetId sheet : removed) {
    engine.grids.erase(sheet);
    engine.layouts.erase(sheet);
    engine.merge_cache.erase(sheet);
    engine.cf_caches.erase(sheet);
  }
  // Sheets the document lists but the engine does not hold yet get their
  // grid and layout here; registration binds through the grids.
  for (const auto& sheet : snapshot->sheets) {
    auto id = sheet.id.get();
    if (!id) return std::unexpected(ComputeError::uuid_parse(id.error()));
    const SheetId sid{*id};
    if (engine.grid(sid) == nullptr) {
      auto grid = load_grid_index(engine.storage, sid, sheet, engine.id_allocator);
      if (!grid) return std::unexpected(grid.error());
      engine.grids.insert_or_assign(sid, std::move(*grid));
      engine.layouts.insert_or_assign(sid, build_layout_index(engine.storage, sid, sheet.rows, sheet.cols, engine.grid(sid)));
    }
  }
  auto mute = mute_observers(engine);
  const SchedulerSettings settings = engine.scheduler ? SchedulerSettings::of(*engine.scheduler) : SchedulerSettings{};
  auto result = initialize_scheduler(engine, *snapshot, &settings);
  if (!result) return result;
  // Tables kept as maps come back with what the snapshot form leaves out.
  // Formulas read only the tables' defining ranges, columns and rows: when
  // those came through the snapshot as they are, nothing needs registering
  // again.
  const std::vector<model::TableDef> read_defs = engine.mirror->table_defs();
  if (reload_tables(engine).value_or(0) == 0 || engine.mirror->table_defs() == read_defs) return result;
  auto again = scheduler::rebuild_graph_and_recalc(*engine.scheduler, *engine.mirror);
  if (!again) return again;
  append_new_cells(*result, std::move(*again));
  return result;
}

void apply_row_height_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  for (const auto& c : changes) {
    if (!c.key) continue;
    auto row = resolve_axis_id_key(engine.grids, c.sheet_id, *c.key, ChangeAxis::Row);
    auto layout = engine.layouts.find(c.sheet_id);
    if (!row || layout == engine.layouts.end()) continue;
    const double px = c.removed ? default_row_height_px(read_sheet_meta(engine.storage, c.sheet_id))
                                : row_height_px(read_stored_row_height(engine.storage, c.sheet_id, *row, engine.grid(c.sheet_id)));
    layout->second.rows.set_size(*row, px);
  }
}

// A new default size redraws every row or column without its own size: the
// sheet's layout is built again from the document.
void rebuild_sheet_layout(StorageEngine& engine, SheetId sheet) {
  auto layout = engine.layouts.find(sheet);
  if (layout == engine.layouts.end()) return;
  const auto rows = static_cast<std::uint32_t>(layout->second.rows.count());
  const auto cols = static_cast<std::uint32_t>(layout->second.cols.count());
  layout->second = build_layout_index(engine.storage, sheet, rows, cols, engine.grid(sheet));
}

void apply_default_size_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  for (const auto& c : changes) {
    if (c.key && *c.key != document::key::kDefaultRowHeight && *c.key != document::key::kDefaultColWidth) continue;
    rebuild_sheet_layout(engine, c.sheet_id);
  }
}

void apply_col_width_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  for (const auto& c : changes) {
    if (!c.key) continue;
    auto col = resolve_axis_id_key(engine.grids, c.sheet_id, *c.key, ChangeAxis::Col);
    auto layout = engine.layouts.find(c.sheet_id);
    if (!col || layout == engine.layouts.end()) continue;
    const double px = c.removed ? default_col_width_px(read_sheet_meta(engine.storage, c.sheet_id))
                                : col_width_px(read_stored_col_width(engine.storage, c.sheet_id, *col, engine.grid(c.sheet_id)));
    layout->second.cols.set_size(*col, px);
  }
}

std::vector<SheetId> apply_hidden_row_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  std::vector<SheetId> changed;
  for (const auto& c : changes) {
    auto row = c.key ? parse_index_key(*c.key) : std::nullopt;
    if (!row) continue;
    // The document decides, whatever the change says.
    const bool hidden = is_row_hidden(engine.storage, c.sheet_id, *row);
    if (auto layout = engine.layouts.find(c.sheet_id); layout != engine.layouts.end()) {
      if (hidden) layout->second.rows.hide(*row);
      else layout->second.rows.unhide(*row);
    }
    if (engine.mirror->sheet(c.sheet_id) != nullptr && engine.mirror->row_hidden(c.sheet_id, *row) != hidden) {
      engine.mirror->set_row_hidden(c.sheet_id, *row, hidden);
      changed.push_back(c.sheet_id);
    }
  }
  return distinct_in_order(std::move(changed));
}

void apply_hidden_col_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  for (const auto& c : changes) {
    auto col = c.key ? parse_index_key(*c.key) : std::nullopt;
    if (!col) continue;
    const bool hidden = is_col_hidden(engine.storage, c.sheet_id, *col);
    if (auto layout = engine.layouts.find(c.sheet_id); layout != engine.layouts.end()) {
      if (hidden) layout->second.cols.hide(*col);
      else layout->second.cols.unhide(*col);
    }
  }
}

void apply_merge_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  for (SheetId sheet : distinct_sheets(changes)) refresh_sheet_merge_cache(engine, sheet);
}

namespace {

// The table list as the document holds it; how many entries were maps (the
// form whose details a snapshot does not carry), none without a "tables" map.
std::optional<std::size_t> reload_tables(StorageEngine& engine) {
  if (!crdt::as_map(engine.storage.workbook.get(key::kTables))) return std::nullopt;
  boost::unordered_flat_set<std::string> current;
  std::size_t maps = 0;
  for (document::TableEntry& entry : document::read_table_entries(engine.storage.workbook)) {
    mirror::TableRecord record;
    if (auto* stored = std::get_if<model::StoredTable>(&entry)) {
      // A table without a name or a sheet cannot be referred to.
      if (stored->name.empty() || !base::parse_uuid(stored->sheet_id)) continue;
      record = mirror::table_record_from_stored(*stored);
      ++maps;
    } else {
      record = mirror::table_record_from_def(std::get<model::TableDef>(entry));
    }
    current.insert(mirror::name_key(record.name));
    mirror::upsert_eval_table(*engine.mirror, std::move(record));
  }
  std::vector<std::string> gone;
  for (const auto& t : engine.mirror->table_records())
    if (!current.contains(mirror::name_key(t.name))) gone.push_back(t.name);
  for (const auto& t : engine.mirror->table_defs())
    if (!current.contains(mirror::name_key(t.name))) gone.push_back(t.name);
  for (const auto& name : gone) mirror::remove_eval_table(*engine.mirror, name);
  return maps;
}

}  // namespace

bool apply_table_changes(StorageEngine& engine, std::span<const document::TableChange> changes) {
  if (changes.empty() || !reload_tables(engine)) return false;
  reregister_structured_formulas(engine);
  return true;
}

bool apply_defined_name_changes(StorageEngine& engine, std::span<const document::KeyChange> changes) {
  if (changes.empty()) return false;
  register_document_names(engine);
  return true;
}

std::expected<void, ComputeError> apply_observed_structure(StorageEngine& engine,
                                                           const document::ObservedChanges& changes,
                                                           RecalcResult& result) {
  auto mute = mute_observers(engine);
  apply_default_size_changes(engine, changes.meta);
  apply_row_height_changes(engine, changes.row_heights);
  apply_col_width_changes(engine, changes.col_widths);
  const std::vector<SheetId> hidden = apply_hidden_row_changes(engine, changes.hidden_rows);
  apply_hidden_col_changes(engine, changes.hidden_cols);
  apply_merge_changes(engine, changes.merges);
  const bool tables = apply_table_changes(engine, changes.tables);
  const bool names = apply_defined_name_changes(engine, changes.named_ranges);
  if (!tables && !names) {
    if (hidden.empty()) return {};
    auto again = scheduler::recalc_hidden_row_readers(*engine.scheduler, *engine.mirror, hidden);
    if (!again) return std::unexpected(again.error());
    append_new_cells(result, std::move(*again));
    return {};
  }
  // Precedents of formulas that read a name or a table were taken from the
  // old definitions.
  auto again = scheduler::rebuild_graph_and_recalc(*engine.scheduler, *engine.mirror);
  if (!again) return std::unexpected(again.error());
  append_new_cells(result, std::move(*again));
  return {};
}

}  // namespace storage
