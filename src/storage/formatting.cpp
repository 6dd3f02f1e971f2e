#include "storage/formatting.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "document/cell_format_doc.h"
#include "document/format_layers.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "mirror/cell_binding.h"
#include "storage/sheet_growth.h"
#include "storage/sheet_meta.h"
#include "storage/table_format.h"

namespace storage {

namespace key = document::key;
using model::CellFormat;
using values::ComputeError;

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool inverted(const CellRect& r) { return r.start_row > r.end_row || r.start_col > r.end_col; }

std::uint64_t position_count(const CellRect& r) {
  if (inverted(r)) return 0;
  return (std::uint64_t{r.end_row} - r.start_row + 1) * (std::uint64_t{r.end_col} - r.start_col + 1);
}

std::vector<std::string> hex_ids(const std::vector<TouchedCell>& cells, std::size_t from) {
  std::vector<std::string> out;
  out.reserve(cells.size() - from);
  for (std::size_t i = from; i < cells.size(); ++i) out.push_back(base::id_hex(cells[i].cell));
  return out;
}

// What differs between setting and clearing formats.
struct FormatWrite {
  std::string_view name;                  // of the service, for the bulk line
  ChangeKind kind;
  std::optional<json::Value> format;      // the patch's JSON, attached to every change
  const CellFormat* patch;                // none: clear
};

std::expected<FormattedCells, ComputeError> format_ranges(StorageEngine& engine, base::SheetId sheet,
                                                          std::span<const CellRect> ranges, const FormatWrite& w) {
  base::GridIndex* grid = engine.grid(sheet);
  if (!grid) return std::unexpected(ComputeError::eval("Sheet not found: " + base::debug_text(sheet)));
  // Ranges formatted cell by cell must lie inside the largest sheet; bulk
  // ranges only visit the cells that exist.
  for (const CellRect& r : ranges)
    if (const std::uint64_t n = position_count(r); n > 0 && n <= kBulkFormatCells)
      if (auto ok = check_sheet_position(r.end_row, r.end_col); !ok) return std::unexpected(ok.error());
  const std::string sheet_hex = base::id_hex(sheet);
  FormattedCells out;
  // One transaction for the call: one undo step however many ranges.
  auto txn = user_transaction(engine);
  for (const CellRect& r : ranges) {
    const std::uint64_t count = position_count(r);
    const std::size_t first = out.touched.size();
    if (count > kBulkFormatCells) {
      std::fprintf(stderr, "[formatting] %.*s: large range (%llu cells), using bulk mode\n",
                   static_cast<int>(w.name.size()), w.name.data(), static_cast<unsigned long long>(count));
      auto cells = collect_positions_in_rect(*grid, r.start_row, r.end_row, r.start_col, r.end_col);
      out.touched.insert(out.touched.end(), cells.begin(), cells.end());
      out.result.property_changes.push_back({sheet_hex, "", r.start_row, r.start_col, w.kind, w.format});
    } else if (count > 0) {
      // Every position gets an identity through the one binder: grid index,
      // mirror and "cellGrid"/"cellPos" in this transaction.
      if (!grow_sheet_to(engine, *txn, sheet, r.end_row, r.end_col))
        return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
      for (std::uint32_t row = r.start_row; row <= r.end_row; ++row)
        for (std::uint32_t col = r.start_col; col <= r.end_col; ++col) {
          auto cell = mirror::cell_id_at_or_create(*engine.mirror, sheet, row, col, *engine.scheduler->id_allocator,
                                                   engine.scheduler->identity_record);
          if (!cell) return std::unexpected(std::move(cell.error()));
          out.touched.push_back({*cell, row, col});
          out.result.property_changes.push_back({sheet_hex, base::id_hex(*cell), row, col, w.kind, w.format});
        }
    }
    const std::vector<std::string> ids = hex_ids(out.touched, first);
    if (w.patch) document::set_format_for_cells(engine.storage, sheet, ids, *w.patch);
    else document::clear_format_for_cells(engine.storage, sheet, ids);
  }
  return out;
}

// Lays the patch over one row's or column's stored format inside the
// caller's transaction; a row or column past the sheet's orders grows them.
std::expected<void, ComputeError> write_line_format(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet,
                                                    const crdt::MapRef& sheet_map, std::uint32_t index,
                                                    const CellFormat& patch, bool is_row) {
  const std::optional<std::uint32_t> row = is_row ? std::optional(index) : std::nullopt;
  const std::optional<std::uint32_t> col = is_row ? std::nullopt : std::optional(index);
  if (auto ok = check_sheet_position(row, col); !ok) return std::unexpected(ok.error());
  if (!grow_sheet_to(engine, txn, sheet, row, col))
    return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
  const base::GridIndex* grid = engine.grid(sheet);
  const auto stored = is_row ? document::read_row_format(engine.storage, sheet, index, grid)
                             : document::read_col_format(engine.storage, sheet, index, grid);
  const CellFormat fresh = stored ? document::merge_cell_format(*stored, patch) : patch;
  const std::string id = is_row ? base::id_hex(grid->row_ids()[index]) : base::id_hex(grid->col_ids()[index]);
  crdt::MapRef formats = submap_for_write(txn, sheet_map, is_row ? key::kRowFormats : key::kColFormats);
  formats.remove(txn, id);
  formats.set(txn, id, document::cell_format_to_doc_entries(fresh));
  return {};
}

// One transaction for the whole list (one undo step); the pairs before a
// refused one stay written.
std::expected<MutationResult, ComputeError> set_line_formats(StorageEngine& engine, base::SheetId sheet,
                                                             std::span<const LineFormat> updates, bool is_row) {
  auto sm = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  if (!engine.grid(sheet) || !sm) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  if (updates.empty()) return MutationResult{};
  auto txn = user_transaction(engine);
  for (const auto& [index, patch] : updates)
    if (auto ok = write_line_format(engine, *txn, sheet, *sm, index, patch, is_row); !ok)
      return std::unexpected(std::move(ok.error()));
  return MutationResult{};
}

std::vector<std::pair<std::uint32_t, std::optional<CellFormat>>> read_line_formats(
    const StorageEngine& engine, base::SheetId sheet, std::span<const std::uint32_t> indexes, bool is_row) {
  const base::GridIndex* grid = engine.grid(sheet);
  std::vector<std::pair<std::uint32_t, std::optional<CellFormat>>> out;
  out.reserve(indexes.size());
  for (const std::uint32_t i : indexes)
    out.emplace_back(i, is_row ? document::read_row_format(engine.storage, sheet, i, grid)
                               : document::read_col_format(engine.storage, sheet, i, grid));
  return out;
}

bool sheet_exists(const StorageEngine& engine, base::SheetId sheet) {
  return engine.grid(sheet) && document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
}

}  // namespace

