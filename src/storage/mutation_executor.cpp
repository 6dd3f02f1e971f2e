#include "storage/mutation_executor.h"

#include <algorithm>
#include <array>
#include <utility>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "base/col_letters.h"
#include "document/reads.h"
#include "model/position_records.h"
#include "storage/cell_hyperlinks.h"
#include "storage/defined_names.h"
#include "storage/formula_conversion.h"
#include "storage/formatting.h"
#include "storage/pending_changes.h"
#include "storage/sheet_lifecycle.h"

namespace storage {
namespace {

using values::ComputeError;

constexpr std::uint32_t kSheetRows = base::kMaxRows;
constexpr std::uint32_t kSheetCols = base::kMaxCols;

// ---- Checks before any work; kinds without one pass ----

std::expected<void, ComputeError> check_distinct_positions(const std::vector<PositionedCellInput>& entries) {
  boost::unordered_flat_set<SheetPosition, SheetPositionHash> seen;
  for (const PositionedCellInput& e : entries)
    if (!seen.insert({e.sheet, e.row, e.col}).second)
      return std::unexpected(ComputeError::invalid_input("Duplicate coordinate (" + std::to_string(e.row) + ", " +
                                                         std::to_string(e.col) + ") in batch write"));
  return {};
}

std::expected<void, ComputeError> pre_check(const StorageMutation& m) {
  return std::visit(
      [](const auto& k) -> std::expected<void, ComputeError> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, ClearRangeByPosition> || std::is_same_v<K, ClearRangeWithMode> ||
                      std::is_same_v<K, ClearRangeAndReturnIds> || std::is_same_v<K, RemoveDuplicates> ||
                      std::is_same_v<K, CreateSubtotals>)
          return check_rect(k.rect);
        else if constexpr (std::is_same_v<K, SortRange>) {
          if (k.options.criteria.empty())
            return std::unexpected(ComputeError::invalid_input("sortRange requires at least one sort criterion"));
          return check_rect(k.rect);
        }
        else if constexpr (std::is_same_v<K, SetCellsByPosition>)
          return check_distinct_positions(k.entries);
        else return {};
      },
      m);
}

// ---- Bodies ----

MutationOutput plain_from_recalc(StorageEngine& engine, scheduler::RecalcOutcome recalc) {
  if (!recalc) return MutationFailed{std::move(recalc.error())};
  set_pending_recalc(engine, *recalc);
  MutationResult out;
  out.recalc = std::move(*recalc);
  return MutationPlain{std::move(out)};
}

MutationOutput plain_or_failed(std::expected<MutationResult, ComputeError> r) {
  if (!r) return MutationFailed{std::move(r.error())};
  return MutationPlain{std::move(*r)};
}

MutationOutput run(StorageEngine& engine, SetCellMutation& k) {
  // set_cell records the pending change set and encodes its own patches; only the report is kept.
  auto reply = set_cell(engine, k.edit.sheet, k.edit.cell, k.edit.row, k.edit.col, k.edit.input);
  if (!reply) return MutationFailed{std::move(reply.error())};
  return MutationPlain{std::move(reply->result)};
}

MutationOutput run(StorageEngine& engine, BatchSetCells& k) {
  return plain_from_recalc(engine, batch_set_cells_by_id(engine, k.edits, k.skip_cycle_check));
}

MutationOutput run(StorageEngine& engine, SetCellsByPosition& k) {
  return plain_from_recalc(engine, set_cells_by_position(engine, k.entries, k.skip_cycle_check));
}

MutationOutput run(StorageEngine& engine, BatchClearCells& k) {
  return plain_from_recalc(engine, batch_clear_cells_by_id(engine, k.cells));
}

MutationOutput run(StorageEngine& engine, ClearRangeByPosition& k) {
  if (!engine.grid(k.sheet)) return MutationFailed{ComputeError::sheet_not_found(base::id_hex(k.sheet))};
  return plain_or_failed(clear_rect_cells(engine, k.sheet, k.rect, true));
}

MutationOutput run(StorageEngine& engine, ClearRangeWithMode& k) {
  // A sheet the workbook lacks is refused, not cleared of nothing.
  if (!engine.grid(k.sheet)) return MutationFailed{ComputeError::sheet_not_found(base::id_hex(k.sheet))};
  const std::array<CellRect, 1> ranges{k.rect};
  switch (k.mode) {
    case ClearMode::Contents:
      return plain_or_failed(clear_rect_cells(engine, k.sheet, k.rect, false));
    case ClearMode::Formats: {
      auto done = clear_format_for_ranges(engine, k.sheet, ranges);
      if (!done) return MutationFailed{std::move(done.error())};
      return MutationPlain{std::move(done->result)};
    }
    case ClearMode::Hyperlinks:
      return plain_or_failed(clear_cell_hyperlinks_in_range(engine, k.sheet, k.rect.start_row, k.rect.start_col, k.rect.end_row, k.rect.end_col));
    case ClearMode::All:
      break;
  }
  // Contents, formats, hyperlinks: one undo step; a failed step ends the
  // call with the earlier ones done. The contents' result is the answer.
  OneUndoStep step(engine.undo.get());
  auto contents = clear_rect_cells(engine, k.sheet, k.rect, false);
  if (!contents) return MutationFailed{std::move(contents.error())};
  if (auto formats = clear_format_for_ranges(engine, k.sheet, ranges); !formats)
    return MutationFailed{std::move(formats.error())};
  if (auto links = clear_cell_hyperlinks_in_range(engine, k.sheet, k.rect.start_row, k.rect.start_col, k.rect.end_row, k.rect.end_col); !links)
    return MutationFailed{std::move(links.error())};
  return MutationPlain{std::move(*contents)};
}

