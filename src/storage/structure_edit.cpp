#include "storage/structure_edit.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/col_letters.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "formula/identity.h"
#include "json/spec.h"
#include "mirror/resolvers.h"
#include "scheduler/line_insertion.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/defined_name_setup.h"
#include "storage/formula_conversion.h"
#include "storage/merges.h"
#include "storage/pending_changes.h"
#include "storage/sheet_dimensions.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/sheet_view_settings.h"

namespace model {
std::expected<StructureChange, json::Error> read_argument_record(std::type_identity<StructureChange>, json::Cursor& c) {
  return json::read<StructureChange>(c);
}
}  // namespace model

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;
using scheduler::RecalcOutcome;

// One axis of a sheet: its identities in the grid index, its order and hidden
// flags in the document, its limit.
struct Axis {
  bool rows = true;
  std::string_view order_key() const { return rows ? key::kRowOrder : key::kColOrder; }
  std::string_view hidden_key() const { return rows ? key::kHiddenRows : key::kHiddenCols; }
  std::uint32_t limit() const { return rows ? base::kMaxRows : base::kMaxCols; }
  std::string_view plural() const { return rows ? "rows" : "columns"; }
  std::size_t count(const base::GridIndex& g) const { return rows ? g.row_ids().size() : g.col_ids().size(); }
  std::uint32_t line(base::GridPos p) const { return rows ? p.row : p.col; }
  base::GridPos with_line(base::GridPos p, std::uint32_t line) const {
    (rows ? p.row : p.col) = line;
    return p;
  }
};

// Every bound cell at or past line `from` moves by `delta` lines: all taken
// out first, then put back, so no moved cell overwrites one not yet moved.
void shift_bound_cells(base::GridIndex& grid, Axis axis, std::uint32_t from, std::int64_t delta) {
  std::vector<std::pair<base::CellId, base::GridPos>> moved;
  for (const auto& [pos, cell] : grid.pos_to_id())
    if (axis.line(pos) >= from) moved.emplace_back(cell, pos);
  for (const auto& [cell, pos] : moved) grid.unbind_cell_id(cell);
  for (const auto& [cell, pos] : moved) {
    const auto line = static_cast<std::uint32_t>(std::int64_t{axis.line(pos)} + delta);
    const base::GridPos to = axis.with_line(pos, line);
    grid.bind_cell_id(cell, to.row, to.col);
  }
}

// The hidden flags kept under line numbers follow the lines: `moved` maps an
// old line to its new one, or to none when the line went.
template <class F>
void move_hidden_flags(StorageEngine& engine, crdt::Txn& txn, const crdt::MapRef& sheet_map, base::SheetId sheet,
                       Axis axis, F&& moved) {
  auto map = crdt::as_map(sheet_map.get(axis.hidden_key()));
  if (!map) return;
  const std::vector<std::uint32_t> before = read_hidden_indexes(engine.storage, sheet, axis.rows);
  std::set<std::uint32_t> after;
  for (std::uint32_t i : before)
    if (auto to = moved(i)) after.insert(*to);
  for (std::uint32_t i : before)
    if (!after.contains(i)) map->remove(txn, std::to_string(i));
  std::vector<std::uint32_t> set;
  for (std::uint32_t i : after)
    if (!std::binary_search(before.begin(), before.end(), i)) set.push_back(i);
  document::write_hidden_flags(txn, *map, set, true);
}

struct Prepared {
  model::StructureChange applied;  // as handed to the mirror
  std::vector<base::CellId> removed;  // cells whose formulas go
  std::vector<base::CellId> reparsed;  // formulas over whole rows or columns, parsed again
};