std::expected<void, ComputeError> validate_format_color(std::string_view field, std::string_view value) {
  const bool hex = (value.size() == 4 || value.size() == 7 || value.size() == 9) && value.front() == '#' &&
                   std::all_of(value.begin() + 1, value.end(), is_hex_digit);
  if (hex || value.starts_with("theme:") || value.starts_with("rgb(") || value.starts_with("rgba(")) return {};
  return std::unexpected(ComputeError::invalid_input(
      fmt::format("Invalid {}: \"{}\" — expected #RGB, #RRGGBB, #RRGGBBAA, theme:name, or rgb()/rgba()", field, value)));
}

std::expected<void, ComputeError> validate_cell_format(const CellFormat& patch) {
  if (patch.font_size) {
    const std::uint32_t held = patch.font_size->value;
    if (held < 1000 || held > model::kMaxFontSizeThousandths)
      return std::unexpected(ComputeError::invalid_input(
          fmt::format("fontSize must be {}-{} pt, got {} pt", 1, 409, static_cast<double>(held) / 1000.0)));
  }
  const std::pair<std::string_view, const std::optional<std::string>*> colors[] = {
      {"fontColor", &patch.font_color},
      {"backgroundColor", &patch.background_color},
      {"patternForegroundColor", &patch.pattern_foreground_color},
  };
  for (const auto& [field, value] : colors)
    if (*value)
      if (auto ok = validate_format_color(field, **value); !ok) return ok;
  return {};
}

