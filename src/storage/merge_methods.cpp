#include "storage/merge_methods.h"

#include <boost/unordered/unordered_flat_set.hpp>

#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "storage/formula_conversion.h"
#include "storage/resync.h"
#include "storage/sheet_growth.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;

// A writing call names a sheet the engine holds and positions inside the largest sheet.
std::expected<void, ComputeError> check_target(const StorageEngine& engine, base::SheetId sheet,
                                               const CellRect* rect) {
  if (rect) {
    if (auto ok = check_sheet_position(rect->start_row, rect->start_col); !ok) return ok;
    if (auto ok = check_sheet_position(rect->end_row, rect->end_col); !ok) return ok;
  }
  if (!engine.mirror->sheet(sheet) || !document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet)))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

MergeChange change_of(base::SheetId sheet, ChangeKind kind, const CellRect& r) {
  return {base::id_hex(sheet), kind, r.start_row, r.start_col, r.end_row, r.end_col};
}

void report_removed(base::SheetId sheet, const std::vector<MergedRange>& removed, MutationResult& out) {
  for (const MergedRange& m : removed)
    out.merge_changes.push_back(change_of(sheet, ChangeKind::Removed, {m.start_row, m.start_col, m.end_row, m.end_col}));
}

// Runs `write(txn, touched, out)` in one transaction, then brings the mirror,
// the recalculation and the merge cache in line with what it wrote.
template <class Write>
std::expected<MutationResult, ComputeError> edit_merges(StorageEngine& engine, base::SheetId sheet,
                                                        const CellRect* rect, Write write) {
  if (auto ok = check_target(engine, sheet, rect); !ok) return std::unexpected(ok.error());
  MutationResult out;
  std::vector<base::CellId> touched;
  std::expected<void, ComputeError> written;
  {
    auto txn = user_transaction(engine);
    written = write(*txn, touched, out);
  }
  refresh_sheet_merge_cache(engine, sheet);
  if (!written) return std::unexpected(std::move(written.error()));
  if (touched.empty()) return out;
  std::vector<document::CellChange> changes;
  boost::unordered_flat_set<base::CellId, base::IdHash> seen;
  for (base::CellId id : touched)
    if (seen.insert(id).second) changes.push_back({sheet, id, std::nullopt, false});
  auto mute = mute_observers(engine);
  auto recalc = apply_remote_cell_changes(engine, changes);
  if (!recalc) return std::unexpected(std::move(recalc.error()));
  out.recalc = std::move(*recalc);
  return out;
}

}  // namespace

std::expected<MutationResult, ComputeError> merge_range(StorageEngine& engine, base::SheetId sheet,
                                                        const CellRect& rect) {
  return edit_merges(engine, sheet, &rect, [&](crdt::Txn& txn, std::vector<base::CellId>& touched,
                                               MutationResult& out) -> std::expected<void, ComputeError> {
    auto ids = merge_cells(engine, txn, sheet, rect, touched);
    if (!ids) return std::unexpected(std::move(ids.error()));
    if (*ids) out.merge_changes.push_back(change_of(sheet, ChangeKind::Set, rect));
    return {};
  });
}

std::expected<MutationResult, ComputeError> merge_across(StorageEngine& engine, base::SheetId sheet,
                                                         const CellRect& rect) {
  return edit_merges(engine, sheet, &rect, [&](crdt::Txn& txn, std::vector<base::CellId>& touched,
                                               MutationResult& out) -> std::expected<void, ComputeError> {
    std::vector<json::Value> corners;
    if (rect.start_row <= rect.end_row && rect.start_col < rect.end_col) {
      for (std::uint32_t row = rect.start_row;; ++row) {
        const CellRect one{row, rect.start_col, row, rect.end_col};
        auto ids = merge_cells(engine, txn, sheet, one, touched);
        if (!ids) return std::unexpected(std::move(ids.error()));
        if (*ids) {
          out.merge_changes.push_back(change_of(sheet, ChangeKind::Set, one));
          corners.push_back(merge_ids_json(**ids));
        }
        if (row == rect.end_row) break;
      }
    }
    out.data = json::Value::array(std::move(corners));
    return {};
  });
}

std::expected<MutationResult, ComputeError> merge_and_center(StorageEngine& engine, base::SheetId sheet,
                                                             const CellRect& rect) {
  return edit_merges(engine, sheet, &rect, [&](crdt::Txn& txn, std::vector<base::CellId>& touched,
                                               MutationResult& out) -> std::expected<void, ComputeError> {
    report_removed(sheet, unmerge_cells(engine, txn, sheet, rect, touched), out);
    auto ids = merge_cells(engine, txn, sheet, rect, touched);
    if (!ids) return std::unexpected(std::move(ids.error()));
    out.data = json::Value();
    if (*ids) {
      out.merge_changes.push_back(change_of(sheet, ChangeKind::Set, rect));
      out.data = merge_ids_json(**ids);
    }
    return {};
  });
}

std::expected<MutationResult, ComputeError> unmerge_range(StorageEngine& engine, base::SheetId sheet,
                                                          const CellRect& rect) {
  return edit_merges(engine, sheet, &rect, [&](crdt::Txn& txn, std::vector<base::CellId>& touched,
                                               MutationResult& out) -> std::expected<void, ComputeError> {
    report_removed(sheet, unmerge_cells(engine, txn, sheet, rect, touched), out);
    return {};
  });
}

std::expected<MutationResult, ComputeError> clear_all_merges(StorageEngine& engine, base::SheetId sheet) {
  return edit_merges(engine, sheet, nullptr, [&](crdt::Txn& txn, std::vector<base::CellId>& touched,
                                                 MutationResult&) -> std::expected<void, ComputeError> {
    unmerge_all(engine, txn, sheet, touched);
    return {};
  });
}

std::expected<MutationResult, ComputeError> validate_and_clean_merges(StorageEngine& engine, base::SheetId sheet) {
  return edit_merges(engine, sheet, nullptr, [&](crdt::Txn& txn, std::vector<base::CellId>& touched,
                                                 MutationResult& out) -> std::expected<void, ComputeError> {
    out.data = json::Value::uinteger(remove_undecodable_merges(engine, txn, sheet, touched));
    return {};
  });
}

bool is_merge_origin(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto grid = engine.grids.find(sheet);
  if (grid == engine.grids.end()) return false;
  auto cell = grid->second->cell_at(row, col);
  auto merges = get_sheet_merges_map(engine.storage.sheets, sheet);
  return cell && merges && merges->contains(base::id_hex(*cell));
}

std::pair<bool, std::uint32_t> check_merge_data_loss(StorageEngine& engine, base::SheetId sheet,
                                                     const CellRect& rect) {
  auto cells = document::get_sheet_cells_map(engine.storage.sheets, base::id_hex(sheet));
  if (!cells || rect.end_row < rect.start_row || rect.end_col < rect.start_col) return {false, 0};
  std::uint32_t count = 0;
  for (const auto& [pos, id] : cells_in_rect(engine, sheet, rect)) {
    if (pos.row == rect.start_row && pos.col == rect.start_col) continue;
    auto entry = crdt::as_map(cells->get(base::id_hex(id)));
    if (!entry) continue;
    const crdt::Out v = entry->get(key::kValue);
    const crdt::Any* a = crdt::as_any(v);
    if (a && (a->is<double>() || a->is<bool>() || (a->is<std::string>() && !a->as<std::string>().empty()))) ++count;
  }
  return {count > 0, count};
}

}  // namespace storage
