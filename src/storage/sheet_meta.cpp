#include "storage/sheet_meta.h"

#include <algorithm>
#include <cmath>

#include "document/keys.h"
#include "document/reads.h"

namespace storage {
namespace {

namespace key = document::key;

std::optional<crdt::MapRef> sheet_submap(const document::WorkbookStorage& storage, base::SheetId sheet,
                                         std::string_view k) {
  return document::get_sheet_submap(storage.sheets, base::id_hex(sheet), k);
}

bool hidden_at(const document::WorkbookStorage& storage, base::SheetId sheet, std::string_view k, std::uint32_t index) {
  auto map = sheet_submap(storage, sheet, k);
  return map && bool_at(*map, std::to_string(index)).value_or(false);
}

}  // namespace

std::optional<double> number_at(const crdt::MapRef& map, std::string_view k) {
  const crdt::Out a_out = map.get(k);
  const crdt::Any* a = crdt::as_any(a_out);
  if (a == nullptr || !a->is<double>()) return std::nullopt;
  return a->as<double>();
}
crdt::MapRef submap_for_write(crdt::Txn& txn, const crdt::MapRef& parent, std::string_view k) {
  if (auto m = crdt::as_map(parent.get(k))) return *m;
  crdt::MapRef p = parent;
  return p.set_map(txn, k);
}
std::optional<bool> bool_at(const crdt::MapRef& map, std::string_view k) {
  const crdt::Out a_out = map.get(k);
  const crdt::Any* a = crdt::as_any(a_out);
  if (a == nullptr || !a->is<bool>()) return std::nullopt;
  return a->as<bool>();
}
std::optional<std::string> string_at(const crdt::MapRef& map, std::string_view k) {
  const crdt::Out a_out = map.get(k);
  const crdt::Any* a = crdt::as_any(a_out);
  if (a == nullptr || !a->is<std::string>()) return std::nullopt;
  return a->as<std::string>();
}

std::uint32_t clamp_stored_u32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

std::optional<base::Id128> parse_hex_id128(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  base::Id128 v{};
  for (char ch : text) {
    int d = 0;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    if (v.hi >> 60) return std::nullopt;  // one more digit would overflow 128 bits
    v.hi = (v.hi << 4) | (v.lo >> 60);
    v.lo = (v.lo << 4) | static_cast<std::uint64_t>(d);
  }
  return v;
}

std::optional<std::uint32_t> parse_index_key(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

std::optional<crdt::MapRef> get_sheet_meta_map(const crdt::MapRef& sheets, base::SheetId sheet) {
  return document::get_sheet_submap(sheets, base::id_hex(sheet), key::kMeta);
}

std::optional<SheetMeta> read_sheet_meta(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  if (!meta) return std::nullopt;
  SheetMeta m;
  m.id = base::id_hex(sheet);
  m.name = string_at(*meta, "name").value_or("");
  m.tab_color = string_at(*meta, "tabColor");
  m.default_row_height = number_at(*meta, key::kDefaultRowHeight).value_or(15.0);
  m.default_col_width = number_at(*meta, key::kDefaultColWidth).value_or(8.43);
  m.frozen_rows = clamp_stored_u32(number_at(*meta, "frozenRows").value_or(0));
  m.frozen_cols = clamp_stored_u32(number_at(*meta, "frozenCols").value_or(0));
  m.hidden = bool_at(*meta, "hidden").value_or(false);
  return m;
}

std::pair<std::uint32_t, std::uint32_t> read_frozen_panes(const document::WorkbookStorage& storage,
                                                          base::SheetId sheet) {
  auto m = read_sheet_meta(storage, sheet);
  return m ? std::pair{m->frozen_rows, m->frozen_cols} : std::pair<std::uint32_t, std::uint32_t>{0, 0};
}

bool read_sheet_is_protected(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta && bool_at(*meta, "isProtected").value_or(false);
}

std::expected<std::vector<base::SheetId>, values::ComputeError> read_sheet_order(
    const document::WorkbookStorage& storage) {
  auto array = document::sheet_order_array(storage.workbook);
  if (!array) return std::unexpected(array.error());
  std::vector<base::SheetId> out;
  out.reserve(array->size());
  for (const auto& item : array->to_vector()) {
    const crdt::Any* a = crdt::as_any(item);
    if (a == nullptr || !a->is<std::string>()) continue;
    if (auto id = parse_hex_id128(a->as<std::string>())) out.push_back(base::SheetId{*id});
  }
  return out;
}

std::optional<base::SheetId> read_first_sheet_id(const document::WorkbookStorage& storage) {
  auto array = document::sheet_order_array(storage.workbook);
  if (!array || array->size() == 0) return std::nullopt;
  const crdt::Out first = array->get(0);
  const crdt::Any* a = crdt::as_any(first);
  if (a == nullptr || !a->is<std::string>()) return std::nullopt;
  auto id = parse_hex_id128(a->as<std::string>());
  if (!id) return std::nullopt;
  return base::SheetId{*id};
}

std::optional<std::string> read_sheet_name(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  return meta ? string_at(*meta, "name") : std::nullopt;
}

std::optional<bool> read_sheet_hidden(const document::WorkbookStorage& storage, base::SheetId sheet) {
  auto meta = get_sheet_meta_map(storage.sheets, sheet);
  if (!meta) return std::nullopt;
  return bool_at(*meta, "hidden").value_or(false);
}

bool is_row_hidden(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row) {
  return hidden_at(storage, sheet, key::kHiddenRows, row);
}
bool is_col_hidden(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col) {
  return hidden_at(storage, sheet, key::kHiddenCols, col);
}

std::vector<std::uint32_t> read_hidden_indexes(const document::WorkbookStorage& storage, base::SheetId sheet,
                                               bool rows) {
  std::vector<std::uint32_t> out;
  auto map = sheet_submap(storage, sheet, rows ? key::kHiddenRows : key::kHiddenCols);
  if (!map) return out;
  // Only keys in the form the single lookups use ("4", never "+4" or "04"):
  // a row listed as hidden is hidden to every reader.
  for (const auto& k : map->keys()) {
    auto index = parse_index_key(k);
    if (index && std::to_string(*index) == k && bool_at(*map, k).value_or(false)) out.push_back(*index);
  }
  std::sort(out.begin(), out.end());
  return out;
}

double default_row_height_px(const std::optional<SheetMeta>& meta) {
  return meta ? row_height_px(meta->default_row_height) : 20.0;
}

double default_col_width_px(const std::optional<SheetMeta>& meta) { return col_width_px(meta ? meta->default_col_width : 8.43); }

SheetLayout build_layout_index(const document::WorkbookStorage& storage, base::SheetId sheet, std::uint32_t rows,
                               std::uint32_t cols, const base::GridIndex* grid) {
  const auto meta = read_sheet_meta(storage, sheet);
  SheetLayout layout{LayoutIndex(rows, default_row_height_px(meta)), LayoutIndex(cols, default_col_width_px(meta))};
  // Stored sizes are keyed by row and column id; the grid gives the index.
  if (grid != nullptr) {
    if (auto heights = sheet_submap(storage, sheet, key::kRowHeights))
      for (const auto& k : heights->keys()) {
        auto id = parse_hex_id128(k);
        auto h = number_at(*heights, k);
        if (!id || !h) continue;
        if (auto r = grid->row_of(base::RowId{*id})) layout.rows.set_size(*r, row_height_px(*h));
      }
    if (auto widths = sheet_submap(storage, sheet, key::kColWidths))
      for (const auto& k : widths->keys()) {
        auto id = parse_hex_id128(k);
        auto w = number_at(*widths, k);
        if (!id || !w) continue;
        if (auto c = grid->col_of(base::ColId{*id})) layout.cols.set_size(*c, col_width_px(*w));
      }
  }
  for (auto r : read_hidden_indexes(storage, sheet, true)) layout.rows.hide(r);
  for (auto c : read_hidden_indexes(storage, sheet, false)) layout.cols.hide(c);
  return layout;
}

}  // namespace storage