std::expected<Prepared, ComputeError> insert_lines(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                                   base::GridIndex& grid, Axis axis, std::uint32_t at,
                                                   std::uint32_t count) {
  const std::size_t n = axis.count(grid);
  if (n + count > axis.limit())
    return std::unexpected(ComputeError::invalid_input(fmt::format(
        "Cannot insert {} {} at index {}: the sheet has {} and holds at most {}", count, axis.plural(), at, n,
        axis.limit())));
  const auto p = static_cast<std::uint32_t>(std::min<std::size_t>(at, n));
  std::vector<base::Id128> ids;
  ids.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto id = grid.allocator()->allocate();
    if (!id) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    ids.push_back(*id);
  }
  shift_bound_cells(grid, axis, p, count);
  std::vector<crdt::Input> texts;
  texts.reserve(count);
  for (const auto& id : ids) texts.emplace_back(base::id_hex(id));
  Prepared out;
  if (axis.rows) {
    std::vector<base::RowId> add(ids.begin(), ids.end());
    grid.splice_rows(p, 0, add);
    out.applied = model::InsertRows{p, count, std::move(add)};
  } else {
    std::vector<base::ColId> add(ids.begin(), ids.end());
    grid.splice_cols(p, 0, add);
    out.applied = model::InsertCols{p, count, std::move(add)};
  }
  if (auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet))) {
    if (auto order = crdt::as_array(sm->get(axis.order_key())); order && count > 0)
      (void)order->insert(txn, std::min<std::size_t>(p, order->size()), std::move(texts));
    move_hidden_flags(engine, txn, *sm, sheet, axis,
                      [&](std::uint32_t i) { return std::optional(i >= p ? i + count : i); });
  }
  return out;
}

std::expected<Prepared, ComputeError> delete_lines(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                                   base::GridIndex& grid, Axis axis, std::uint32_t at,
                                                   std::uint32_t count) {
  const std::size_t n = axis.count(grid);
  if (std::uint64_t{at} + count > n)
    return std::unexpected(ComputeError::invalid_input(
        fmt::format("Cannot delete {} rows/cols from index {}: only {} exist", count, at, n)));
  const std::uint32_t end = at + count;
  // The deleted cells with their grid keys, taken before anything moves.
  std::vector<std::pair<base::CellId, std::string>> deleted;
  for (const auto& [pos, cell] : grid.pos_to_id()) {
    const std::uint32_t line = axis.line(pos);
    if (line < at || line >= end) continue;
    std::string grid_key;
    if (pos.row < grid.row_ids().size() && pos.col < grid.col_ids().size())
      grid_key = base::id_hex(grid.row_ids()[pos.row]) + ":" + base::id_hex(grid.col_ids()[pos.col]);
    deleted.emplace_back(cell, std::move(grid_key));
  }
  for (const auto& [cell, k] : deleted) grid.unbind_cell_id(cell);
  shift_bound_cells(grid, axis, end, -std::int64_t{count});
  if (axis.rows) grid.splice_rows(at, count, {});
  else grid.splice_cols(at, count, {});

  Prepared out;
  std::vector<base::CellId> ids;
  ids.reserve(deleted.size());
  for (const auto& [cell, k] : deleted) ids.push_back(cell);
  out.removed = ids;
  if (axis.rows) out.applied = model::DeleteRows{at, count, std::move(ids)};
  else out.applied = model::DeleteCols{at, count, std::move(ids)};

  if (auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet))) {
    if (auto order = crdt::as_array(sm->get(axis.order_key())); order && at < order->size())
      (void)order->remove(txn, at, std::min<std::size_t>(count, order->size() - at));
    auto cells = crdt::as_map(sm->get(key::kCells));
    auto cell_grid = crdt::as_map(sm->get(key::kCellGrid));
    auto cell_pos = crdt::as_map(sm->get(key::kCellPos));
    for (const auto& [cell, grid_key] : deleted) {
      const std::string hex = base::id_hex(cell);
      if (cells && cells->contains(hex)) cells->remove(txn, hex);
      if (cell_pos && cell_pos->contains(hex)) cell_pos->remove(txn, hex);
      if (cell_grid && !grid_key.empty() && cell_grid->contains(grid_key)) cell_grid->remove(txn, grid_key);
    }
    move_hidden_flags(engine, txn, *sm, sheet, axis, [&](std::uint32_t i) -> std::optional<std::uint32_t> {
      if (i < at) return i;
      if (i < end) return std::nullopt;
      return i - count;
    });
  }
  return out;
}