std::expected<FormattedCells, ComputeError> set_format_for_ranges(StorageEngine& engine, base::SheetId sheet,
                                                                  std::span<const CellRect> ranges,
                                                                  const CellFormat& patch) {
  return format_ranges(engine, sheet, ranges,
                       {"set_format_for_ranges", ChangeKind::Set, model::cell_format_to_json(patch), &patch});
}

std::expected<FormattedCells, ComputeError> clear_format_for_ranges(StorageEngine& engine, base::SheetId sheet,
                                                                    std::span<const CellRect> ranges) {
  return format_ranges(engine, sheet, ranges, {"clear_format_for_ranges", ChangeKind::Removed, std::nullopt, nullptr});
}

std::expected<FormattedCells, ComputeError> toggle_format_property(StorageEngine& engine, base::SheetId sheet,
                                                                   std::span<const CellRect> ranges,
                                                                   std::string_view property, std::uint32_t active_row,
                                                                   std::uint32_t active_col) {
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::eval("Sheet not found: " + base::debug_text(sheet)));
  if (auto ok = check_sheet_position(active_row, active_col); !ok) return std::unexpected(ok.error());
  // An empty active position has no format of its own: reading it needs no
  // identity, so none is bound for it.
  const base::CellId active = engine.mirror->cell_id_at(sheet, active_row, active_col).value_or(base::CellId{});
  const CellFormat shown = get_effective_cell_format(engine, sheet, active, active_row, active_col);
  CellFormat patch;
  const std::pair<std::string_view, std::optional<bool> CellFormat::*> flags[] = {
      {"bold", &CellFormat::bold},
      {"italic", &CellFormat::italic},
      {"strikethrough", &CellFormat::strikethrough},
      {"wrapText", &CellFormat::wrap_text},
  };
  bool known = false;
  for (const auto& [name, field] : flags)
    if (property == name) {
      patch.*field = !(shown.*field).value_or(false);
      known = true;
    }
  if (property == "underline") {
    const std::string_view now = shown.underline_type ? std::string_view(*shown.underline_type) : "none";
    patch.underline_type = now == "none" || now.empty() ? "single" : "none";
    known = true;
  }
  if (!known)
    return std::unexpected(ComputeError::eval(fmt::format(
        "Unknown toggle property: '{}'. Expected one of: bold, italic, strikethrough, wrapText, underline", property)));
  return format_ranges(engine, sheet, ranges,
                       {"toggle_format_property", ChangeKind::Set, model::cell_format_to_json(patch), &patch});
}

std::expected<MutationResult, ComputeError> set_cell_properties_batch(StorageEngine& engine, base::SheetId sheet,
                                                                      std::span<const PositionFormat> updates) {
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::eval("Sheet not found: " + base::debug_text(sheet)));
  for (const PositionFormat& u : updates)
    if (auto ok = check_sheet_position(u.row, u.col); !ok) return std::unexpected(ok.error());
  if (updates.empty()) return MutationResult{};
  auto txn = user_transaction(engine);
  for (const PositionFormat& u : updates) {
    if (!grow_sheet_to(engine, *txn, sheet, u.row, u.col))
      return std::unexpected(ComputeError::invalid_input("identity space exhausted"));
    auto cell = mirror::cell_id_at_or_create(*engine.mirror, sheet, u.row, u.col, *engine.scheduler->id_allocator,
                                             engine.scheduler->identity_record);
    if (!cell) return std::unexpected(std::move(cell.error()));
    document::merge_cell_format_into_properties(engine.storage, sheet, base::id_hex(*cell), u.format);
  }
  return MutationResult{};
}

