// A sheet's filters in its "filters" map: one nested map per filter under
// the filter's id text, criteria and sort state as compact JSON texts. The
// readers never fail: a damaged entry reads as far as it can, and an entry
// without an "id" text is not a filter.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crdt/doc.h"
#include "model/filter_records.h"

namespace document {

// The sheet's "filters" map; none when the sheet or the map is missing.
std::optional<crdt::MapRef> get_sheet_filters_map(const crdt::MapRef& sheets, std::string_view sheet_id_text);
// One entry; positions unknown.
std::optional<model::StoredFilter> read_filter_entry(const crdt::Out& entry);
// The filter stored under `filter_id` (compared byte for byte).
std::optional<model::StoredFilter> read_stored_filter(const crdt::MapRef& sheets, std::string_view sheet_id_text,
                                                      std::string_view filter_id);
// Every entry of the sheet that reads as a filter, ordered by key.
std::vector<model::StoredFilter> read_sheet_filters(const crdt::MapRef& sheets, std::string_view sheet_id_text);
// Replaces the whole entry under `key`: no member of an earlier version survives.
void write_filter_record(const crdt::MapRef& filters, crdt::Txn& txn, std::string_view key,
                         const model::StoredFilter& record);
// The id text kept under the position key "<row>:<col>" of an import's table.
std::optional<std::string> cell_id_at_position_key(const std::unordered_map<std::string, std::string>& positions,
                                                   std::uint32_t row, std::uint32_t col);

}  // namespace document
