#include "storage/sheet_dimensions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/col_letters.h"
#include "base/fault.h"
#include "document/keys.h"
#include "document/observers.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "formula/render.h"
#include "json/spec.h"
#include "mirror/cell_mirror.h"
#include "scheduler/hidden_row_readers.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"

namespace storage {
namespace {

namespace key = document::key;
using values::ComputeError;

// Shortest decimal that reads back, without exponent.
std::string plain_number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string out;
  formula::write_number(x, out);
  return out;
}

std::expected<void, ComputeError> check_sheet(const StorageEngine& engine, base::SheetId sheet) {
  if (!engine.mirror->sheet(sheet) || !document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet)))
    return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  return {};
}

std::size_t axis_count(const base::GridIndex& grid, ChangeAxis axis) {
  return axis == ChangeAxis::Row ? grid.row_ids().size() : grid.col_ids().size();
}

std::optional<std::uint32_t> row_if(ChangeAxis axis, std::uint32_t index) {
  return axis == ChangeAxis::Row ? std::optional(index) : std::nullopt;
}
std::optional<std::uint32_t> col_if(ChangeAxis axis, std::uint32_t index) {
  return axis == ChangeAxis::Col ? std::optional(index) : std::nullopt;
}

LayoutIndex* axis_layout(StorageEngine& engine, base::SheetId sheet, ChangeAxis axis) {
  auto it = engine.layouts.find(sheet);
  if (it == engine.layouts.end()) return nullptr;
  return axis == ChangeAxis::Row ? &it->second.rows : &it->second.cols;
}

// The size stored under the row's or column's identity, or its entry removed
// when the size is the sheet's default. An index beyond the sheet grows it,
// unless there is nothing to store.
std::expected<void, ComputeError> write_axis_size(StorageEngine& engine, base::SheetId sheet, ChangeAxis axis,
                                                  std::uint32_t index, double size, double default_size) {
  if (auto ok = check_sheet(engine, sheet); !ok) return ok;
  if (auto ok = check_sheet_position(row_if(axis, index), col_if(axis, index)); !ok) return ok;
  base::GridIndex* grid = engine.grid(sheet);
  if (grid == nullptr) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  const bool is_default = size == default_size;
  const bool beyond = index >= axis_count(*grid, axis);
  if (beyond && is_default) return {};
  auto txn = user_transaction(engine);
  if (beyond && !grow_sheet_to(engine, *txn, sheet, row_if(axis, index), col_if(axis, index)))
    return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
  auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  const std::string id = axis == ChangeAxis::Row ? base::id_hex(grid->row_ids()[index])
                                                 : base::id_hex(grid->col_ids()[index]);
  const std::string_view map_key = axis == ChangeAxis::Row ? key::kRowHeights : key::kColWidths;
  if (is_default) {
    if (auto sizes = crdt::as_map(sheet_map->get(map_key)); sizes && sizes->contains(id)) sizes->remove(*txn, id);
  } else {
    submap_for_write(*txn, *sheet_map, map_key).set(*txn, id, crdt::Any(size));
  }
  return {};
}

MutationResult dimension_result(const StorageEngine& engine, base::SheetId sheet, ChangeAxis axis,
                                std::uint32_t index, double size_px) {
  MutationResult out;
  out.dimension_changes.push_back({base::id_hex(sheet), axis, index, ChangeKind::Set, size_px});
  out.floating_object_changes = collect_floating_object_bound_changes(engine, sheet);
  return out;
}

std::expected<MutationResult, ComputeError> finish_size(StorageEngine& engine, base::SheetId sheet, ChangeAxis axis,
                                                        std::uint32_t index, double size_px) {
  if (LayoutIndex* layout = axis_layout(engine, sheet, axis)) layout->set_size(index, size_px);
  return dimension_result(engine, sheet, axis, index, size_px);
}