// Each listed cell takes its new place, in list order; a cell it displaces
// and that no later entry places again goes (as a cell written over does).
std::expected<Prepared, ComputeError> remap_positions(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                                      base::GridIndex& grid, const model::RemapPositions& remap) {
  if (auto ok = model::check_structure_change(remap); !ok) return std::unexpected(ok.error());
  // Only the sheet's own cells move here.
  for (const auto& [cell, row, col] : remap.updates)
    if (engine.mirror->sheet_of(cell) != sheet)
      return std::unexpected(ComputeError::invalid_input("cell " + base::id_hex(cell) + " is not on the sheet"));
  Prepared out;
  out.applied = remap;
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  auto cell_grid = sm ? crdt::as_map(sm->get(key::kCellGrid)) : std::nullopt;
  std::vector<base::CellId> displaced;
  for (const auto& [cell, row, col] : remap.updates) {
    if (!grow_sheet_to(engine, txn, sheet, row, col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    if (auto there = grid.cell_at(row, col); there && *there != cell) displaced.push_back(*there);
    // The old key goes only while it still names this cell.
    if (auto from = grid.pos_of(cell); from && cell_grid) {
      const std::string old_key = base::id_hex(grid.row_ids()[from->row]) + ":" + base::id_hex(grid.col_ids()[from->col]);
      if (string_at(*cell_grid, old_key) == base::id_hex(cell)) cell_grid->remove(txn, old_key);
    }
    grid.unbind_cell_id(cell);
    grid.bind_cell_id(cell, row, col);
    document::record_grid_cell(txn, engine.storage.sheets, sheet, row, col, cell);
  }
  auto cells = sm ? crdt::as_map(sm->get(key::kCells)) : std::nullopt;
  auto cell_pos = sm ? crdt::as_map(sm->get(key::kCellPos)) : std::nullopt;
  for (base::CellId cell : displaced) {
    if (grid.pos_of(cell)) continue;
    const std::string hex = base::id_hex(cell);
    if (cells && cells->contains(hex)) cells->remove(txn, hex);
    if (cell_pos && cell_pos->contains(hex)) cell_pos->remove(txn, hex);
    out.removed.push_back(cell);
  }
  return out;
}

// Whether the formula names whole rows or columns: its parsed form holds
// those by position, so it must be parsed again once they move.
bool reads_whole_lines(const formula::IdentityFormula& f) {
  return std::any_of(f.refs.begin(), f.refs.end(), [](const formula::IdentityRef& r) {
    return std::holds_alternative<formula::IdentityFullRowRef>(r) ||
           std::holds_alternative<formula::IdentityRowRangeRef>(r) ||
           std::holds_alternative<formula::IdentityFullColRef>(r) ||
           std::holds_alternative<formula::IdentityColRangeRef>(r);
  });
}

// Stored formula texts that read differently now (their references moved
// with the cells) are written again, so the document alone says what every
// formula reads; the kept texts follow. Answers the formulas over whole
// rows or columns among them.
std::vector<base::CellId> rewrite_moved_formula_texts(StorageEngine& engine, crdt::Txn& txn) {
  scheduler::Scheduler& s = *engine.scheduler;
  const mirror::CellMirror& m = *engine.mirror;
  std::vector<base::CellId> whole_lines;
  boost::unordered_flat_map<base::SheetId, std::optional<crdt::MapRef>, base::IdHash> cells_of;
  for (auto& [cell, text] : s.formula_texts) {
    const formula::IdentityFormula* f = m.formula_of(cell);
    auto sheet = m.sheet_of(cell);
    if (!f || !sheet) continue;
    mirror::MirrorReferenceDisplay display(m, *sheet);
    std::string now = formula::render_identity_formula_a1(*f, display, false);
    if (now == text) continue;
    text = std::move(now);
    if (reads_whole_lines(*f)) whole_lines.push_back(cell);
    auto [it, fresh] = cells_of.try_emplace(*sheet);
    if (fresh)
      if (auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(*sheet)))
        it->second = crdt::as_map(sm->get(key::kCells));
    if (!it->second) continue;
    if (auto entry = crdt::as_map(it->second->get(base::id_hex(cell))))
      entry->set(txn, key::kFormula, crdt::Any(text));
  }
  return whole_lines;
}

// Formulas over whole rows or columns are parsed again from their new texts.
void reparse_whole_line_formulas(StorageEngine& engine, const std::vector<base::CellId>& cells) {
  scheduler::Scheduler& s = *engine.scheduler;
  mirror::CellMirror& m = *engine.mirror;
  for (base::CellId cell : cells) {
    auto sheet = m.sheet_of(cell);
    auto text = s.formula_texts.find(cell);
    if (!sheet || text == s.formula_texts.end()) continue;
    scheduler::register_cell_formula(s, m, cell, *sheet, text->second, true);
  }
}

// The document, the grid index and the mirror, in one "structure" transaction.
std::expected<Prepared, ComputeError> apply_to_document(StorageEngine& engine, base::SheetId sheet,
                                                        base::GridIndex& grid, const model::StructureChange& change) {
  auto opened = document::transact_muted(*engine.storage.doc, engine.undo->mute,
                                         crdt::Origin(std::string(key::kOriginStructure)));
  if (!opened) return std::unexpected(ComputeError::eval("the structure change could not open its transaction"));
  crdt::Txn& txn = **opened;
  auto prepared = std::visit(
      [&](const auto& c) -> std::expected<Prepared, ComputeError> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, model::InsertRows>) return insert_lines(engine, txn, sheet, grid, {true}, c.at, c.count);
        else if constexpr (std::is_same_v<C, model::InsertCols>) return insert_lines(engine, txn, sheet, grid, {false}, c.at, c.count);
        else if constexpr (std::is_same_v<C, model::DeleteRows>) return delete_lines(engine, txn, sheet, grid, {true}, c.at, c.count);
        else if constexpr (std::is_same_v<C, model::DeleteCols>) return delete_lines(engine, txn, sheet, grid, {false}, c.at, c.count);
        else return remap_positions(engine, txn, sheet, grid, c);
      },
      static_cast<const model::StructureChange::variant&>(change));
  if (!prepared) return prepared;  // the checks come before any write
  adjust_sheet_metadata(engine, txn, sheet, prepared->applied);
  for (base::CellId cell : prepared->removed) scheduler::unregister_formula(*engine.scheduler, *engine.mirror, cell);
  engine.mirror->apply_structure_change(sheet, prepared->applied);
  for (base::CellId cell : prepared->removed) engine.mirror->remove_cell(cell);
  prepared->reparsed = rewrite_moved_formula_texts(engine, txn);
  reparse_whole_line_formulas(engine, prepared->reparsed);
  return prepared;
}

