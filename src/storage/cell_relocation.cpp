#include "storage/cell_relocation.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "base/col_letters.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/pending_changes.h"
#include "storage/row_moves.h"
#include "storage/sheet_growth.h"

namespace storage {
namespace {

namespace key = document::key;
using values::CellValue;
using values::ComputeError;

std::expected<void, ComputeError> check_sheet(const StorageEngine& engine, base::SheetId sheet) {
  if (!engine.grid(sheet) || !engine.mirror->sheet(sheet))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

// A place shifted by the move's offset, refused past the largest sheet (the
// sums are taken wide, so none wraps).
std::expected<CellPlace, ComputeError> shifted(base::SheetId sheet, std::uint32_t row, std::uint32_t col,
                                               const CellRect& source, std::uint32_t target_row,
                                               std::uint32_t target_col) {
  const std::uint64_t r = std::uint64_t{target_row} + (row - source.start_row);
  const std::uint64_t c = std::uint64_t{target_col} + (col - source.start_col);
  if (r >= base::kMaxRows || c >= base::kMaxCols)
    return std::unexpected(ComputeError::invalid_input("Target position (" + std::to_string(r) + ", " +
                                                       std::to_string(c) + ") is outside the sheet (" +
                                                       std::to_string(base::kMaxRows) + "x" +
                                                       std::to_string(base::kMaxCols) + ")"));
  return CellPlace{sheet, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
}

CellRect normalised(const CellRect& r) {
  return {std::min(r.start_row, r.end_row), std::min(r.start_col, r.end_col), std::max(r.start_row, r.end_row),
          std::max(r.start_col, r.end_col)};
}

std::string uuid_of(base::Id128 id) { return base::uuid_hyphenated(id); }

// A place inside the sheet's grid index, or the reason it is not.
std::expected<void, ComputeError> check_in_orders(const base::GridIndex& grid, std::uint32_t row, std::uint32_t col) {
  if (row >= grid.row_ids().size()) return std::unexpected(ComputeError::eval("Row " + std::to_string(row) + " out of bounds"));
  if (col >= grid.col_ids().size()) return std::unexpected(ComputeError::eval("Col " + std::to_string(col) + " out of bounds"));
  return {};
}

std::expected<base::GridIndex*, ComputeError> grid_of(StorageEngine& engine, base::SheetId sheet) {
  if (base::GridIndex* grid = engine.grid(sheet)) return grid;
  return std::unexpected(ComputeError::eval("No GridIndex for sheet " + uuid_of(sheet.v)));
}

MutationResult with_recalc(StorageEngine& engine, scheduler::RecalcResult recalc) {
  set_pending_recalc(engine, recalc);
  MutationResult out;
  out.recalc = std::move(recalc);
  return out;
}

json::Value id_texts(const std::vector<base::CellId>& ids) {
  std::vector<json::Value> items;
  items.reserve(ids.size());
  for (base::CellId id : ids) items.push_back(json::Value::string(base::id_hex(id)));
  return json::Value::array(std::move(items));
}

}  // namespace

std::expected<SetCellReply, ComputeError> relocate_cell_values(StorageEngine& engine, base::SheetId sheet,
                                                               const CellRect& source, std::uint32_t target_row,
                                                               std::uint32_t target_col) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  std::vector<PositionedInput> clears;
  std::vector<PositionedInput> writes;
  if (source.start_row <= source.end_row && source.start_col <= source.end_col) {
    // Every value is read before anything is cleared: an overlapping target
    // gets each value once.
    for (const auto& [pos, cell] : cells_in_rect(engine, sheet, source)) {
      PositionedInput clear{pos.row, pos.col, {}};
      clear.existing_only = true;
      clears.push_back(clear);
      const CellValue* v = engine.mirror->value_at(sheet, pos.row, pos.col);
      if (!v || v->is_null() || v->is_array()) continue;
      auto to = shifted(sheet, pos.row, pos.col, source, target_row, target_col);
      if (!to) return std::unexpected(to.error());
      // Typed values arrive as they are: a text "=A1" stays text, an error that error.
      writes.push_back({to->row, to->col, {*v, std::nullopt}, /*remove_if_empty=*/false});
    }
  }
  clears.insert(clears.end(), writes.begin(), writes.end());
  return write_cell_inputs(engine, sheet, clears);
}

std::expected<MutationResult, ComputeError> relocate_cells(StorageEngine& engine, const RelocateCells& k) {
  for (base::SheetId s : {k.source_sheet, k.target_sheet})
    if (auto ok = check_sheet(engine, s); !ok) return std::unexpected(ok.error());
  const CellRect source = normalised(k.source);
  std::vector<CellMove> moves;
  boost::unordered_flat_set<base::CellId, base::IdHash> moving;
  for (const auto& [pos, cell] : cells_in_rect(engine, k.source_sheet, source)) {
    auto to = shifted(k.target_sheet, pos.row, pos.col, source, k.target_row, k.target_col);
    if (!to) return std::unexpected(to.error());
    moves.push_back({cell, {k.source_sheet, pos.row, pos.col}, *to});
    moving.insert(cell);
  }
  std::vector<CellMove> cleared;
  if (!moves.empty()) {
    // The destination within the largest sheet (every moved cell lies inside it).
    const std::uint64_t height = source.end_row - source.start_row, width = source.end_col - source.start_col;
    const CellRect dest{k.target_row, k.target_col,
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(k.target_row + height, base::kMaxRows - 1)),
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(k.target_col + width, base::kMaxCols - 1))};
    for (const auto& [pos, cell] : cells_in_rect(engine, k.target_sheet, dest))
      if (!moving.contains(cell)) cleared.push_back({cell, {k.target_sheet, pos.row, pos.col}, {k.target_sheet, pos.row, pos.col}});
  }
  auto recalc = move_cells(engine, moves, cleared, true);
  if (!recalc) return std::unexpected(recalc.error());
  MutationResult out = with_recalc(engine, std::move(*recalc));
  std::vector<base::CellId> moved_ids, cleared_ids;
  for (const CellMove& mv : moves) moved_ids.push_back(mv.cell);
  for (const CellMove& mv : cleared) cleared_ids.push_back(mv.cell);
  std::vector<json::Member> data;
  data.emplace_back(std::string_view("movedCellIds"), id_texts(moved_ids));
  data.emplace_back(std::string_view("targetCellsCleared"), id_texts(cleared_ids));
  data.emplace_back(std::string_view("success"), json::Value::boolean(true));
  data.emplace_back(std::string_view("error"), json::Value());
  out.data = json::Value::object(std::move(data));
  return out;
}