std::expected<MutationResult, ComputeError> set_hidden(StorageEngine& engine, base::SheetId sheet, ChangeAxis axis,
                                                       std::span<const std::uint32_t> indexes, bool hidden) {
  if (auto ok = check_sheet(engine, sheet); !ok) return std::unexpected(ok.error());
  for (std::uint32_t i : indexes)
    if (auto ok = check_sheet_position(row_if(axis, i), col_if(axis, i)); !ok) return std::unexpected(ok.error());
  MutationResult out;
  if (indexes.empty()) return out;
  const std::string_view map_key = axis == ChangeAxis::Row ? key::kHiddenRows : key::kHiddenCols;
  {
    auto txn = user_transaction(engine);
    auto sheet_map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
    if (hidden) {
      // A hidden flag beyond the sheet grows it, so the layout counts the row.
      const std::uint32_t last = *std::max_element(indexes.begin(), indexes.end());
      const base::GridIndex* grid = engine.grid(sheet);
      if (grid && last >= axis_count(*grid, axis) &&
          !grow_sheet_to(engine, *txn, sheet, row_if(axis, last), col_if(axis, last)))
        return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      document::write_hidden_flags(*txn, submap_for_write(*txn, *sheet_map, map_key), indexes, true);
    } else if (auto map = crdt::as_map(sheet_map->get(map_key))) {
      document::write_hidden_flags(*txn, *map, indexes, false);
    }
  }
  LayoutIndex* layout = axis_layout(engine, sheet, axis);
  bool mirror_changed = false;
  for (std::uint32_t i : indexes) {
    if (layout) hidden ? layout->hide(i) : layout->unhide(i);
    if (axis == ChangeAxis::Row && engine.mirror->row_hidden(sheet, i) != hidden) {
      engine.mirror->set_row_hidden(sheet, i, hidden);
      mirror_changed = true;
    }
    out.visibility_changes.push_back({base::id_hex(sheet), axis, i, hidden});
  }
  if (mirror_changed) {
    const base::SheetId sheets[] = {sheet};
    auto recalc = scheduler::recalc_hidden_row_readers(*engine.scheduler, *engine.mirror, sheets);
    if (!recalc) return std::unexpected(std::move(recalc.error()));
    out.recalc = std::move(*recalc);
  }
  out.floating_object_changes = collect_floating_object_bound_changes(engine, sheet);
  return out;
}

}  // namespace

std::expected<IndexList, json::Error> read_argument_record(std::type_identity<IndexList>, json::Cursor& c) {
  auto items = json::read<std::vector<std::uint32_t>>(c);
  if (!items) return std::unexpected(std::move(items.error()));
  return IndexList{std::move(*items)};
}

std::expected<void, ComputeError> check_row_height_points(double points) {
  if (points > 0 && points <= kMaxRowHeightPoints) return {};
  return std::unexpected(ComputeError::invalid_input("Row height must be 0-" + plain_number_text(kMaxRowHeightPoints) +
                                                     " points, got " + plain_number_text(points)));
}

std::expected<void, ComputeError> check_col_width_chars(double chars) {
  if (chars > 0 && chars <= kMaxColWidthChars) return {};
  return std::unexpected(ComputeError::invalid_input("Column width must be 0-" + plain_number_text(kMaxColWidthChars) +
                                                     " characters, got " + plain_number_text(chars)));
}

std::expected<MutationResult, ComputeError> set_row_height_px(StorageEngine& engine, base::SheetId sheet,
                                                              std::uint32_t row, double height_px) {
  // The sheet's own default: a fixed 15 points would drop a 15-point row on
  // a sheet whose default is taller.
  const auto meta = read_sheet_meta(engine.storage, sheet);
  const double default_points = meta ? meta->default_row_height : 15.0;
  if (auto ok = write_axis_size(engine, sheet, ChangeAxis::Row, row, height_px_to_points(height_px), default_points);
      !ok)
    return std::unexpected(std::move(ok.error()));
  return finish_size(engine, sheet, ChangeAxis::Row, row, height_px);
}