std::optional<StructureChangeRecord> structure_entry(base::SheetId sheet, const model::StructureChange& change) {
  return std::visit(
      [&](const auto& c) -> std::optional<StructureChangeRecord> {
        using C = std::decay_t<decltype(c)>;
        StructureChangeType type{};
        if constexpr (std::is_same_v<C, model::RemapPositions>) return std::nullopt;
        else {
          if constexpr (std::is_same_v<C, model::InsertRows>) type = StructureChangeType::InsertRows;
          if constexpr (std::is_same_v<C, model::DeleteRows>) type = StructureChangeType::DeleteRows;
          if constexpr (std::is_same_v<C, model::InsertCols>) type = StructureChangeType::InsertCols;
          if constexpr (std::is_same_v<C, model::DeleteCols>) type = StructureChangeType::DeleteCols;
          return StructureChangeRecord{base::id_hex(sheet), type, c.at, c.count};
        }
      },
      static_cast<const model::StructureChange::variant&>(change));
}

std::optional<scheduler::LineInsertion> line_insertion(base::SheetId sheet, const model::StructureChange& change) {
  const auto& v = static_cast<const model::StructureChange::variant&>(change);
  if (const auto* r = std::get_if<model::InsertRows>(&v)) return scheduler::LineInsertion{sheet, true, r->at, r->count};
  if (const auto* c = std::get_if<model::InsertCols>(&v)) return scheduler::LineInsertion{sheet, false, c->at, c->count};
  return std::nullopt;
}

}  // namespace

