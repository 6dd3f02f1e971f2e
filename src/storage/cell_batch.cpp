#include "storage/cell_batch.h"

#include <limits>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "document/observers.h"
#include "document/keys.h"
#include "json/value.h"
#include "mirror/cell_mirror.h"
#include "values/cell_value_json.h"
#include "mirror/projections.h"
#include "scheduler/recalc.h"
#include "scheduler/registration.h"

namespace storage {
namespace {

using values::CellValue;
using values::ComputeError;

struct TypedUpdate {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string text;
};

std::expected<std::uint32_t, ComputeError> read_index(const json::Value& v) {
  if (!v.is_integer() ||
      (v.type() == json::Value::Type::Int &&
       (v.as_int() < 0 || v.as_int() > std::int64_t{std::numeric_limits<std::uint32_t>::max()})) ||
      (v.type() == json::Value::Type::UInt && v.as_uint() > std::numeric_limits<std::uint32_t>::max()))
    return std::unexpected(ComputeError::invalid_input("a row or column must be an integer from 0 to 4294967295, found " +
                                                       v.found()));
  if (v.type() == json::Value::Type::Int) return static_cast<std::uint32_t>(v.as_int());
  return static_cast<std::uint32_t>(v.as_uint());
}

std::expected<std::vector<TypedUpdate>, ComputeError> read_typed_updates(std::string_view text) {
  auto doc = json::parse_value(text);
  if (!doc) return std::unexpected(ComputeError::invalid_input(doc.error().text()));
  if (!doc->is_array()) return std::unexpected(ComputeError::invalid_input("updates must be an array, found " + doc->found()));
  std::vector<TypedUpdate> out;
  out.reserve(doc->size());
  for (const json::Value& e : doc->items()) {
    if (!e.is_array() || e.size() != 3)
      return std::unexpected(ComputeError::invalid_input("an update must be an array of [row, col, text]"));
    auto items = e.items();
    auto row = read_index(items[0]);
    if (!row) return std::unexpected(row.error());
    auto col = read_index(items[1]);
    if (!col) return std::unexpected(col.error());
    if (!items[2].is_string())
      return std::unexpected(ComputeError::invalid_input("an update's text must be a string, found " + items[2].found()));
    out.push_back({*row, *col, std::string(items[2].as_string())});
  }
  return out;
}

// [[row, col, value, formula or null], ...]: ready values, a formula without "=".
std::expected<std::vector<PositionedInput>, ComputeError> read_import_updates(std::string_view text) {
  auto doc = json::parse_value(text);
  if (!doc) return std::unexpected(ComputeError::invalid_input(doc.error().text()));
  if (!doc->is_array()) return std::unexpected(ComputeError::invalid_input("updates must be an array, found " + doc->found()));
  std::vector<PositionedInput> out;
  out.reserve(doc->size());
  for (const json::Value& e : doc->items()) {
    if (!e.is_array() || e.size() != 4)
      return std::unexpected(ComputeError::invalid_input("an update must be an array of [row, col, value, formula]"));
    auto items = e.items();
    auto row = read_index(items[0]);
    if (!row) return std::unexpected(row.error());
    auto col = read_index(items[1]);
    if (!col) return std::unexpected(col.error());
    auto value = values::read_cell_value_content(items[2]);
    if (!value) return std::unexpected(ComputeError::invalid_input(value.error().text()));
    std::optional<std::string> formula;
    if (items[3].is_string()) formula = std::string(items[3].as_string());
    else if (!items[3].is_null())
      return std::unexpected(ComputeError::invalid_input("a formula must be a string or null, found " + items[3].found()));
    out.push_back({*row, *col, {std::move(*value), std::move(formula)}});
  }
  return out;
}

}  // namespace

std::expected<SetCellReply, ComputeError> import_values(StorageEngine& engine, base::SheetId sheet,
                                                        std::string_view updates_json) {
  auto inputs = read_import_updates(updates_json);
  if (!inputs) return std::unexpected(inputs.error());
  return write_cell_inputs(engine, sheet, *inputs);
}

std::expected<SetCellReply, ComputeError> set_cells_parsed(StorageEngine& engine, base::SheetId sheet,
                                                           std::string_view updates_json) {
  auto updates = read_typed_updates(updates_json);
  if (!updates) return std::unexpected(updates.error());
  std::vector<PositionedInput> inputs;
  inputs.reserve(updates->size());
  for (const TypedUpdate& u : *updates) inputs.push_back({u.row, u.col, classify_cell_input(u.text)});
  return write_cell_inputs(engine, sheet, inputs);
}

std::expected<SetCellReply, ComputeError> set_cell_value_parsed(StorageEngine& engine, base::SheetId sheet,
                                                                std::uint32_t row, std::uint32_t col,
                                                                std::string_view text) {
  PositionedInput in{row, col, classify_cell_input(text)};
  return write_cell_inputs(engine, sheet, std::span<const PositionedInput>(&in, 1));
}

std::expected<SetCellReply, ComputeError> set_cell_value_as_text(StorageEngine& engine, base::SheetId sheet,
                                                                 std::uint32_t row, std::uint32_t col,
                                                                 std::string_view text) {
  // Kept as typed, "=" and spaces included; only an empty text clears.
  PositionedInput in{row, col, {text.empty() ? CellValue{} : CellValue::text(text), std::nullopt}};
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
    // Positions beyond the orders grow them (within the sheet's bounds).
    if (grid && !grid->extend(u.row, u.col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    std::optional<base::CellId> cell = engine.mirror->cell_id_at(sheet, u.row, u.col);
    if (!cell && grid) cell = grid->cell_at(u.row, u.col);
    if (!cell) {
      auto fresh = engine.id_allocator->allocate();
      if (!fresh) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      cell = base::CellId(*fresh);
    }
    // A cell named twice keeps its last input, as if typed in order.
    if (grid) grid->bind_cell_id(*cell, u.row, u.col);
    writes.push_back({*cell, u.row, u.col, u.input});
  }
  std::vector<CellValue> previous;
  {
    document::MuteGuard mute(engine.undo->mute);
    previous = store_cells_input(engine, sheet, writes);
  }
  // The first previous value of a cell is the one before the call.
  boost::unordered_flat_map<base::CellId, CellValue, base::IdHash> before;
  for (std::size_t i = 0; i < writes.size(); ++i) before.try_emplace(writes[i].cell, previous[i]);
  std::vector<base::CellId> changed;
  for (const CellWrite& w : writes) {
    changed.push_back(w.cell);
    scheduler::CellInput reg{w.input.value, w.input.formula};
    auto more = scheduler::register_cell_input(*engine.scheduler, *engine.mirror, sheet, w.cell, w.row, w.col, reg);
    changed.insert(changed.end(), more.begin(), more.end());
  }
  SetCellReply reply;
  reply.patches = {0, 0};
  if (changed.empty()) return reply;
  auto recalc = scheduler::recalc_incremental(*engine.scheduler, *engine.mirror, changed);
  if (!recalc) return std::unexpected(recalc.error());
  for (auto& c : recalc->changed_cells) {
    if (c.old_value) continue;
    auto id = base::parse_id_hex(c.cell_id);
    if (!id) continue;
    if (auto it = before.find(base::CellId(*id)); it != before.end()) c.old_value = it->second;
  }
  reply.result.recalc = std::move(*recalc);
  return reply;
}

scheduler::RecalcOutcome clear_cells_and_recalc(StorageEngine& engine, std::span<const base::CellId> cells) {
  mirror::CellMirror& m = *engine.mirror;
  std::vector<base::CellId> changed;
  for (base::CellId cell : cells) {
    if (auto p = m.projections().remove_projection(cell)) m.clear_rect(p->sheet, p->start_row, p->start_col, p->rows, p->cols);
    if (auto sheet = m.sheet_of(cell))
      if (auto pos = m.position_in_sheet(*sheet, cell))
        if (auto hit = mirror::find_projection_at(m.projections(), *sheet, pos->row, pos->col);
            hit && hit->source != cell) {
          if (auto p = m.projections().remove_projection(hit->source))
            m.clear_rect(p->sheet, p->start_row, p->start_col, p->rows, p->cols);
          m.set_value(hit->source, CellValue::error(values::CellErrorKind::Spill));
          changed.push_back(hit->source);
        }
    m.set_value(cell, CellValue{});
    m.set_formula(cell, nullptr);
    scheduler::unregister_formula(*engine.scheduler, m, cell);
    changed.push_back(cell);
  }
  return scheduler::recalc_incremental(*engine.scheduler, m, changed);
}

std::expected<SetCellReply, ComputeError> batch_clear_cells(StorageEngine& engine, std::string_view cell_ids_json) {
  auto doc = json::parse_value(cell_ids_json);
  if (!doc) return std::unexpected(ComputeError::invalid_input(doc.error().text()));
  if (!doc->is_array()) return std::unexpected(ComputeError::invalid_input("cell ids must be an array, found " + doc->found()));
  std::vector<base::CellId> ids;
  for (const json::Value& v : doc->items()) {
    if (!v.is_string()) return std::unexpected(ComputeError::invalid_input("a cell id must be a string, found " + v.found()));
    std::optional<base::Id128> id = base::parse_id_hex(v.as_string());
    if (!id) {
      auto u = base::parse_uuid(v.as_string());
      if (!u) return std::unexpected(ComputeError::uuid_parse(u.error()));
      id = *u;
    }
    ids.emplace_back(*id);
  }
  boost::unordered_flat_map<base::CellId, CellValue, base::IdHash> before;
  for (base::CellId id : ids)
    if (auto sheet = engine.mirror->sheet_of(id))
      if (const CellValue* v = engine.mirror->value_in_sheet(*sheet, id)) before.try_emplace(id, *v);
  auto recalc = clear_cells_and_recalc(engine, ids);
  if (!recalc) return std::unexpected(recalc.error());
  // The document keeps each positioned cell's id with no value.
  boost::unordered_flat_map<base::SheetId, std::vector<CellWrite>, base::IdHash> writes;
  for (base::CellId id : ids)
    for (auto& [sheet, grid] : engine.grids)
      if (auto pos = grid->pos_of(id)) writes[sheet].push_back({id, pos->row, pos->col, {}});
  {
    document::MuteGuard mute(engine.undo->mute);
    for (auto& [sheet, list] : writes) store_cells_input(engine, sheet, list);
  }
  for (auto& c : recalc->changed_cells) {
    if (c.old_value) continue;
    if (auto id = base::parse_id_hex(c.cell_id))
      if (auto it = before.find(base::CellId(*id)); it != before.end()) c.old_value = it->second;
  }
  SetCellReply reply;
  reply.patches = {0, 0};
  reply.result.recalc = std::move(*recalc);
  return reply;
}

}  // namespace storage