std::expected<void, ComputeError> write_col_width_chars(StorageEngine& engine, base::SheetId sheet, std::uint32_t col,
                                                        double width_chars) {
  const auto meta = read_sheet_meta(engine.storage, sheet);
  return write_axis_size(engine, sheet, ChangeAxis::Col, col, width_chars, meta ? meta->default_col_width : 8.43);
}

std::expected<MutationResult, ComputeError> set_col_width_px(StorageEngine& engine, base::SheetId sheet,
                                                             std::uint32_t col, double width_px) {
  if (auto ok = write_col_width_chars(engine, sheet, col, width_px_to_chars(width_px)); !ok)
    return std::unexpected(std::move(ok.error()));
  return finish_size(engine, sheet, ChangeAxis::Col, col, width_px);
}

std::expected<MutationResult, ComputeError> set_col_width_chars(StorageEngine& engine, base::SheetId sheet,
                                                                std::uint32_t col, double width_chars) {
  if (auto ok = write_col_width_chars(engine, sheet, col, width_chars); !ok)
    return std::unexpected(std::move(ok.error()));
  return finish_size(engine, sheet, ChangeAxis::Col, col, width_chars_to_px(width_chars));
}

std::expected<MutationResult, ComputeError> set_rows_hidden(StorageEngine& engine, base::SheetId sheet,
                                                            std::span<const std::uint32_t> rows, bool hidden) {
  return set_hidden(engine, sheet, ChangeAxis::Row, rows, hidden);
}

std::expected<MutationResult, ComputeError> set_cols_hidden(StorageEngine& engine, base::SheetId sheet,
                                                            std::span<const std::uint32_t> cols, bool hidden) {
  return set_hidden(engine, sheet, ChangeAxis::Col, cols, hidden);
}

std::vector<FloatingObjectChange> collect_floating_object_bound_changes(const StorageEngine&, base::SheetId) {
  return {};
}

void copy_sheet_sizes(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                      const CopiedCellIds&) {
  auto from = document::get_sheet_map(engine.storage.sheets, base::id_hex(source));
  auto to = document::get_sheet_map(engine.storage.sheets, base::id_hex(target));
  if (!from || !to) return;
  // Sizes are numbers, hidden flags true; anything else reads as absent and is not carried.
  const auto copy_map = [&](std::string_view k, bool flags) {
    auto src = crdt::as_map(from->get(k));
    crdt::MapRef dst = submap_for_write(txn, *to, k);
    for (const std::string& stale : dst.keys())
      if (!src || !src->contains(stale)) dst.remove(txn, stale);
    if (!src) return;
    for (const std::string& entry : src->keys()) {
      if (flags) {
        if (bool_at(*src, entry).value_or(false)) dst.set(txn, entry, crdt::Any(true));
      } else if (auto n = number_at(*src, entry)) {
        dst.set(txn, entry, crdt::Any(*n));
      }
    }
  };
  copy_map(key::kRowHeights, false);
  copy_map(key::kColWidths, false);
  copy_map(key::kHiddenRows, true);
  copy_map(key::kHiddenCols, true);
  const base::GridIndex* grid = engine.grid(target);
  if (grid == nullptr) return;
  engine.layouts.insert_or_assign(
      target, build_layout_index(engine.storage, target, static_cast<std::uint32_t>(grid->row_ids().size()),
                                 static_cast<std::uint32_t>(grid->col_ids().size()), grid));
  if (engine.mirror->sheet(target) != nullptr)
    for (std::uint32_t row : read_hidden_indexes(engine.storage, target, true))
      if (row < base::kMaxRows) engine.mirror->set_row_hidden(target, row, true);
}

document::GridIndexOf grid_index_of_sheet(const StorageEngine& engine) {
  return [&grids = engine.grids](base::SheetId sheet) -> const base::GridIndex* {
    auto it = grids.find(sheet);
    return it == grids.end() ? nullptr : it->second.get();
  };
}

}  // namespace storage