MutationOutput run(StorageEngine& engine, ClearRangeAndReturnIds& k) {
  if (!engine.grid(k.sheet)) return MutationFailed{ComputeError::sheet_not_found(base::id_hex(k.sheet))};
  return plain_or_failed(clear_rect_and_return_ids(engine, k.sheet, k.rect));
}

MutationOutput names_or_failed(std::expected<MutationResult, ComputeError> r);

MutationOutput run(StorageEngine& engine, CreateSheet& k) {
  auto made = create_sheet(engine, k.name);
  if (!made) return MutationFailed{std::move(made.error())};
  return MutationWithId{std::move(made->id), std::move(made->result)};
}

MutationOutput run(StorageEngine& engine, DeleteSheet& k) { return plain_or_failed(delete_sheet(engine, k.sheet)); }

MutationOutput names_or_failed(std::expected<MutationResult, ComputeError> r) {
  if (!r) return MutationFailed{std::move(r.error())};
  return MutationNamesUpdated{std::move(*r)};
}

MutationOutput run(StorageEngine& engine, CopySheet& k) {
  auto made = copy_sheet(engine, k.source, k.new_name);
  if (!made) return MutationFailed{std::move(made.error())};
  return MutationWithId{std::move(made->id), std::move(made->result)};
}

MutationOutput run(StorageEngine& engine, RenameSheet& k) {
  return names_or_failed(rename_sheet(engine, k.sheet, k.new_name));
}

MutationOutput run(StorageEngine& engine, CreateNamedRange& k) {
  return names_or_failed(create_named_range(engine, k.input));
}

MutationOutput run(StorageEngine& engine, UpdateNamedRange& k) {
  return names_or_failed(update_named_range(engine, k.id, k.update));
}

MutationOutput run(StorageEngine& engine, ImportNamedRanges& k) {
  return names_or_failed(import_named_ranges(engine, k.names));
}

MutationOutput run(StorageEngine& engine, SortRange& k) {
  auto sorted = sort_sheet_range(engine, k.sheet, k.rect, k.options);
  if (!sorted) return MutationFailed{std::move(sorted.error())};
  set_pending_recalc(engine, sorted->recalc);
  MutationResult out;
  out.recalc = std::move(sorted->recalc);
  out.sorting_changes.push_back({base::id_hex(k.sheet), ChangeKind::Set, k.rect.start_row, k.rect.start_col,
                                 k.rect.end_row, k.rect.end_col, sorted->rows_moved});
  return MutationPlain{std::move(out)};
}

MutationOutput run(StorageEngine& engine, CopyRange& k) { return plain_or_failed(copy_range(engine, k)); }

MutationOutput run(StorageEngine& engine, AutoFill& k) { return plain_or_failed(auto_fill(engine, k)); }
MutationOutput run(StorageEngine& engine, RelocateCells& k) { return plain_or_failed(relocate_cells(engine, k)); }

MutationOutput run(StorageEngine& engine, RemoveDuplicates& k) {
  return plain_or_failed(remove_duplicate_rows(engine, k.sheet, k.columns, k.rect, k.has_headers));
}

MutationOutput run(StorageEngine& engine, CreateSubtotals& k) {
  CellRect rect{std::min(k.rect.start_row, k.rect.end_row), std::min(k.rect.start_col, k.rect.end_col),
                std::max(k.rect.start_row, k.rect.end_row), std::max(k.rect.start_col, k.rect.end_col)};
  if (!engine.grid(k.sheet) || !engine.mirror->sheet(k.sheet))
    return MutationFailed{ComputeError::sheet_not_found(base::id_hex(k.sheet))};
  // One undo step, also over a run stopped by an error.
  OneUndoStep step(engine.undo.get());
  EngineSheetEditor editor(engine);
  std::expected<SubtotalOutcome, ComputeError> made;
  {
    auto mute = mute_observers(engine);
    made = build_subtotals(engine, editor, k.sheet, rect, k.options);
  }
  if (!made) return MutationFailed{std::move(made.error())};
  // The cells of the grown range register again by what the document holds:
  // typed values as typed, formulas from their stored text.
  // Only places inside the sheet's orders can hold a cell.
  std::vector<CellRegistration> entries;
  const base::GridIndex& grid = *engine.grid(k.sheet);
  const std::uint64_t last_row = std::min<std::uint64_t>(std::uint64_t{rect.end_row} + made->rows_inserted,
                                                         grid.row_ids().size() - 1);
  const std::uint64_t last_col = std::min<std::uint64_t>(rect.end_col, grid.col_ids().size() - 1);
  for (std::uint64_t r = rect.start_row; r <= last_row && !grid.row_ids().empty(); ++r)
    for (std::uint64_t c = rect.start_col; c <= last_col && !grid.col_ids().empty(); ++c) {
      const auto row = static_cast<std::uint32_t>(r), col = static_cast<std::uint32_t>(c);
      auto cell = resolve_cell_id_at(engine, k.sheet, row, col);
      if (!cell) continue;
      auto stored = document::read_cell_snapshot(engine.storage, k.sheet, *cell);
      if (!stored) continue;
      std::optional<std::string> formula;
      if (stored->formula) formula = stored->formula->substr(stored->formula->starts_with('=') ? 1 : 0);
      entries.push_back({k.sheet, *cell, row, col, {std::move(stored->value), std::move(formula)}});
    }
  if (entries.empty()) return plain_from_recalc(engine, scheduler::RecalcResult{});
  return plain_from_recalc(engine, register_formulas(engine, entries, false));
}

}  // namespace