std::expected<MutationResult, ComputeError> set_row_format(StorageEngine& engine, base::SheetId sheet,
                                                           std::uint32_t row, const CellFormat& patch) {
  const LineFormat one{row, patch};
  return set_line_formats(engine, sheet, std::span(&one, 1), true);
}

std::expected<MutationResult, ComputeError> set_col_format(StorageEngine& engine, base::SheetId sheet,
                                                           std::uint32_t col, const CellFormat& patch) {
  const LineFormat one{col, patch};
  return set_line_formats(engine, sheet, std::span(&one, 1), false);
}

std::expected<MutationResult, ComputeError> set_row_formats(StorageEngine& engine, base::SheetId sheet,
                                                            std::span<const LineFormat> updates) {
  return set_line_formats(engine, sheet, updates, true);
}

std::expected<MutationResult, ComputeError> set_col_formats(StorageEngine& engine, base::SheetId sheet,
                                                            std::span<const LineFormat> updates) {
  return set_line_formats(engine, sheet, updates, false);
}

std::vector<std::pair<std::uint32_t, std::optional<CellFormat>>> get_row_formats(
    const StorageEngine& engine, base::SheetId sheet, std::span<const std::uint32_t> rows) {
  return read_line_formats(engine, sheet, rows, true);
}

std::vector<std::pair<std::uint32_t, std::optional<CellFormat>>> get_col_formats(
    const StorageEngine& engine, base::SheetId sheet, std::span<const std::uint32_t> cols) {
  return read_line_formats(engine, sheet, cols, false);
}

std::expected<MutationResult, ComputeError> set_cell_format(StorageEngine& engine, base::SheetId sheet,
                                                            base::CellId cell, const CellFormat& patch) {
  if (auto ok = validate_cell_format(patch); !ok) return std::unexpected(std::move(ok.error()));
  if (!sheet_exists(engine, sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  // Muted like every edit of the engine's own, so a later undo or sync does
  // not report this write again.
  auto txn = user_transaction(engine);
  document::merge_cell_format_into_properties(engine.storage, sheet, base::id_hex(cell), patch);
  return MutationResult{};
}

std::expected<MutationResult, ComputeError> clear_cell_format(StorageEngine& engine, base::SheetId sheet,
                                                              base::CellId cell) {
  if (!sheet_exists(engine, sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  const std::string id = base::id_hex(cell);
  // Nothing stored: no transaction, so no empty undo step either.
  if (document::read_cell_properties(engine.storage, sheet, id)) {
    auto txn = user_transaction(engine);
    document::clear_format_for_cells(engine.storage, sheet, std::span(&id, 1));
  }
  return MutationResult{};
}

CellFormat get_effective_cell_format(const StorageEngine& engine, base::SheetId sheet, base::CellId cell,
                                     std::uint32_t row, std::uint32_t col) {
  const auto table = resolve_table_format_at_cell(engine, sheet, row, col);
  return document::get_resolved_format(engine.storage, sheet, base::id_hex(cell), row, col, table ? &*table : nullptr,
                                       engine.grid(sheet));
}

std::vector<TouchedCell> collect_positions_in_rect(const base::GridIndex& grid, std::uint32_t start_row,
                                                   std::uint32_t end_row, std::uint32_t start_col,
                                                   std::uint32_t end_col) {
  std::vector<TouchedCell> out;
  for (const auto& [pos, cell] : grid.pos_to_id())
    if (pos.row >= start_row && pos.row <= end_row && pos.col >= start_col && pos.col <= end_col)
      out.push_back({cell, pos.row, pos.col});
  return out;
}

}  // namespace storage
