#include "storage/cell_batch.h"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "base/fault.h"
#include "base/unicode.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/observers.h"
#include "json/spec.h"
#include "mirror/cell_mirror.h"
#include "mirror/projections.h"
#include "model/id_json.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"
#include "storage/pending_changes.h"
#include "storage/remote_structure.h"
#include "storage/resync.h"
#include "values/cell_value_json.h"

namespace storage {

using values::CellValue;
using values::ComputeError;

// ---- Host arguments ----

std::expected<TypedUpdateList, json::Error> read_argument_record(std::type_identity<TypedUpdateList>, json::Cursor& c) {
  auto items = json::read<decltype(TypedUpdateList::items)>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return TypedUpdateList{std::move(*items)};
}

std::expected<ImportUpdateList, json::Error> read_argument_record(std::type_identity<ImportUpdateList>,
                                                                  json::Cursor& c) {
  auto items = json::read<decltype(ImportUpdateList::items)>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return ImportUpdateList{std::move(*items)};
}

std::expected<CellIdList, json::Error> read_argument_record(std::type_identity<CellIdList>, json::Cursor& c) {
  auto ids = json::read<std::vector<base::CellId>>(c);
  if (!ids) return std::unexpected(std::move(ids.error()));
  return CellIdList{std::move(*ids)};
}

std::expected<IdEditList, json::Error> read_argument_record(std::type_identity<IdEditList>, json::Cursor& c) {
  auto items = json::read<std::vector<std::tuple<base::SheetId, base::CellId, std::uint32_t, std::uint32_t, std::string>>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  IdEditList out;
  out.edits.reserve(items->size());
  for (auto& [sheet, cell, row, col, input] : *items) out.edits.push_back({sheet, cell, row, col, std::move(input)});
  return out;
}

std::expected<PositionEditList, json::Error> read_argument_record(std::type_identity<PositionEditList>,
                                                                  json::Cursor& c) {
  auto items = json::read<std::vector<std::tuple<base::SheetId, std::uint32_t, std::uint32_t, std::string>>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  PositionEditList out;
  out.entries.reserve(items->size());
  for (auto& [sheet, row, col, input] : *items) out.entries.push_back({sheet, row, col, std::move(input)});
  return out;
}

std::expected<CellEditList, json::Error> read_argument_record(std::type_identity<CellEditList>, json::Cursor& c) {
  auto edits = json::read<std::vector<model::CellEdit>>(c);
  if (!edits) return std::unexpected(std::move(edits.error()));
  return CellEditList{std::move(*edits)};
}

std::expected<BatchCellInputList, json::Error> read_argument_record(std::type_identity<BatchCellInputList>,
                                                                    json::Cursor& c) {
  auto cells = json::read<std::vector<model::BatchCellInput>>(c);
  if (!cells) return std::unexpected(std::move(cells.error()));
  return BatchCellInputList{std::move(*cells)};
}

// ---- Services ----

scheduler::RecalcOutcome register_formulas(StorageEngine& engine, std::span<const CellRegistration> entries,
                                           bool skip_cycle_check) {
  std::vector<base::CellId> changed;
  changed.reserve(entries.size());
  for (const CellRegistration& e : entries) {
    changed.push_back(e.cell);
    scheduler::CellInput input{e.input.value, e.input.formula};
    auto more = scheduler::register_cell_input(*engine.scheduler, *engine.mirror, e.sheet, e.cell, e.row, e.col, input,
                                               skip_cycle_check);
    changed.insert(changed.end(), more.begin(), more.end());
  }
  // Without the check the range index waits for one rebuild after the batch.
  if (skip_cycle_check && std::any_of(entries.begin(), entries.end(), [](const CellRegistration& e) {
        return e.input.formula.has_value();
      }))
    engine.scheduler->graph.rebuild_range_index();
  if (changed.empty()) return scheduler::RecalcResult{};
  return scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, changed);
}

