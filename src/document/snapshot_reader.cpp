#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"

namespace document {

using values::ComputeError;

namespace {

std::uint32_t clamp_u32(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::unordered_map<std::string, std::uint32_t> index_of(const std::vector<std::string>& ids) {
  std::unordered_map<std::string, std::uint32_t> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) out.emplace(ids[i], clamp_u32(i));
  return out;
}

// A sheet as the document holds it: cells without a readable position or
// entry are left out (a peer may have removed their row or column).
std::expected<model::SheetSnapshot, ComputeError> read_sheet(const WorkbookStorage& storage, const std::string& hex) {
  model::SheetSnapshot sheet;
  sheet.id = model::IdText(hex);
  auto id = sheet.id.get();
  if (!id) return std::unexpected(ComputeError::uuid_parse(id.error()));
  auto map = get_sheet_map(storage.sheets, hex);
  if (!map) return std::unexpected(ComputeError::sheet_not_found(hex));
  if (auto meta = crdt::as_map(map->get(key::kMeta)))
    sheet.name = internal::text_of(meta->get(key::kName)).value_or(std::string());
  std::vector<std::string> rows, cols;
  if (auto a = get_row_order_array(*map)) rows = read_string_array(*a);
  if (auto a = get_col_order_array(*map)) cols = read_string_array(*a);
  sheet.rows = clamp_u32(rows.size());
  sheet.cols = clamp_u32(cols.size());
  auto pos = crdt::as_map(map->get(key::kCellPos));
  if (!pos) return sheet;
  const auto row_at = index_of(rows), col_at = index_of(cols);
  std::vector<std::string> cell_keys = pos->keys();
  std::sort(cell_keys.begin(), cell_keys.end());
  for (const auto& cell_hex : cell_keys) {
    auto grid_key = internal::text_of(pos->get(cell_hex));
    if (!grid_key) continue;
    auto parts = split_grid_key(*grid_key);
    if (!parts) continue;
    auto r = row_at.find(parts->first);
    auto c = col_at.find(parts->second);
    if (r == row_at.end() || c == col_at.end()) continue;
    model::IdText cell_id(cell_hex);
    auto cid = cell_id.get();
    if (!cid) continue;
    auto stored = read_cell_snapshot(storage, base::SheetId{*id}, base::CellId{*cid});
    if (!stored) continue;
    model::CellData cell;
    cell.cell_id = std::move(cell_id);
    cell.row = r->second;
    cell.col = c->second;
    cell.value = std::move(stored->value);
    if (stored->formula) cell.formula = base::SharedStr(*stored->formula);
    if (stored->identity) cell.identity_formula = std::move(*stored->identity);
    sheet.cells.push_back(std::move(cell));
  }
  return sheet;
}

}  // namespace

std::optional<model::SheetSnapshot> read_sheet_from_document(const WorkbookStorage& storage, base::SheetId sheet) {
  auto read = read_sheet(storage, base::id_hex(sheet));
  if (!read) return std::nullopt;
  return std::move(*read);
}

std::expected<model::WorkbookSnapshot, ComputeError> snapshot_from_document(const WorkbookStorage& storage) {
  auto order = sheet_order_array(storage.workbook);
  if (!order) return std::unexpected(order.error());
  model::WorkbookSnapshot snapshot;
  for (const auto& hex : read_string_array(*order)) {
    auto sheet = read_sheet(storage, hex);
    if (!sheet) return std::unexpected(sheet.error());
    snapshot.sheets.push_back(std::move(*sheet));
  }
  SnapshotExtras extras = read_snapshot_extras(storage);
  snapshot.named_ranges = std::move(extras.named_ranges);
  snapshot.tables = std::move(extras.tables);
  snapshot.data_table_regions = std::move(extras.data_table_regions);
  snapshot.iterative_calc = extras.iterative_calc;
  snapshot.max_iterations = extras.max_iterations;
  snapshot.max_change = extras.max_change;
  snapshot.calculation_settings = std::move(extras.calculation_settings);
  return snapshot;
}

}  // namespace document