std::expected<MutationResult, ComputeError> update_cell_position(StorageEngine& engine, base::SheetId sheet,
                                                                 std::string_view cell_id_hex, std::uint32_t new_row,
                                                                 std::uint32_t new_col) {
  const std::optional<base::Id128> id = base::parse_id_hex(cell_id_hex);
  if (!id) return std::unexpected(ComputeError::eval("Invalid cell ID hex: " + std::string(cell_id_hex)));
  const base::CellId cell(*id);
  auto grid = grid_of(engine, sheet);
  if (!grid) return std::unexpected(grid.error());
  const std::optional<base::GridPos> at = (*grid)->pos_of(cell);
  if (!at) return std::unexpected(ComputeError::eval("Cell " + uuid_of(*id) + " not found in GridIndex"));
  if (auto ok = check_in_orders(**grid, new_row, new_col); !ok) return std::unexpected(ok.error());
  if (at->row == new_row && at->col == new_col) return MutationResult{};
  // Two cells at one place would corrupt the sheet: the place must be free.
  if (auto holder = (*grid)->cell_at(new_row, new_col))
    return std::unexpected(ComputeError::eval("Cell " + uuid_of(holder->v) + " already stands at (" +
                                              std::to_string(new_row) + ", " + std::to_string(new_col) + ")"));
  const CellMove move{cell, {sheet, at->row, at->col}, {sheet, new_row, new_col}};
  auto recalc = move_cells(engine, std::span<const CellMove>(&move, 1), {}, false);
  if (!recalc) return std::unexpected(recalc.error());
  return with_recalc(engine, std::move(*recalc));
}

std::expected<MutationResult, ComputeError> get_or_create_cell_id(StorageEngine& engine, base::SheetId sheet,
                                                                  std::uint32_t row, std::uint32_t col) {
  auto grid = grid_of(engine, sheet);
  if (!grid) return std::unexpected(grid.error());
  if (auto ok = check_in_orders(**grid, row, col); !ok) return std::unexpected(ok.error());
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  auto cell_grid = sm ? document::get_sheet_cell_grid(*sm) : std::nullopt;
  // An identity the document does not place would live in memory alone.
  if (!cell_grid) return std::unexpected(ComputeError::eval("No cellGrid for sheet " + uuid_of(sheet.v)));
  const std::string row_hex = base::id_hex((*grid)->row_ids()[row]);
  const std::string col_hex = base::id_hex((*grid)->col_ids()[col]);
  std::optional<base::CellId> cell;
  if (auto text = cell_grid_lookup(*cell_grid, row_hex, col_hex))
    if (auto stored = base::parse_id_hex(*text)) cell = base::CellId(*stored);
  if (!cell) {
    auto fresh = engine.id_allocator->allocate();
    if (!fresh) return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    cell = base::CellId(*fresh);
    auto txn = unrecorded_transaction(engine);
    const std::string hex = base::id_hex(*cell);
    std::string k = row_hex + ":" + col_hex;
    cell_grid->set(*txn, k, crdt::Any(hex));
    auto sub = [&](std::string_view name) {
      if (auto m = crdt::as_map(sm->get(name))) return *m;
      return sm->set_map(*txn, name);
    };
    sub(key::kCellPos).set(*txn, hex, crdt::Any(std::move(k)));
    crdt::PrelimMap entry;
    entry.entries.emplace_back(std::string(key::kValue), crdt::Any(crdt::Null{}));
    sub(key::kCells).set(*txn, hex, std::move(entry));
    engine.mirror->place_empty_record(sheet, *cell, row, col);
  }
  (*grid)->bind_cell_id(*cell, row, col);
  MutationResult out;
  out.data = json::Value::string(base::id_hex(*cell));
  return out;
}

}  // namespace storage