void fill_old_values(scheduler::RecalcResult& recalc, PreviousValues& previous, bool take) {
  // A written cell's value before the write wins over the intermediate one
  // (a formula cell is emptied in the mirror before it is evaluated).
  for (auto& c : recalc.changed_cells) {
    std::optional<base::Id128> id = base::parse_id_hex(c.cell_id);
    if (!id)
      if (auto u = base::parse_uuid(c.cell_id)) id = *u;
    if (!id) continue;
    auto it = previous.find(base::CellId(*id));
    if (it == previous.end()) continue;
    if (take) {
      c.old_value = std::move(it->second);
      previous.erase(it);
    } else {
      c.old_value = it->second;
    }
  }
}

namespace {

SetCellReply finish_edit(StorageEngine& engine, scheduler::RecalcResult recalc) {
  set_pending_recalc(engine, recalc);
  SetCellReply reply;
  reply.patches = encode_viewport_patches(engine);
  reply.result.recalc = std::move(recalc);
  return reply;
}

PositionedInput typed_input(std::uint32_t row, std::uint32_t col, std::string_view text) {
  PositionedInput in{row, col, classify_cell_input(text)};
  in.existing_only = text.empty();
  return in;
}

CellValue mirror_value(const StorageEngine& engine, base::CellId cell) {
  if (auto sheet = engine.mirror->sheet_of(cell))
    if (const CellValue* v = engine.mirror->value_in_sheet(*sheet, cell)) return *v;
  return CellValue{};
}

}  // namespace

// ---- Writes by position ----

std::expected<SetCellReply, ComputeError> import_values(StorageEngine& engine, base::SheetId sheet,
                                                        const ImportUpdateList& updates) {
  std::vector<PositionedInput> inputs;
  inputs.reserve(updates.items.size());
  for (const auto& [row, col, value, formula] : updates.items)
    inputs.push_back({row, col, {value, formula}, /*remove_if_empty=*/false});
  return write_cell_inputs(engine, sheet, inputs);
}

std::expected<SetCellReply, ComputeError> set_cells_parsed(StorageEngine& engine, base::SheetId sheet,
                                                           const TypedUpdateList& updates) {
  std::vector<PositionedInput> inputs;
  inputs.reserve(updates.items.size());
  for (const auto& [row, col, text] : updates.items) inputs.push_back(typed_input(row, col, text));
  return write_cell_inputs(engine, sheet, inputs);
}

std::expected<SetCellReply, ComputeError> set_cell_value_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                std::uint32_t row, std::uint32_t col,
                                                                std::string_view text) {
  PositionedInput in = typed_input(row, col, text);
  return write_cell_inputs(engine, sheet, std::span<const PositionedInput>(&in, 1));
}

std::expected<SetCellReply, ComputeError> set_cell_value_as_text(StorageEngine& engine, base::SheetId sheet,
                                                                 std::uint32_t row, std::uint32_t col,
                                                                 std::string_view text) {
  // Kept as typed, "=" and spaces included; only an empty text clears.
  PositionedInput in{row, col, {text.empty() ? CellValue{} : CellValue::text(text), std::nullopt}};
  in.existing_only = text.empty();
  return write_cell_inputs(engine, sheet, std::span<const PositionedInput>(&in, 1));
}