std::expected<void, ComputeError> check_rect(const CellRect& r) {
  // The ends may reach one past the last row and column.
  if (r.end_row > kSheetRows || r.end_col > kSheetCols)
    return std::unexpected(ComputeError::invalid_input(
        "Range (" + std::to_string(r.start_row) + "," + std::to_string(r.start_col) + ")..(" +
        std::to_string(r.end_row) + "," + std::to_string(r.end_col) + ") exceeds sheet bounds (" +
        std::to_string(kSheetRows) + "x" + std::to_string(kSheetCols) + ")"));
  if (r.start_row > r.end_row || r.start_col > r.end_col)
    return std::unexpected(ComputeError::invalid_input(
        "Invalid range: start (" + std::to_string(r.start_row) + "," + std::to_string(r.start_col) + ") > end (" +
        std::to_string(r.end_row) + "," + std::to_string(r.end_col) + ")"));
  return {};
}

MutationOutput execute_mutation(StorageEngine& engine, StorageMutation mutation) {
  if (auto ok = pre_check(mutation); !ok) return MutationFailed{std::move(ok.error())};
  return std::visit([&](auto& kind) { return run(engine, kind); }, mutation);
}

std::expected<MutationResult, ComputeError> plain_result(MutationOutput out) {
  if (auto* failed = std::get_if<MutationFailed>(&out)) return std::unexpected(std::move(failed->error));
  if (auto* plain = std::get_if<MutationPlain>(&out)) return std::move(plain->result);
  return MutationResult{};
}

std::expected<MutationResult, ComputeError> names_result(MutationOutput out) {
  if (auto* failed = std::get_if<MutationFailed>(&out)) return std::unexpected(std::move(failed->error));
  if (auto* names = std::get_if<MutationNamesUpdated>(&out)) return std::move(names->result);
  return MutationResult{};
}

std::expected<BatchCellCounts, ComputeError> set_cells_batch(StorageEngine& engine, base::SheetId sheet,
                                                             std::span<const model::BatchCellInput> cells) {
  // Every input converts before anything is written.
  std::vector<PositionedCellInput> entries;
  boost::unordered_flat_map<SheetPosition, std::size_t, SheetPositionHash> slot;
  for (const model::BatchCellInput& c : cells) {
    std::uint32_t row = 0, col = 0;
    if (c.addr) {
      auto ref = model::parse_a1_cell_ref(*c.addr);
      if (!ref) return std::unexpected(ComputeError::eval("Invalid cell address: " + *c.addr));
      row = ref->row;
      col = ref->col;
    } else if (c.row && c.col) {
      row = *c.row;
      col = *c.col;
    } else {
      return std::unexpected(ComputeError::eval("Cell must have either addr or both row and col"));
    }
    // An empty value writes the one-character text U+0000; no value clears.
    std::string text = !c.value ? std::string() : c.value->empty() ? std::string(1, '\0') : *c.value;
    auto [it, fresh] = slot.try_emplace(SheetPosition{sheet, row, col}, entries.size());
    if (fresh) entries.push_back({sheet, row, col, std::move(text)});
    else entries[it->second].input = std::move(text);
  }
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  BatchCellCounts counts{static_cast<std::uint32_t>(entries.size()),
                         static_cast<std::uint32_t>(cells.size() - entries.size())};
  if (entries.empty()) return counts;
  auto done = plain_result(execute_mutation(engine, SetCellsByPosition{std::move(entries), false}));
  if (!done) return std::unexpected(std::move(done.error()));
  return counts;
}

std::optional<ClearMode> parse_clear_mode(std::string_view text) {
  if (text == "contents") return ClearMode::Contents;
  if (text == "formats") return ClearMode::Formats;
  if (text == "hyperlinks") return ClearMode::Hyperlinks;
  if (text == "all") return ClearMode::All;
  return std::nullopt;
}

std::expected<MutationResult, ComputeError> clear_range_with_mode(StorageEngine& engine, base::SheetId sheet,
                                                                  const CellRect& rect, ClearMode mode) {
  return plain_result(execute_mutation(engine, ClearRangeWithMode{sheet, rect, mode}));
}

}  // namespace storage