std::expected<SetCellReply, ComputeError> structure_change(StorageEngine& engine, base::SheetId sheet,
                                                          const model::StructureChange& change) {
  base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr || engine.mirror->sheet(sheet) == nullptr)
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  auto mute = mute_observers(engine);
  const auto insertion = line_insertion(sheet, change);
  scheduler::ReaderKeys before;
  if (insertion) before = scheduler::reader_range_keys(engine.scheduler->graph);
  auto prepared = apply_to_document(engine, sheet, *grid, change);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  // What is kept by position follows the lines.
  engine.layouts.insert_or_assign(sheet, build_layout_index(engine.storage, sheet,
                                                            static_cast<std::uint32_t>(grid->row_ids().size()),
                                                            static_cast<std::uint32_t>(grid->col_ids().size()), grid));
  refresh_sheet_merge_cache(engine, sheet);
  // The names' stored definitions follow their cells by identity; the
  // evaluator holds them as read at the old places and reads them again.
  register_document_names(engine);
  // The texts were written again above; the graph follows the new places and
  // only what the change can reach recalculates.
  scheduler::Scheduler& s = *engine.scheduler;
  scheduler::rebuild_graph(s, *engine.mirror);
  std::optional<std::vector<base::CellId>> seeds;
  if (insertion) {
    seeds = scheduler::line_insertion_seeds(s, *engine.mirror, std::move(before), *insertion);
    seeds->insert(seeds->end(), prepared->reparsed.begin(), prepared->reparsed.end());
  }
  RecalcOutcome recalc = seeds ? scheduler::recalc_incremental(s, *engine.mirror, *seeds)
                               : scheduler::recalc_full(s, *engine.mirror);
  if (!recalc) return std::unexpected(std::move(recalc.error()));
  add_viewport_cells_as_changes(engine, sheet, *recalc);
  set_pending_recalc(engine, *recalc);
  SetCellReply reply;
  reply.patches = encode_viewport_patches(engine);
  reply.result.recalc = std::move(*recalc);
  reply.result.floating_object_changes = collect_floating_object_bound_changes(engine, sheet);
  if (auto entry = structure_entry(sheet, change)) reply.result.structure_changes.push_back(std::move(*entry));
  return reply;
}

bool can_do_structure_op(const StorageEngine& engine, base::SheetId sheet, std::string_view operation) {
  if (!read_sheet_is_protected(engine.storage, sheet)) return true;
  const auto options = read_sheet_view_options(engine.storage, sheet).protection_options;
  if (!options) return false;
  const std::pair<std::string_view, bool> switches[] = {
      {"insertRows", options->insert_rows},       {"insertColumns", options->insert_columns},
      {"deleteRows", options->delete_rows},       {"deleteColumns", options->delete_columns},
      {"formatCells", options->format_cells},     {"formatColumns", options->format_columns},
      {"formatRows", options->format_rows},       {"sort", options->sort},
      {"autoFilter", options->use_auto_filter},   {"pivotTables", options->use_pivot_table_reports},
  };
  for (const auto& [name, on] : switches)
    if (name == operation) return on;
  return false;
}

}  // namespace storage