std::expected<SetCellReply, ComputeError> write_cell_inputs(StorageEngine& engine, base::SheetId sheet,
                                                            std::span<const PositionedInput> inputs) {
  // Every position is checked before anything is written: a batch lands whole or not at all.
  for (const PositionedInput& u : inputs)
    if (auto ok = check_cell_target(engine, sheet, u.row, u.col); !ok) return std::unexpected(ok.error());
  base::GridIndex* grid = engine.grid(sheet);
  std::vector<CellWrite> writes;
  writes.reserve(inputs.size());
  for (const PositionedInput& u : inputs) {
    std::optional<base::CellId> cell = resolve_cell_id_at(engine, sheet, u.row, u.col);
    if (!cell && u.existing_only) continue;
    // Positions beyond the orders grow them (within the sheet's bounds).
    if (grid && !grid->extend(u.row, u.col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    if (!cell) {
      auto fresh = engine.id_allocator->allocate();
      if (!fresh) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      cell = base::CellId(*fresh);
    }
    // A cell named twice keeps its last input, as if typed in order.
    if (grid) grid->bind_cell_id(*cell, u.row, u.col);
    const bool remove = u.remove_if_empty && !u.input.formula && u.input.value.is_null();
    writes.push_back({*cell, u.row, u.col, u.input, remove});
  }
  std::vector<CellValue> previous;
  {
    document::MuteGuard mute(engine.undo->mute);
    previous = store_cells_input(engine, sheet, writes);
  }
  auto recalc = register_cell_writes(engine, sheet, writes, previous);
  if (!recalc) return std::unexpected(recalc.error());
  return finish_edit(engine, std::move(*recalc));
}

scheduler::RecalcOutcome register_cell_writes(StorageEngine& engine, base::SheetId sheet,
                                              std::span<const CellWrite> writes,
                                              std::span<const CellValue> previous) {
  // The first previous value of a cell is the one before the call.
  PreviousValues before;
  for (std::size_t i = 0; i < writes.size() && i < previous.size(); ++i) before.try_emplace(writes[i].cell, previous[i]);
  std::vector<CellRegistration> entries;
  entries.reserve(writes.size());
  for (const CellWrite& w : writes) entries.push_back({sheet, w.cell, w.row, w.col, w.input});
  auto recalc = register_formulas(engine, entries, false);
  if (recalc) fill_old_values(*recalc, before, false);
  return recalc;
}

// ---- Writes by identity or position ----

namespace {

// Typed input as a batch reads it: trimmed; a leading U+0000 is kept as text.
ClassifiedInput classify_batch_input(std::string_view input) {
  std::string_view t = base::trim_white_space(input);
  if (t.empty()) return {};
  if (t.front() == '=') return {CellValue{}, std::string(t.substr(1))};
  return {parse_typed_input(t), std::nullopt};
}

bool is_blank_input(std::string_view input) {
  if (input.empty()) return true;
  return input.front() != '\0' && base::trim_white_space(input).empty();
}

// A batch entry's target: inside the largest sheet, on a sheet whose grid
// index places cells in the document (without one the edit would live in the
// mirror alone and vanish at the next resynchronisation).
std::expected<void, ComputeError> check_batch_target(const StorageEngine& engine, base::SheetId sheet,
                                                     std::uint32_t row, std::uint32_t col) {
  if (auto ok = check_cell_target(engine, sheet, row, col); !ok) return ok;
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

}  // namespace

scheduler::RecalcOutcome batch_set_cells_by_id(StorageEngine& engine, std::span<const CellInputEdit> edits,
                                               bool skip_cycle_check) {
  // Every edit is checked before anything is written. Within the batch an id
  // keeps one position and a position one id, as across edits.
  for (const CellInputEdit& e : edits)
    if (auto ok = check_batch_target(engine, e.sheet, e.row, e.col); !ok) return std::unexpected(ok.error());
  std::vector<CellRegistration> entries;
  entries.reserve(edits.size());
  boost::unordered_flat_map<SheetPosition, base::CellId, SheetPositionHash> at;
  boost::unordered_flat_map<base::CellId, SheetPosition, base::IdHash> placed;
  for (const CellInputEdit& e : edits) {
    const SheetPosition key{e.sheet, e.row, e.col};
    base::CellId cell = e.cell;
    if (auto it = at.find(key); it != at.end()) {
      cell = it->second;
    } else {
      auto target = resolve_edit_target(engine, e.sheet, e.cell, e.row, e.col);
      if (!target) return std::unexpected(target.error());
      cell = *target;
    }
    if (auto it = placed.find(cell); it != placed.end() && !(it->second == key))
      return std::unexpected(ComputeError::invalid_input("cell id is bound to another position"));
    at.insert_or_assign(key, cell);
    placed.insert_or_assign(cell, key);
    entries.push_back({e.sheet, cell, e.row, e.col, classify_batch_input(e.input)});
  }
  // Every cell of the batch holds its place before any formula of it is
  // read into identity form.
  for (const CellRegistration& e : entries)
    if (base::GridIndex* grid = engine.grid(e.sheet)) grid->bind_cell_id(e.cell, e.row, e.col);
  PreviousValues before;
  {
    document::MuteGuard mute(engine.undo->mute);
    // One transaction for every sheet: one undo step.
    auto txn = engine.storage.doc->transact(crdt::Origin(std::string(document::key::kOriginUser)));
    ZUV_ASSERT(txn.has_value(), "a batch write could not open its transaction");
    for (const CellRegistration& e : entries)
      before.insert_or_assign(e.cell,
                              store_cell_input(engine, e.sheet, e.cell, e.row, e.col, e.input.value, e.input.formula));
  }
  auto recalc = register_formulas(engine, entries, skip_cycle_check);
  if (!recalc) return recalc;
  fill_old_values(*recalc, before, true);
  return recalc;
}

scheduler::RecalcOutcome set_cells_by_position(StorageEngine& engine, std::span<const PositionedCellInput> entries,
                                               bool skip_cycle_check) {
  for (const PositionedCellInput& p : entries)
    if (auto ok = check_batch_target(engine, p.sheet, p.row, p.col); !ok) return std::unexpected(ok.error());
  std::vector<CellInputEdit> edits;
  edits.reserve(entries.size());
  for (const PositionedCellInput& p : entries) {
    std::optional<base::CellId> cell = resolve_cell_id_at(engine, p.sheet, p.row, p.col);
    if (!cell) {
      if (is_blank_input(p.input)) continue;
      auto fresh = engine.id_allocator->allocate();
      if (!fresh) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      cell = base::CellId(*fresh);
    }
    edits.push_back({p.sheet, *cell, p.row, p.col, p.input});
  }
  if (edits.empty()) return scheduler::RecalcResult{};
  return batch_set_cells_by_id(engine, edits, skip_cycle_check);
}

std::expected<SetCellReply, ComputeError> apply_cell_changes(StorageEngine& engine,
                                                             std::span<const model::CellEdit> edits,
                                                             bool skip_cycle_check) {
  // A bad id or place anywhere leaves the compute side as it was.
  std::vector<CellRegistration> entries;
  entries.reserve(edits.size());
  for (const model::CellEdit& e : edits) {
    auto sheet = e.sheet_id.get();
    if (!sheet) return std::unexpected(ComputeError::uuid_parse(sheet.error()));
    auto cell = e.cell_id.get();
    if (!cell) return std::unexpected(ComputeError::uuid_parse(cell.error()));
    if (auto ok = check_cell_target(engine, base::SheetId(*sheet), e.row, e.col); !ok)
      return std::unexpected(ok.error());
    // A position that already has an identity keeps it, as in every edit:
    // formulas reading the position (range corners included) keep reading it.
    const base::SheetId sid(*sheet);
    const base::CellId id = resolve_cell_id_at(engine, sid, e.row, e.col).value_or(base::CellId(*cell));
    entries.push_back({sid, id, e.row, e.col, {e.value, e.formula}});
  }
  // Registration places each cell (breaking spills it lands in) and parses
  // its formula into the identity form the mirror keeps.
  auto recalc = register_formulas(engine, entries, skip_cycle_check);
  if (!recalc) return std::unexpected(recalc.error());
  return finish_edit(engine, std::move(*recalc));
}

// ---- Clears ----

scheduler::RecalcOutcome clear_cells_and_recalc(StorageEngine& engine, std::span<const base::CellId> cells) {
  mirror::CellMirror& m = *engine.mirror;
  std::vector<base::CellId> changed;
  for (base::CellId cell : cells) {
    scheduler::remove_spill(*engine.scheduler, m, cell);
    if (auto sheet = m.sheet_of(cell))
      if (auto pos = m.position_in_sheet(*sheet, cell)) {
        for (base::CellId s : scheduler::blocked_spills_at(*engine.scheduler, *sheet, pos->row, pos->col, cell))
          changed.push_back(s);
        if (auto source = scheduler::break_spill_at(*engine.scheduler, m, *sheet, pos->row, pos->col, cell))
          changed.push_back(*source);
      }
    m.set_value(cell, CellValue{});
    m.set_formula(cell, nullptr);
    scheduler::unregister_formula(*engine.scheduler, m, cell);
    changed.push_back(cell);
  }
  return scheduler::recalc_incremental(*engine.scheduler, m, changed);
}

scheduler::RecalcOutcome batch_clear_cells_by_id(StorageEngine& engine, std::span<const base::CellId> cells) {
  PreviousValues before;
  for (base::CellId id : cells) before.insert_or_assign(id, mirror_value(engine, id));
  auto recalc = clear_cells_and_recalc(engine, cells);
  if (!recalc) return recalc;
  fill_old_values(*recalc, before, true);
  // The sheet whose grid index binds each id; an id no index binds has no
  // document entry to remove.
  std::vector<std::pair<base::SheetId, base::CellId>> placed;
  for (base::CellId id : cells) {
    auto owner = std::find_if(engine.grids.begin(), engine.grids.end(),
                              [&](const auto& g) { return g.second && g.second->pos_of(id).has_value(); });
    if (owner != engine.grids.end()) placed.emplace_back(owner->first, id);
  }
  if (placed.empty()) return recalc;
  // One transaction: one undo step for the whole clear. Only the "cells"
  // entry goes: "cellGrid" and "cellPos" still place the identity, so every
  // replica and every reload keeps it there as an empty cell that formulas
  // read and a later edit of the position reuses. It stays bound here too,
  // as the mirror already holds it empty.
  {
    document::MuteGuard mute(engine.undo->mute);
    auto txn = engine.storage.doc->transact(crdt::Origin(std::string(document::key::kOriginUser)));
    ZUV_ASSERT(txn.has_value(), "a cell clear could not open its transaction");
    for (const auto& [sheet, id] : placed)
      if (auto sm = crdt::as_map(engine.storage.sheets.get(base::id_hex(sheet))))
        if (auto entries = crdt::as_map(sm->get(document::key::kCells))) entries->remove(*txn, base::id_hex(id));
  }
  // A cleared cell that held a contested place loses its claim to a
  // displaced identity with content: the sheet's places are settled afresh,
  // as every other replica settles them.
  boost::unordered_flat_set<base::CellId, base::IdHash> holders;
  for (const auto& [loser, holder] : engine.unplaced) holders.insert(holder);
  std::vector<base::SheetId> contested;
  for (const auto& [sheet, id] : placed)
    if (holders.contains(id) && std::find(contested.begin(), contested.end(), sheet) == contested.end())
      contested.push_back(sheet);
  if (contested.empty()) return recalc;
  auto settled = reload_sheets_and_recalc(engine, contested, document::ObservedChanges{}, nullptr);
  if (!settled) return settled;
  merge_recalc_results(*recalc, std::move(*settled));
  return recalc;
}

std::vector<std::pair<base::GridPos, base::CellId>> cells_in_rect(const StorageEngine& engine, base::SheetId sheet,
                                                                  const CellRect& rect) {
  // Only the cells that exist are visited: a whole-sheet rectangle holds
  // billions of positions and a handful of cells.
  auto inside = [&](const base::GridPos& p) {
    return p.row >= rect.start_row && p.row <= rect.end_row && p.col >= rect.start_col && p.col <= rect.end_col;
  };
  std::vector<std::pair<base::GridPos, base::CellId>> out;
  boost::unordered_flat_set<base::GridPos, base::PositionHash> seen;
  if (auto it = engine.grids.find(sheet); it != engine.grids.end() && it->second)
    for (const auto& [pos, cell] : it->second->pos_to_id())
      if (inside(pos) && seen.insert(pos).second) out.emplace_back(pos, cell);
  if (const mirror::SheetMirror* sm = engine.mirror->sheet(sheet))
    sm->positions.for_each([&](base::GridPos pos, base::CellId cell) {
      if (inside(pos) && seen.insert(pos).second) out.emplace_back(pos, cell);
    });
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.first.row != b.first.row ? a.first.row < b.first.row : a.first.col < b.first.col;
  });
  return out;
}

std::expected<MutationResult, ComputeError> clear_rect_cells(StorageEngine& engine, base::SheetId sheet,
                                                             const CellRect& rect, bool drop_formats) {
  const auto cells = cells_in_rect(engine, sheet, rect);
  PreviousValues before;
  for (const auto& [pos, cell] : cells) before.insert_or_assign(cell, mirror_value(engine, cell));
  {
    document::MuteGuard mute(engine.undo->mute);
    auto txn = engine.storage.doc->transact(crdt::Origin(std::string(document::key::kOriginUser)));
    ZUV_ASSERT(txn.has_value(), "a range clear could not open its transaction");
    auto sm = crdt::as_map(engine.storage.sheets.get(base::id_hex(sheet)));
    auto entries = sm ? crdt::as_map(sm->get(document::key::kCells)) : std::nullopt;
    auto props = sm ? crdt::as_map(sm->get(document::key::kProperties)) : std::nullopt;
    const base::GridIndex* grid = engine.grids.contains(sheet) ? engine.grids.at(sheet).get() : nullptr;
    // Only cells the document places there (its grid binding) have an entry to reset.
    if (entries && grid)
      for (const auto& [pos, cell] : cells) {
        if (!grid->pos_of(cell)) continue;
        // The cell keeps its id (and its grid binding) with no value.
        const std::string hex = base::id_hex(cell);
        document::write_cell_entry(*txn, *entries, hex, CellValue{}, std::nullopt);
        if (drop_formats && props) props->remove(*txn, hex);
      }
  }
  std::vector<CellRegistration> edits;
  edits.reserve(cells.size());
  for (const auto& [pos, cell] : cells) {
    engine.mirror->write_cell(sheet, cell, pos.row, pos.col, CellValue{}, nullptr);
    CellRegistration& e = edits.emplace_back();
    e.sheet = sheet;
    e.cell = cell;
    e.row = pos.row;
    e.col = pos.col;
  }
  auto recalc = register_formulas(engine, edits, true);
  if (!recalc) return std::unexpected(recalc.error());
  fill_old_values(*recalc, before, true);
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  return out;
}

std::expected<MutationResult, ComputeError> clear_rect_and_return_ids(StorageEngine& engine, base::SheetId sheet,
                                                                      const CellRect& rect) {
  std::vector<base::CellId> ids;
  for (const auto& [pos, cell] : cells_in_rect(engine, sheet, rect)) ids.push_back(cell);
  std::vector<json::Value> texts;
  texts.reserve(ids.size());
  for (base::CellId id : ids) texts.push_back(json::Value::string(base::id_hex(id)));
  MutationResult out;
  if (!ids.empty()) {
    auto recalc = batch_clear_cells_by_id(engine, ids);
    if (!recalc) return std::unexpected(recalc.error());
    set_pending_recalc(engine, *recalc);
    out.recalc = std::move(*recalc);
  }
  out.data = json::Value::array(std::move(texts));
  return out;
}

}  // namespace storage
