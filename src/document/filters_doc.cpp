#include "document/filters_doc.h"

#include <algorithm>
#include <utility>

#include "base/saturating_cast.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "json/record_io.h"

namespace document {

namespace {

using internal::number_of;
using internal::text_of;

model::FilterType filter_type_of(const std::optional<std::string>& text) {
  if (text == "tableFilter") return model::FilterType::TableFilter;
  if (text == "advancedFilter") return model::FilterType::AdvancedFilter;
  return model::FilterType::AutoFilter;
}

std::string_view filter_type_text(model::FilterType type) {
  switch (type) {
    case model::FilterType::TableFilter: return "tableFilter";
    case model::FilterType::AdvancedFilter: return "advancedFilter";
    case model::FilterType::AutoFilter: break;
  }
  return "autoFilter";
}

// Document floats only (a stored big integer is not a time), truncated and clamped.
std::optional<std::uint64_t> millis_of(const crdt::Out& out) {
  auto n = number_of(out);
  if (!n) return std::nullopt;
  return base::saturating_cast<std::uint64_t>(*n);
}

void add(crdt::PrelimMap& map, std::string_view k, crdt::Any value) {
  map.entries.emplace_back(std::string(k), crdt::Input(std::move(value)));
}

}  // namespace

std::optional<crdt::MapRef> get_sheet_filters_map(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  auto sheet = get_sheet_map(sheets, sheet_id_text);
  if (!sheet) return std::nullopt;
  return crdt::as_map(sheet->get(key::kFilters));
}

std::optional<model::StoredFilter> read_filter_entry(const crdt::Out& entry) {
  auto map = crdt::as_map(entry);
  if (!map) return std::nullopt;
  auto id = text_of(map->get(key::kId));
  if (!id) return std::nullopt;
  model::StoredFilter f;
  f.id = std::move(*id);
  f.type = filter_type_of(text_of(map->get(key::kFilterType)));
  f.header_start_cell_id = text_of(map->get(key::kFilterHeaderStartCellId)).value_or("");
  f.header_end_cell_id = text_of(map->get(key::kFilterHeaderEndCellId)).value_or("");
  f.data_end_cell_id = text_of(map->get(key::kFilterDataEndCellId)).value_or("");
  // Unreadable texts give no criteria and no sort state, silently.
  if (auto text = text_of(map->get(key::kFilterColumnFilters)))
    if (auto filters = model::parse_column_filters(*text)) f.column_filters = std::move(*filters);
  if (auto text = text_of(map->get(key::kFilterSortState)))
    if (auto state = model::parse_filter_sort_state(*text)) f.sort_state = std::move(*state);
  f.table_id = text_of(map->get(key::kFilterTableId));
  f.created_at = millis_of(map->get(key::kFilterCreatedAt));
  f.updated_at = millis_of(map->get(key::kFilterUpdatedAt));
  return f;
}

std::optional<model::StoredFilter> read_stored_filter(const crdt::MapRef& sheets, std::string_view sheet_id_text,
                                                      std::string_view filter_id) {
  auto filters = get_sheet_filters_map(sheets, sheet_id_text);
  if (!filters || !filters->contains(filter_id)) return std::nullopt;
  return read_filter_entry(filters->get(filter_id));
}

std::vector<model::StoredFilter> read_sheet_filters(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  std::vector<model::StoredFilter> out;
  auto filters = get_sheet_filters_map(sheets, sheet_id_text);
  if (!filters) return out;
  // By key, so every replica lists the same filters in the same order.
  std::vector<std::string> keys = filters->keys();
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys)
    if (auto f = read_filter_entry(filters->get(k))) out.push_back(std::move(*f));
  return out;
}

void write_filter_record(const crdt::MapRef& filters, crdt::Txn& txn, std::string_view key,
                         const model::StoredFilter& record) {
  crdt::PrelimMap m;
  add(m, key::kId, crdt::Any(record.id));
  add(m, key::kFilterType, crdt::Any(std::string(filter_type_text(record.type))));
  add(m, key::kFilterHeaderStartCellId, crdt::Any(record.header_start_cell_id));
  add(m, key::kFilterHeaderEndCellId, crdt::Any(record.header_end_cell_id));
  add(m, key::kFilterDataEndCellId, crdt::Any(record.data_end_cell_id));
  add(m, key::kFilterColumnFilters, crdt::Any(json::to_json(record.column_filters)));
  if (record.sort_state) add(m, key::kFilterSortState, crdt::Any(json::to_json(*record.sort_state)));
  if (record.table_id) add(m, key::kFilterTableId, crdt::Any(*record.table_id));
  if (record.created_at) add(m, key::kFilterCreatedAt, crdt::Any(static_cast<double>(*record.created_at)));
  if (record.updated_at) add(m, key::kFilterUpdatedAt, crdt::Any(static_cast<double>(*record.updated_at)));
  crdt::MapRef(filters).set_map(txn, key, std::move(m));
}

std::optional<std::string> cell_id_at_position_key(const std::unordered_map<std::string, std::string>& positions,
                                                   std::uint32_t row, std::uint32_t col) {
  auto it = positions.find(std::to_string(row) + ":" + std::to_string(col));
  if (it == positions.end()) return std::nullopt;
  return it->second;
}

}  // namespace document
