#include "document/sparkline_doc.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/record_io.h"

namespace document {

namespace {

namespace k {
constexpr std::string_view kId = "id";
constexpr std::string_view kSheetId = "sheetId";
constexpr std::string_view kType = "type";
constexpr std::string_view kDataInRows = "dataInRows";
constexpr std::string_view kCellSheetId = "cellSheetId";
constexpr std::string_view kCellRow = "cellRow";
constexpr std::string_view kCellCol = "cellCol";
constexpr std::string_view kDataStartRow = "dataStartRow";
constexpr std::string_view kDataStartCol = "dataStartCol";
constexpr std::string_view kDataEndRow = "dataEndRow";
constexpr std::string_view kDataEndCol = "dataEndCol";
constexpr std::string_view kVisColor = "visColor";
constexpr std::string_view kAxisMin = "axisMin";
constexpr std::string_view kAxisMax = "axisMax";
constexpr std::string_view kAxisEmptyCells = "axisEmptyCells";
constexpr std::string_view kGroupId = "groupId";
constexpr std::string_view kSparklineIds = "sparklineIds";
constexpr std::string_view kCreatedAt = "createdAt";
constexpr std::string_view kUpdatedAt = "updatedAt";
constexpr std::string_view kVisNegativeColor = "visNegativeColor";
constexpr std::string_view kVisShowMarkers = "visShowMarkers";
constexpr std::string_view kVisMarkerColor = "visMarkerColor";
constexpr std::string_view kVisHighPointColor = "visHighPointColor";
constexpr std::string_view kVisLowPointColor = "visLowPointColor";
constexpr std::string_view kVisFirstPointColor = "visFirstPointColor";
constexpr std::string_view kVisLastPointColor = "visLastPointColor";
constexpr std::string_view kVisLineWeight = "visLineWeight";
constexpr std::string_view kVisColumnGap = "visColumnGap";
constexpr std::string_view kVisBarGap = "visBarGap";
constexpr std::string_view kAxisShow = "axisShow";
constexpr std::string_view kAxisColor = "axisColor";
constexpr std::string_view kAxisRtl = "axisRtl";
}  // namespace k

using internal::bool_of;
using internal::number_of;
using internal::text_of;
using internal::u32_of;

constexpr std::string_view kTypeTexts[] = {"line", "column", "winLoss"};
constexpr std::string_view kEmptyCellTexts[] = {"gaps", "zero", "connect"};

void add(crdt::PrelimMap& m, std::string_view key, crdt::Any value) {
  m.entries.emplace_back(std::string(key), crdt::Input(std::move(value)));
}
void add_text(crdt::PrelimMap& m, std::string_view key, const std::optional<std::string>& v) {
  if (v) add(m, key, crdt::Any(*v));
}
void add_bool(crdt::PrelimMap& m, std::string_view key, const std::optional<bool>& v) {
  if (v) add(m, key, crdt::Any(*v));
}
template <class N>
void add_number(crdt::PrelimMap& m, std::string_view key, const std::optional<N>& v) {
  if (v) add(m, key, crdt::Any(static_cast<double>(*v)));
}
crdt::Any number(std::uint32_t v) { return crdt::Any(static_cast<double>(v)); }

crdt::Any bound_value(const model::AxisBound& b) {
  if (const double* v = std::get_if<double>(&b)) return crdt::Any(*v);
  return crdt::Any(std::string(std::get<model::AxisBoundMode>(b) == model::AxisBoundMode::Same ? "same" : "auto"));
}

// The "always" keys a group shares with a sparkline.
void add_look(crdt::PrelimMap& m, const model::SparklineVisualSettings& visual, const model::SparklineAxisSettings& axis) {
  add(m, k::kVisColor, crdt::Any(visual.color));
  add(m, k::kAxisMin, bound_value(axis.min_value));
  add(m, k::kAxisMax, bound_value(axis.max_value));
  add(m, k::kAxisEmptyCells, crdt::Any(std::string(kEmptyCellTexts[static_cast<int>(axis.display_empty_cells)])));
}

// The optional keys a group shares with a sparkline, in writer order.
void add_optionals(crdt::PrelimMap& m, const model::SparklineVisualSettings& v, const model::SparklineAxisSettings& a,
                   const std::optional<std::uint64_t>& created_at, const std::optional<std::uint64_t>& updated_at) {
  add_number(m, k::kCreatedAt, created_at);
  add_number(m, k::kUpdatedAt, updated_at);
  add_text(m, k::kVisNegativeColor, v.negative_color);
  add_bool(m, k::kVisShowMarkers, v.show_markers);
  add_text(m, k::kVisMarkerColor, v.marker_color);
  add_text(m, k::kVisHighPointColor, v.high_point_color);
  add_text(m, k::kVisLowPointColor, v.low_point_color);
  add_text(m, k::kVisFirstPointColor, v.first_point_color);
  add_text(m, k::kVisLastPointColor, v.last_point_color);
  add_number(m, k::kVisLineWeight, v.line_weight);
  add_number(m, k::kVisColumnGap, v.column_gap);
  add_number(m, k::kVisBarGap, v.bar_gap);
  add_bool(m, k::kAxisShow, a.show_axis);
  add_text(m, k::kAxisColor, a.axis_color);
  add_bool(m, k::kAxisRtl, a.right_to_left);
}

template <class E, std::size_t N>
E enum_of(const crdt::MapRef& m, std::string_view key, const std::string_view (&texts)[N]) {
  if (auto t = text_of(m.get(key)))
    for (std::size_t i = 0; i < N; ++i)
      if (*t == texts[i]) return static_cast<E>(i);
  return static_cast<E>(0);
}

model::AxisBound bound_of(const crdt::MapRef& m, std::string_view key) {
  const crdt::Out out = m.get(key);
  if (auto n = number_of(out)) return *n;
  if (text_of(out) == "same") return model::AxisBoundMode::Same;
  return model::AxisBoundMode::Auto;
}

// Times truncate toward zero and clamp; NaN gives 0.
std::optional<std::uint64_t> time_of(const crdt::MapRef& m, std::string_view key) {
  auto n = number_of(m.get(key));
  if (!n) return std::nullopt;
  return base::saturating_cast<std::uint64_t>(*n);
}

model::SparklineVisualSettings read_visual(const crdt::MapRef& m) {
  model::SparklineVisualSettings v;
  v.color = text_of(m.get(k::kVisColor)).value_or("");
  v.negative_color = text_of(m.get(k::kVisNegativeColor));
  v.show_markers = bool_of(m.get(k::kVisShowMarkers));
  v.marker_color = text_of(m.get(k::kVisMarkerColor));
  v.high_point_color = text_of(m.get(k::kVisHighPointColor));
  v.low_point_color = text_of(m.get(k::kVisLowPointColor));
  v.first_point_color = text_of(m.get(k::kVisFirstPointColor));
  v.last_point_color = text_of(m.get(k::kVisLastPointColor));
  v.line_weight = number_of(m.get(k::kVisLineWeight));
  v.column_gap = number_of(m.get(k::kVisColumnGap));
  v.bar_gap = number_of(m.get(k::kVisBarGap));
  return v;
}

model::SparklineAxisSettings read_axis(const crdt::MapRef& m) {
  model::SparklineAxisSettings a;
  a.min_value = bound_of(m, k::kAxisMin);
  a.max_value = bound_of(m, k::kAxisMax);
  a.show_axis = bool_of(m.get(k::kAxisShow));
  a.axis_color = text_of(m.get(k::kAxisColor));
  a.display_empty_cells = enum_of<model::SparklineEmptyCells>(m, k::kAxisEmptyCells, kEmptyCellTexts);
  a.right_to_left = bool_of(m.get(k::kAxisRtl));
  return a;
}

std::uint32_t u32_or_zero(const crdt::MapRef& m, std::string_view key) { return u32_of(m.get(key)).value_or(0); }

}  // namespace

crdt::PrelimMap sparkline_to_doc_entries(const model::Sparkline& s) {
  crdt::PrelimMap m;
  add(m, k::kId, crdt::Any(s.id));
  add(m, k::kSheetId, crdt::Any(s.sheet_id));
  add(m, k::kType, crdt::Any(std::string(kTypeTexts[static_cast<int>(s.type)])));
  add(m, k::kDataInRows, crdt::Any(s.data_in_rows));
  add(m, k::kCellSheetId, crdt::Any(s.cell.sheet_id));
  add(m, k::kCellRow, number(s.cell.row));
  add(m, k::kCellCol, number(s.cell.col));
  add(m, k::kDataStartRow, number(s.data_range.start_row));
  add(m, k::kDataStartCol, number(s.data_range.start_col));
  add(m, k::kDataEndRow, number(s.data_range.end_row));
  add(m, k::kDataEndCol, number(s.data_range.end_col));
  add_look(m, s.visual, s.axis);
  add_text(m, k::kGroupId, s.group_id);
  add_optionals(m, s.visual, s.axis, s.created_at, s.updated_at);
  return m;
}

crdt::PrelimMap sparkline_group_to_doc_entries(const model::SparklineGroup& g) {
  crdt::PrelimMap m;
  add(m, k::kId, crdt::Any(g.id));
  add(m, k::kSheetId, crdt::Any(g.sheet_id));
  add(m, k::kSparklineIds, crdt::Any(json::to_json(g.sparkline_ids)));
  add(m, k::kType, crdt::Any(std::string(kTypeTexts[static_cast<int>(g.type)])));
  add_look(m, g.visual, g.axis);
  add_optionals(m, g.visual, g.axis, g.created_at, g.updated_at);
  return m;
}

std::optional<model::Sparkline> read_sparkline(const crdt::MapRef& m) {
  auto id = text_of(m.get(k::kId));
  if (!id) return std::nullopt;
  model::Sparkline s;
  s.id = std::move(*id);
  s.sheet_id = text_of(m.get(k::kSheetId)).value_or("");
  s.type = enum_of<model::SparklineType>(m, k::kType, kTypeTexts);
  s.data_in_rows = bool_of(m.get(k::kDataInRows)).value_or(false);
  s.group_id = text_of(m.get(k::kGroupId));
  s.cell.sheet_id = text_of(m.get(k::kCellSheetId)).value_or("");
  s.cell.row = u32_or_zero(m, k::kCellRow);
  s.cell.col = u32_or_zero(m, k::kCellCol);
  s.data_range.start_row = u32_or_zero(m, k::kDataStartRow);
  s.data_range.start_col = u32_or_zero(m, k::kDataStartCol);
  s.data_range.end_row = u32_or_zero(m, k::kDataEndRow);
  s.data_range.end_col = u32_or_zero(m, k::kDataEndCol);
  s.visual = read_visual(m);
  s.axis = read_axis(m);
  s.created_at = time_of(m, k::kCreatedAt);
  s.updated_at = time_of(m, k::kUpdatedAt);
  return s;
}

std::optional<model::SparklineGroup> read_sparkline_group(const crdt::MapRef& m) {
  auto id = text_of(m.get(k::kId));
  if (!id) return std::nullopt;
  model::SparklineGroup g;
  g.id = std::move(*id);
  if (auto ids = text_of(m.get(k::kSparklineIds)))
    g.sparkline_ids = json::read_text<std::vector<std::string>>(*ids).value_or(std::vector<std::string>{});
  g.sheet_id = text_of(m.get(k::kSheetId)).value_or("");
  g.type = enum_of<model::SparklineType>(m, k::kType, kTypeTexts);
  g.visual = read_visual(m);
  g.axis = read_axis(m);
  g.created_at = time_of(m, k::kCreatedAt);
  g.updated_at = time_of(m, k::kUpdatedAt);
  return g;
}

std::optional<model::Sparkline> read_sparkline(const crdt::Out& entry) {
  auto m = crdt::as_map(entry);
  return m ? read_sparkline(*m) : std::nullopt;
}

std::optional<model::SparklineGroup> read_sparkline_group(const crdt::Out& entry) {
  auto m = crdt::as_map(entry);
  return m ? read_sparkline_group(*m) : std::nullopt;
}

std::optional<crdt::MapRef> sheet_sparklines_map(const crdt::MapRef& sheets, base::SheetId sheet) {
  return get_sheet_submap_by_id(sheets, sheet, key::kSparklines);
}

std::string sparkline_index_key(std::uint32_t row, std::uint32_t col) {
  return fmt::format("{}{},{}", key::kSparklineIndexPrefix, row, col);
}

std::string sparkline_group_key(std::string_view group_id) {
  std::string out(key::kSparklineGroupPrefix);
  out.append(group_id);
  return out;
}

SparklineEntryKind sparkline_entry_kind(std::string_view key) {
  if (key.starts_with(key::kSparklineGroupPrefix)) return SparklineEntryKind::Group;
  if (key.starts_with(key::kSparklineIndexPrefix)) return SparklineEntryKind::CellIndex;
  return SparklineEntryKind::Sparkline;
}

bool has_sparkline_at(const crdt::MapRef& sheets, base::SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto store = sheet_sparklines_map(sheets, sheet);
  return store && store->contains(sparkline_index_key(row, col));
}

std::optional<model::Sparkline> sparkline_at(const crdt::MapRef& store, std::uint32_t row, std::uint32_t col) {
  auto id = text_of(store.get(sparkline_index_key(row, col)));
  if (!id) return std::nullopt;
  return read_sparkline(store.get(*id));
}

namespace {

// "idx:<row>,<col>" exactly as the index writes it.
std::optional<std::pair<std::uint32_t, std::uint32_t>> index_cell(std::string_view key) {
  if (sparkline_entry_kind(key) != SparklineEntryKind::CellIndex) return std::nullopt;
  const std::string_view rest = key.substr(key::kSparklineIndexPrefix.size());
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::uint32_t row = 0, col = 0;
  const char* end = rest.data() + rest.size();
  auto r = std::from_chars(rest.data(), rest.data() + comma, row);
  auto c = std::from_chars(rest.data() + comma + 1, end, col);
  if (r.ec != std::errc{} || r.ptr != rest.data() + comma || c.ec != std::errc{} || c.ptr != end) return std::nullopt;
  if (sparkline_index_key(row, col) != key) return std::nullopt;
  return std::pair{row, col};
}

std::vector<std::string> keys_of_kind(const crdt::MapRef& store, SparklineEntryKind kind) {
  std::vector<std::string> keys = store.keys();
  std::erase_if(keys, [&](const std::string& key) { return sparkline_entry_kind(key) != kind; });
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Every occurrence of the id leaves its group; a group left empty goes.
void leave_group(crdt::Txn& txn, crdt::MapRef store, const model::Sparkline& s) {
  if (!s.group_id) return;
  const std::string group_key = sparkline_group_key(*s.group_id);
  auto group = read_sparkline_group(store.get(group_key));
  if (!group) return;
  std::erase(group->sparkline_ids, s.id);
  if (group->sparkline_ids.empty()) store.remove(txn, group_key);
  else write_sparkline_group(txn, store, group_key, *group);
}

}  // namespace

std::vector<std::string> sparkline_ids_indexed_in(const crdt::MapRef& store, std::uint32_t first_row,
                                                  std::uint32_t first_col, std::uint32_t last_row,
                                                  std::uint32_t last_col) {
  std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, std::string>> found;
  for (const std::string& k : store.keys()) {
    auto cell = index_cell(k);
    if (!cell || cell->first < first_row || cell->first > last_row || cell->second < first_col ||
        cell->second > last_col)
      continue;
    if (auto id = text_of(store.get(k))) found.emplace_back(*cell, std::move(*id));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> ids;
  for (auto& [cell, id] : found)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  return ids;
}

std::vector<model::Sparkline> list_sparklines(const crdt::MapRef& store) {
  std::vector<model::Sparkline> out;
  for (const std::string& key : keys_of_kind(store, SparklineEntryKind::Sparkline))
    if (auto s = read_sparkline(store.get(key))) out.push_back(std::move(*s));
  return out;
}

std::vector<model::SparklineGroup> list_sparkline_groups(const crdt::MapRef& store) {
  std::vector<model::SparklineGroup> out;
  for (const std::string& key : keys_of_kind(store, SparklineEntryKind::Group))
    if (auto g = read_sparkline_group(store.get(key))) out.push_back(std::move(*g));
  return out;
}

void remove_sparkline_index(crdt::Txn& txn, crdt::MapRef store, const model::Sparkline& s) {
  const std::string index = sparkline_index_key(s.cell.row, s.cell.col);
  if (text_of(store.get(index)) == s.id) store.remove(txn, index);
}

namespace {

// The entry under its id, indexed at its cell when it is new or moved (and
// also on the same cell when `index_same_cell`).
void store_sparkline(crdt::Txn& txn, crdt::MapRef store, const model::Sparkline& s, bool index_same_cell) {
  auto before = read_sparkline(store.get(s.id));
  const bool moved = before && !(before->cell.row == s.cell.row && before->cell.col == s.cell.col);
  if (moved) remove_sparkline_index(txn, store, *before);
  store.set(txn, s.id, sparkline_to_doc_entries(s));
  if (!before || moved || index_same_cell) store.set(txn, sparkline_index_key(s.cell.row, s.cell.col), crdt::Any(s.id));
}

}  // namespace

void put_sparkline(crdt::Txn& txn, crdt::MapRef store, const model::Sparkline& s) {
  store_sparkline(txn, store, s, true);
}

bool delete_sparkline(crdt::Txn& txn, crdt::MapRef store, std::string_view id) {
  auto s = read_sparkline(store.get(id));
  if (!s) return false;
  remove_sparkline_index(txn, store, *s);
  store.remove(txn, id);
  leave_group(txn, store, *s);
  return true;
}

bool update_sparkline(crdt::Txn& txn, crdt::MapRef store, std::string_view id, const model::SparklineUpdate& update) {
  auto s = read_sparkline(store.get(id));
  if (!s) return false;
  model::apply_sparkline_update(*s, update);
  store_sparkline(txn, store, *s, false);
  return true;
}

void write_sparkline_group(crdt::Txn& txn, crdt::MapRef map, std::string_view key, const model::SparklineGroup& group) {
  map.set(txn, key, sparkline_group_to_doc_entries(group));
}

}  // namespace document
